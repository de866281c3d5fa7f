// The redo journal kept beside every opened record file (sweep.dat: sweep.jnl), which makes each
// updating operation atomic on disk with one contiguous write and one flush.
//
// The protocol, in write order:
//  1. During an operation nothing goes to the record file but the zero blocks of a growth
//     (beyond the blocks the header counts, so a reader of the file never sees them; written
//     16 at a time, and the ones not used cut off at kf_close): every
//     changed block and the header are kept in memory as the operation's images.
//  2. At the end of the outermost operation all its images (the header in full; each block
//     changed as its changes against the block before the operation, at most two runs of bytes,
//     or in full when that is not known or not shorter) are appended to the journal as one
//     record, in one write, and the journal is flushed once. Only then is the operation
//     acknowledged (its result returned). A record carries its epoch, its sequence number in the
//     epoch, its length and a check (a hash); a record torn by a crash fails its check and is not
//     replayed, so the operation is not done. A failed write or flush, or an operation that failed
//     on a read, undoes the operation in memory: its images are forgotten, the header is the one
//     before it, nothing was written.
//  3. A checkpoint every so many operations, and at kf_close, writes every block image not yet
//     in place into the record file in block order, then the header, flushes the record file,
//     and only after that flush succeeded clears the journal's first record and starts a new
//     epoch at the journal's start. A failed flush of the record file keeps every image and the
//     journal: the next checkpoint writes them all again before it flushes again.
//  4. kf_close removes the journal after its checkpoint; a journal found by kf_open means the
//     file was not closed cleanly. Its records are replayed from the start while each is whole,
//     of the epoch of the first and in sequence, then checkpointed as in 3; the journal is
//     emptied and zero blocks the header does not count are cut off the end of the file.
// Why it is safe: the record file only ever receives images whose records are already flushed
// in the journal, so a crash during a checkpoint is mended by replaying them again (a replay
// writes whole images, or changes that set whole bytes, and the same header: each byte ends as
// the last record that changed it says, whether the block on the disk was still the old one
// or already the new one, so doing it twice gives the same bytes). A crash
// before a record's flush leaves a record that fails its check, and the record file does not
// hold any of it yet. The file after a checkpoint holds exactly the bytes the operations would
// have written in place, header change counter included, followed by the zero blocks written
// ahead that no growth has used yet; after kf_close it holds those bytes alone.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "recfile/state.h"

// Operations between two checkpoints (and the journal size that forces one sooner).
inline constexpr int kCheckpointOps = 256;
inline constexpr std::int64_t kCheckpointBytes = 1 << 20;

// The journal's file name for a record file name: its extension replaced by ".jnl". False when
// it does not fit `size` bytes.
bool journal_name(const char* name, char* out, int size);
// Before the header is read: when a journal is found beside the record file (an unclean close),
// replays it into the record file and empties it. 0; -4 when the replay could not be written,
// -7 or -9 when the journal or a block of the file could not be read (the journal is then left
// as it is, and nothing of it written).
int journal_recover(KeyFileState& f, const char* name);
// After a successful open: starts an empty journal for the file from its header bytes. Without
// one (it cannot be created) the file is written in place as before.
void journal_start(KeyFileState& f, const char* name, const std::uint8_t* header_bytes);
// True when the file's updates go through a journal.
bool journal_active(const KeyFileState& f);
// A block not in the cache: copies the journal's newest image of it. False when it has none.
bool journal_lookup(const KeyFileState& f, int block, std::uint8_t* dest);
// True when the journal has an image of the block newer than the record file's.
bool journal_holds(const KeyFileState& f, int block);
// Before a block is written by the operation under way: what it held (nullptr when the cache
// does not have it), so that the journal can record only the changes.
void journal_base(KeyFileState& f, int block, const std::uint8_t* was);
// A block written by the operation under way.
void journal_put(KeyFileState& f, int block, const std::uint8_t* data);
// The header written by the operation under way (its 28 bytes).
void journal_header(KeyFileState& f, const std::uint8_t* bytes);
// The outermost operation begins: remembers what undoing it needs.
void journal_begin(KeyFileState& f);
// The outermost operation ended with `result`: journals it (or undoes it after an I/O failure)
// and checkpoints when due. 0, or -4 when the operation could not be made durable (undone).
// *undone tells that the operation was undone: the caller then drops the file's cached blocks,
// which may hold its changes.
int journal_commit(KeyFileState& f, int result, bool* undone);
// Writes every image into the record file and flushes it, then empties the journal. 0 or -4.
int journal_checkpoint(KeyFileState& f);
// A growth needs block `block` (the first beyond what the header counts) as a zero block: it is
// one of the zero blocks written ahead, or is written now with the next 15 in one write (the
// open after a crash cuts off zero blocks the header does not count, and so does kf_close).
// 0, -4 or -8.
int journal_grow(KeyFileState& f, int block);
// kf_close: the last checkpoint, then the journal is closed and removed. 0, or -4 (still open).
int journal_close(KeyFileState& f);
// Forgets the journal of a handle without writing (a failed open).
void journal_drop(KeyFileState& f);
// The bytes of a record file as its next open will see them: the journal beside it replayed
// into them in memory. False when there is no journal to replay (the bytes are unchanged).
bool journal_overlay(const std::string& name, std::vector<std::uint8_t>* file);
// The same replay block by block, for a reader that does not hold the whole file: `disk_header`
// is the file's first 28 bytes, `read_base` fills a block as the file holds it (zero beyond its
// end; false when it cannot be read). 0 when there is no journal to replay (or no header to
// match it with); 1 when there is one that replays nothing; 2 when it replays: *images holds
// the newest image of each block it changes and `header` (28 bytes) the header it leaves.
int journal_replay_images(const std::string& name, const std::uint8_t* disk_header,
                          const std::function<bool(int, std::uint8_t*)>& read_base,
                          std::map<int, std::array<std::uint8_t, kBlockBytes>>* images,
                          std::uint8_t* header);
// A damaged record file `name` is being rebuilt: a journal left beside it (one that could not
// be replayed into it) is kept as the damaged journals are, never replayed into the new file.
// False when it is there and could not be moved.
bool journal_keep_aside(const char* name);
// The longest record, and the most records of one journal, that replay tries to mend by one
// byte (2048 and 4). The fuzz target lowers them: a try costs up to a tenth of a second, which
// would leave the fuzzer a few inputs a second.
void journal_mend_limits(std::size_t bytes, int tries);
// A new record file is being made under `name`: a journal left beside an old one goes.
void journal_remove_stale(const char* name);
// Bulk building of a file that is not yet in use (a rebuild): operations are not journaled
// one by one; the checkpoints and kf_close write them in place and flush.
void journal_set_bulk(KeyFileState& f, bool on);
// Test and benchmark switches: journals on or off for files opened from now on, and the number
// of operations between checkpoints.
void journal_set_enabled(bool on);
void journal_set_interval(int operations);
// Records appended to journals since the program started, and their bytes (benchmarks).
void journal_appended(std::int64_t* records, std::int64_t* bytes);

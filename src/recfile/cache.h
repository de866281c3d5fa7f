// The process-wide block cache shared by all open record files, the engine's work buffers, and
// the block-level file operations: reading and writing blocks, the header, flushing, growing the
// file ahead of node splits, committing it, and the brackets of updating operations.
#pragma once

#include <cstdint>

#include "recfile/layout.h"
#include "recfile/state.h"

// Buffers in the block cache: enough for every interior node of a large log and its most used
// leaves (about 340 KiB).
inline constexpr int kCacheBuffers = 256;

// One cached block.
struct CacheBuffer {
  int handle = -1;               // platform handle of its file, -1 = free
  int block = -1;                // block number, -1 = none
  bool changed = false;          // holds data the file does not have yet (deferred writes)
  bool checked = false;          // the data passed node_check since it was loaded
  CacheBuffer* next = nullptr;   // next in most-recently-used order
  CacheBuffer* prev = nullptr;   // previous in that order
  CacheBuffer* chain = nullptr;  // next buffer in the same bucket of the block index
  std::uint8_t data[kBlockBytes];
  // Once checked: where each entry starts, and the end of the entries at [count].
  std::uint16_t offsets[kMaxNodeEntries + 1];
};

// The cache: its buffers in one list from most to least recently used, found through an index
// on (handle, block).
extern CacheBuffer* cache_head;
// Work buffers shared by every descent, insertion and split (one block plus one entry).
extern std::uint8_t node_buffer[kWorkBytes];
extern std::uint8_t split_buffer[kWorkBytes];
extern std::uint8_t zero_buffer[kWorkBytes];
// Block of the node visited at each level during the last descent.
extern int descent_path[kMaxLevels];

// Empties the cache and puts its buffers back in creation order (tests start afresh with it).
void cache_reset();
// Frees every buffer of a handle without writing it (the handle is closed or being reopened).
void cache_drop(int handle);
// The buffer read or written last: the head of the list (its `checked` flag may be set by the
// caller after checking the node it holds).
CacheBuffer* cache_last();

// The buffer holding block `block` of the file, checked (node_check passed), or nullptr. It does
// not count as a use of the block.
const CacheBuffer* cache_checked(const KeyFileState& f, int block);
// After write_block of a node whose entry offsets the writer knows (`count` entries and their
// end): the offsets are kept and the node is not checked again when next read.
void cache_keep_offsets(const KeyFileState& f, int block, const std::uint16_t* offsets, int count);
// Copies block `block` of the file into a 1024-byte destination. 0, -7, -9, or a write-back error.
int read_block(KeyFileState& f, int block, std::uint8_t* dest);
// Block `block` where the cache holds it (valid until the next cache operation), or nullptr with
// the error of read_block in *rc.
const std::uint8_t* read_block_view(KeyFileState& f, int block, int* rc);
// Stores 1024 bytes as block `block`. 0, -4, -8.
int write_block(KeyFileState& f, int block, const std::uint8_t* src);
// Writes the 28 header bytes from the handle (change counter + 1). 0, -4, -8.
int write_header(KeyFileState& f);
// Writes the file's changed buffers, frees all its buffers, resets the disk buffers. 0 or error.
int flush_file(KeyFileState& f);
// Grows the file by zero blocks until it holds height + 1 blocks beyond the tree. 0 or error.
int reserve_blocks(KeyFileState& f);
// Makes the new file length durable (commit file, or flush and reopen on DOS before 3.30).
int commit_file(KeyFileState& f);
// Brackets of an updating operation; the outermost end makes the operation durable: in the
// file's journal (an operation that ended with an I/O or damage `result` is undone instead),
// or, without one, by resetting the disk buffers. 0, -4 or -8 (the operation was undone).
void begin_update(KeyFileState& f);
int end_update(KeyFileState& f, int result = 0);
// `code`, or KF_DISK_FULL when it is a failure and the platform met a full disk since the
// outermost begin_update (a write, a flush or a truncation that failed with ENOSPC or EDQUOT,
// or a short write).
int disk_full_told(const KeyFileState& f, int code);
// Takes the next block number for a new node; with the immediate policy the header is written.
// The block number, or -4 (header not written), -31 (block numbers exhausted).
int allocate_block(KeyFileState& f);
// Writes the header at once under the immediate policy; under the deferred policy only marks it.
int header_changed_now(KeyFileState& f);

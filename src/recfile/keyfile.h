// The record file engine as the application sees it: the KeyFile handle, field tables, the kf_
// record operations and their result codes. A record file is one B-tree holding up to 15 key
// indexes, the record bodies and the free record numbers; the engine gathers a record from the
// program variables named by a field table and scatters a stored record back into them.
//
// Crash safety: every kf_add, kf_rewrite and kf_delete is atomic on disk. An opened file keeps
// a redo journal beside it (sweep.dat: sweep.jnl). Write order: (1) the operation changes
// blocks in memory only; (2) at its end the changes to every block it changed (or the block
// whole) and the header are appended to the journal in one write and flushed once: only then
// does the operation return; (3) every 256 operations and at kf_close the images are written
// into the record file, the record file is flushed, and only then is the journal emptied;
// (4) kf_close removes the journal. kf_open replays a journal it finds (the previous run did not
// close the file) from its start while each record is whole (its check, sequence). Safe because
// the record file only receives images already flushed in the journal, a replay writes the
// same bytes again (doing it twice gives the same file), and a record torn by a crash fails its
// check and was never acknowledged; a damaged record followed by whole ones is skipped with
// every later record that depends on it, and the journal kept (kf_journal_lost). After a checkpoint
// and after kf_close the file holds the bytes the operations would have written in place
// (src/recfile/journal.h has the details).
#pragma once

#include <cstdint>
#include <string>

// One entry of a field table: describes one program variable of a record. A table is an array
// of entries ended by one whose type letter is 'E'; a field's number is its 0-based position.
struct FieldDesc {
  char type;                // 'S' string, 'I'/'H' 16-bit, 'L' 32-bit, 'F' float, 'D' double,
                            // 'B' counted byte block; 'E' ends the table
  char key;                 // 'N' not a key; a type letter: the field is a key
  char dups;                // 'U' unique key, 'D' duplicates allowed, 'N' not a key
  std::uint16_t length;     // 'S': size of the variable including its zero byte; 'B': byte count
  std::uint8_t key_number;  // index 1..15 holding the key; 0 for fields that are not keys
  void* address;            // the program variable
};

// Size of the engine's private state inside a KeyFile.
inline constexpr int kKeyFileStateBytes = 1024;
// The format's block size, and the largest block number a record file can use.
inline constexpr int KF_BLOCK_BYTES = 1024;
inline constexpr int KF_MAX_BLOCK = 32767;

// The handle of one record file. Storage belongs to the caller (usually a static object); its
// contents are private to the engine. Unusable until kf_open or kf_create succeeds.
class KeyFile {
 public:
  KeyFile();
  KeyFile(const KeyFile&) = delete;
  KeyFile& operator=(const KeyFile&) = delete;

 private:
  friend struct KeyFileAccess;
  alignas(8) unsigned char state_[kKeyFileStateBytes];
};

// Results of the kf_ operations: 0 success, small positive values from kf_find, negative errors.
inline constexpr int KF_OK = 0;
inline constexpr int KF_FOUND_GREATER = 2;       // kf_find: stands on the next greater key
inline constexpr int KF_FOUND_SMALLER = 3;       // kf_find mode 5: stands on the next smaller key
inline constexpr int KF_NOT_FOUND = -1;          // no such key, record or entry in the index
inline constexpr int KF_DUPLICATE = -1;          // a unique key exists already (kf_add, kf_rewrite)
inline constexpr int KF_OPEN_FAILED = -1;        // cannot open/create (or in use), or close failed
inline constexpr int KF_BAD_ARGUMENT = -2;       // index outside 1..20, key too long, bad length
inline constexpr int KF_NOT_OPEN = -3;           // the handle is not open
inline constexpr int KF_WRITE_ERROR = -4;        // a write, a header seek or a root read failed
inline constexpr int KF_NOT_RECORD_FILE = -5;    // the header's signature letters are missing
inline constexpr int KF_SEEK_ERROR = -7;         // a seek before a read did not arrive
inline constexpr int KF_DISK_FULL = -8;          // fewer bytes written than asked, or seek failed
inline constexpr int KF_SHORT_READ = -9;         // fewer bytes read than asked
inline constexpr int KF_CHUNK_ORDER = -12;       // a body's chunks are out of order
inline constexpr int KF_NO_CURRENT = -16;        // no current record
inline constexpr int KF_BODY_NOT_STORED = -18;   // the record body could not be stored or found
inline constexpr int KF_TABLE_DIFFERS = -20;     // record written with another field table
inline constexpr int KF_RECORD_DAMAGED = -21;    // record bytes do not match their checksum
inline constexpr int KF_BAD_TYPE = -22;          // field table: bad type letter
inline constexpr int KF_BAD_KEY_LETTER = -23;    // field table: bad key letter (kf_find: key type)
inline constexpr int KF_BAD_DUPS_LETTER = -24;   // field table: bad duplicates letter
inline constexpr int KF_BAD_LENGTH = -25;        // field table: length outside 0..10240
inline constexpr int KF_STRING_TOO_LONG = -26;   // a string variable does not fit its length
inline constexpr int KF_BAD_KEY_NUMBER = -27;    // field table: key number outside 0..15
inline constexpr int KF_RECORD_TOO_LARGE = -28;  // the packed record exceeds the record buffer
inline constexpr int KF_FILE_EXISTS = -29;       // kf_create: the file exists already
inline constexpr int KF_INDEX_DAMAGED = -30;     // a node of the tree is damaged or unreadable
inline constexpr int KF_FILE_FULL = -31;         // block numbers exhausted

// kf_find modes.
inline constexpr int KF_FIND_EXACT = 1;         // the key itself
inline constexpr int KF_FIND_AFTER = 2;         // the entry after the first entry with the key
inline constexpr int KF_FIND_AT_OR_AFTER = 3;   // the key or the next greater key (result 2)
inline constexpr int KF_FIND_BEFORE = 4;        // the entry before the key
inline constexpr int KF_FIND_AT_OR_BEFORE = 5;  // the key or the next smaller key (result 3)

// kf_step kinds.
inline constexpr int KF_STEP_NEXT = 1;
inline constexpr int KF_STEP_PREV = 2;
inline constexpr int KF_STEP_FIRST = 3;
inline constexpr int KF_STEP_LAST = 4;

// Opens an existing record file in the current directory; `buffer` (capacity bytes) is the
// caller's record work area. 0, -1 cannot open or in use, -5 not a record file, -7/-9, -4.
int kf_open(KeyFile* file, const char* name, void* buffer, int capacity);
// Creates a new, empty record file (4096 bytes) and opens it. 0, -29 exists, -1, -4, -8.
int kf_create(KeyFile* file, const char* name, void* buffer, int capacity);
// Writes what is pending and closes the file. 0, -3 not open, -4 flush failed (still open), -1.
int kf_close(KeyFile* file);
// True when the last kf_open of this handle failed because another program has the file open.
bool kf_in_use(const KeyFile* file);
// True when the last kf_open of this handle found the file had not been closed cleanly (its
// journal was left beside it): what the journal held is replayed, but the file's structure
// should be checked before it is trusted (kf_check).
bool kf_unclean(const KeyFile* file);
// The records of that journal that could not be replayed: a damaged record with whole records
// after it (those that did not depend on it were replayed), unless it was damaged in one byte
// only, which its check finds and mends (*mended counts those). The journal is then kept,
// never deleted, under the name given in *kept_as ("sweep.jnl.bad"). 0 lost and 0 mended when
// the journal was sound (a record torn by a crash at the journal's end is its normal end, and
// loses nothing acknowledged).
int kf_journal_lost(const KeyFile* file, const char** kept_as, int* mended);

// Stores the record held in the table's variables under a new record number, which becomes the
// current record. 0, -1 a unique key exists, -18, -28, -22..-27, -31 the file has no block
// number left for a new node (whichever entry met it), lower-layer codes. After a refused key,
// a full file or a full disk nothing of the record stays stored.
int kf_add(KeyFile* file, const FieldDesc* table);
// Positions index 1..20 by a key of type 'S' in mode 1..5 (KF_FIND_*); the record reached
// becomes the current record. 0, 2, 3 or -1 (see the modes), lower-layer codes.
int kf_find(KeyFile* file, int index, const char* key, char key_type, int mode);
// Reads the current record into the table's variables. 0, -16, -1 body not found, -20, -21,
// -28 larger than the record buffer, -22..-24, -26, -27. A 'B' field is copied up to its table
// length; this form leaves the table as it is.
int kf_read(KeyFile* file, const FieldDesc* table);
// Same; a 'B' field's table length then becomes the number of bytes read into it.
int kf_read(KeyFile* file, FieldDesc* table);
// Replaces the current record by the table's variables, changing its key entries. 0, -16, -18,
// -1 a changed unique key exists, -20, -21, -28, -22..-27. A refused key, a record too large
// or a full disk leave the record with its old keys and body.
int kf_rewrite(KeyFile* file, const FieldDesc* table);
// Deletes the current record (table: the one it was written with); no current record after,
// except after a write error or a full disk (-4, -8: nothing was deleted, the record stays
// current for another try). 0, -4, -8, -16, -18 body not found, -20, -21.
int kf_delete(KeyFile* file, const FieldDesc* table);
// Steps index 1..20 (KF_STEP_NEXT, _PREV, _FIRST, _LAST); the record reached becomes the
// current record. 0, -1 no such entry, lower-layer codes.
int kf_step(KeyFile* file, int index, int kind);

// Where a file stands: its current record, the entry the last positioning stopped on and the
// place of every index's cursor.
struct KfPosition {
  alignas(8) unsigned char state[512];
};
// Keeps the file's position before reads that move it (a walk of the whole log)...
void kf_save_position(const KeyFile* file, KfPosition* saved);
// ...and puts it back after them: the record current before is current again and each index
// steps on from where it stood. Only for reads in between; a change of the file makes the
// saved position meaningless.
void kf_restore_position(KeyFile* file, const KfPosition& saved);

// Counts the records of a (possibly damaged) file whose bodies can still be read with the
// table, and the record numbers named in the file whose records cannot. 0, or -1 (unreadable).
int kf_salvage_count(const char* name, const FieldDesc* table, int* readable, int* unreadable);
// Rebuilds a damaged record file that is not open: a new file under `name` holds every record
// whose body can still be read with the table (its keys derived from the table's key fields,
// record numbers issued anew in the old order); the damaged file is kept as `bad_name`, which
// must not exist. *kept and *lost count the records kept and those named but not readable.
// 0; -29 `bad_name` exists; -1, -4, -8 the new file could not be written (nothing is renamed).
int kf_repair(const char* name, const char* bad_name, const FieldDesc* table, void* buffer,
              int capacity, int* kept, int* lost);

// Empties the block cache shared by the open record files, as if the program had just started:
// every block is read from the disk again at its next use. Blocks changed but not yet written
// are dropped with it: for tests that make the next reads reach the disk, between operations.
void kf_cache_reset();

// Bytes of the program variable a table entry names ('S' and 'B': its length).
int kf_field_bytes(const FieldDesc& field);

// Indexes a record file can hold: 1..15 keys, 16..20 the engine's own.
inline constexpr int kKfIndexes = 20;

// What kf_check found in a record file.
struct KfCheckReport {
  std::string fault;           // the first fault met; empty for a sound file
  bool unreadable = false;     // the file could not be read at all (the disk, not damage)
  int signature_letters = -1;  // of the 8 signature letters of the header, those in place as
                               // the file lies on the disk; -1 when it is shorter than a header
  // The header's figures (after a journal beside the file was replayed in memory).
  int root = 0, height = 0, next_block = 0, next_record = 0, blocks_present = 0;
  std::uint32_t change_counter = 0;
  int entries[kKfIndexes + 1] = {};  // chains (first chunks) per index
  int chunks[kKfIndexes + 1] = {};   // entries per index
};

// Checks a record file that is not open against every rule of a file at rest (a journal
// beside it is replayed in memory first, as the next kf_open would). With a table, also that
// every record was written with it and that its key entries are those of its key fields; and
// when `each` is given, reads each record into the table's variables in record-number order
// and calls each(record number, read result, context) until it returns false. True for a sound
// file; otherwise report->fault tells the first fault met.
bool kf_check(const char* name, const FieldDesc* table, KfCheckReport* report,
              bool (*each)(std::int32_t number, int read_result, void* context) = nullptr,
              void* context = nullptr);

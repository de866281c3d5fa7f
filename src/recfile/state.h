// The engine's view of a KeyFile: the private state kept inside the caller's handle (header copy,
// cursors, current entry, record buffer), and how engine modules reach it.
#pragma once

#include <cstdint>
#include <new>

#include "recfile/keyfile.h"
#include "recfile/layout.h"

// Position of one index's cursor (one per index number 1..20).
struct IndexCursor {
  std::int16_t leaf = 0;      // leaf block the cursor is in
  std::int16_t position = 0;  // entry number in the leaf; -1 before the first, count after
  std::int16_t owner = -1;    // index byte of the entry at the position; -1 never positioned
  bool removed = false;       // the entry at the cursor was removed; position: the one before
};

// Write policies.
inline constexpr int kPolicyDeferred = 0;   // while kf_create builds the file
inline constexpr int kPolicyImmediate = 3;  // every changed block goes to the file at once

// The state of one record file.
struct KeyFileState {
  char mark[8];            // "VALIDATE" once opened; marks memory that is a handle
  char state;              // 'O' open, 'C' closed
  int handle;              // platform file handle, -1 when not open
  FileHeader header;       // copy of the file header
  bool header_changed;     // set by every block write, cleared by a header write
  int policy;              // kPolicyDeferred or kPolicyImmediate
  bool grown;              // the file was extended during the operation under way
  int update_depth;        // nesting of updating operations
  std::int64_t full_mark;  // full disks the platform had met when the operation began
  char name[50];           // file name as given at open

  // The operation under way and the entry the last positioning stopped on.
  int request_index;
  int status;                          // result of the last positioning step
  int transferred;                     // total payload length found by the last payload read
  int payload_len;                     // length belonging to the current payload
  std::uint8_t current[256];           // current entry with its length byte (current[0] == 0: none)
  std::int32_t current_number;         // its record number (0 when none)
  std::uint8_t current_sequence;       // its sequence byte
  IndexCursor cursors[kMaxIndex + 1];  // cursors[1..20]

  // The record layer.
  std::uint8_t* record_buffer;  // caller's area for packed records
  int record_capacity;
  std::uint8_t tag;             // tag byte of the last record read, written into new records
  std::int32_t current_record;  // -1 = none
  bool no_free_numbers;         // the free-number index was found empty and has had no entry since
  bool in_use;                  // the last kf_open met another program's lock

  // Crash safety.
  int journal;            // slot of the file's redo journal, -1 when it has none
  bool unclean;           // the last kf_open found the file had not been closed cleanly
  int journal_lost;       // records of that journal that could not be replayed (damage)
  int journal_mended;     // records of it damaged in one byte and mended
  char journal_kept[72];  // the name the damaged journal was kept under
};

static_assert(sizeof(KeyFileState) <= kKeyFileStateBytes, "KeyFile storage too small");

// Reaches the engine state inside a handle.
struct KeyFileAccess {
  // Builds a closed, never-opened state in a new handle.
  static void construct(KeyFile* f) { new (f->state_) KeyFileState(); }
  static KeyFileState& state(KeyFile* f) {
    return *std::launder(reinterpret_cast<KeyFileState*>(f->state_));
  }
  static const KeyFileState& state(const KeyFile* f) {
    return *std::launder(reinterpret_cast<const KeyFileState*>(f->state_));
  }
};

// True when the handle is open.
inline bool kf_is_open(const KeyFileState& f) {
  return f.state == 'O' && f.handle >= 0;
}
// Resets a handle's cursors and per-operation state (kf_open step 2).
void kf_prepare(KeyFileState& f);
// Clears the current entry (a failed positioning).
inline void current_clear(KeyFileState& f) {
  f.current[0] = 0;
  f.current_number = 0;
  f.current_sequence = 0;
  f.payload_len = 0;
}

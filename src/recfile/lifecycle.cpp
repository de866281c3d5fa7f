// Opening, creating and closing record files. A new file is built with deferred writes (its
// blocks stay in the cache until it is closed once), then opened like any other file; an opened
// file keeps a redo journal beside it (journal.h), replayed here when a crash left one. Each
// open file holds an advisory lock, so a second program cannot open a log that is in use.
#include <cstring>

#include "platform/pcfile.h"
#include "recfile/cache.h"
#include "recfile/journal.h"
#include "recfile/keyfile.h"
#include "recfile/state.h"

// A new handle must fail both tests of kf_is_open, so the state is set to 'C' and the handle to -1
// before anything else can look at it.
KeyFile::KeyFile() {
  KeyFileAccess::construct(this);
  KeyFileState& f = KeyFileAccess::state(this);
  f.state = 'C';
  f.handle = -1;
  f.current_record = -1;
  f.journal = -1;
  f.unclean = false;
  f.journal_lost = 0;
  f.journal_mended = 0;
  f.journal_kept[0] = '\0';
  kf_prepare(f);
}

// Runs for a new handle and again in kf_open and kf_create, so nothing positional survives from a
// file opened earlier. Clearing no_free_numbers makes the next add search the free-number index
// again. The header, name, policy and journal slot are left as they are.
void kf_prepare(KeyFileState& f) {
  for (IndexCursor& c : f.cursors) c = IndexCursor{};
  f.update_depth = 0;
  f.full_mark = pc_file_full_count();
  f.grown = false;
  f.status = 0;
  f.transferred = 0;
  f.request_index = 0;
  f.no_free_numbers = false;
  current_clear(f);
}

namespace {

// Eight characters with no terminating zero: it fills the mark field exactly and can't be handled
// as a string.
constexpr char kMark[8] = {'V', 'A', 'L', 'I', 'D', 'A', 'T', 'E'};

// Closes the platform handle of a file that failed to open or to be built.
void drop_handle(KeyFileState& f) {
  // The journal and cache go first, while f.handle still holds the number that cache_drop needs.
  journal_drop(f);
  cache_drop(f.handle);
  pc_file_close(f.handle);
  f.handle = -1;
  f.state = 'C';
}

// The terminator must fit too: with 50 bytes, a 49-character name is copied and one of 50 is
// refused. Both callers test the same limit beforehand, so they ignore the result.
bool remember_name(KeyFileState& f, const char* name) {
  std::size_t n = strnlen(name, sizeof f.name);
  if (n >= sizeof f.name) return false;
  std::memcpy(f.name, name, n + 1);
  return true;
}

}  // namespace

int kf_open(KeyFile* file, const char* name, void* buffer, int capacity) {
  KeyFileState& f = KeyFileAccess::state(file);
  // Cleared first, so that a refusal for another reason is not taken for another program's lock.
  f.in_use = false;
  if (kf_is_open(f) || !name || strnlen(name, sizeof f.name) >= sizeof f.name) {
    return KF_OPEN_FAILED;
  }
  int handle = pc_file_open(name);
  if (handle < 0) {
    f.in_use = pc_file_in_use();
    return KF_OPEN_FAILED;
  }
  f.handle = handle;
  kf_prepare(f);
  f.journal = -1;
  // Recovery comes before the header is read, so that the header and root below are the replayed
  // ones.
  int rc = journal_recover(f, name);
  if (rc != 0) {
    drop_handle(f);
    return rc;
  }
  begin_update(f);
  std::uint8_t bytes[kHeaderBytes];
  if (pc_file_seek(handle, 0) != 0) {
    rc = KF_SEEK_ERROR;
  } else if (pc_file_read(handle, bytes, kHeaderBytes) != kHeaderBytes) {
    rc = KF_SHORT_READ;
  } else if (!header_parse(bytes, &f.header)) {
    rc = KF_NOT_RECORD_FILE;
  }
  if (rc == 0) {
    f.header_changed = false;
    // The root's content is not used here; reading it makes the open fail now if the root can't be
    // read.
    if (read_block(f, f.header.root, node_buffer) != 0) rc = KF_WRITE_ERROR;
  }
  if (rc != 0) {
    drop_handle(f);
    // The handle is already gone, so the update is abandoned by resetting its depth rather than
    // through end_update.
    f.update_depth = 0;
    return rc;
  }
  std::memcpy(f.mark, kMark, sizeof kMark);
  f.state = 'O';
  f.policy = kPolicyImmediate;
  remember_name(f, name);
  rc = end_update(f);
  if (rc != 0) {
    drop_handle(f);
    return rc;
  }
  journal_start(f, name, bytes);
  f.current_record = -1;
  f.record_buffer = static_cast<std::uint8_t*>(buffer);
  // With no buffer the capacity is 0: finding and stepping still work, but reading a non-empty
  // body gives KF_RECORD_TOO_LARGE.
  f.record_capacity = buffer && capacity > 0 ? capacity : 0;
  return 0;
}

// Writes a header and an empty root, closes the file to flush them, then reopens it through
// kf_open, which also sets the record buffer and the immediate policy.
int kf_create(KeyFile* file, const char* name, void* buffer, int capacity) {
  KeyFileState& f = KeyFileAccess::state(file);
  f.in_use = false;
  if (kf_is_open(f) || !name || strnlen(name, sizeof f.name) >= sizeof f.name) {
    return KF_OPEN_FAILED;
  }
  if (pc_file_can_open(name)) return KF_FILE_EXISTS;
  // A journal left under this name would otherwise be met by the recovery in the final kf_open.
  journal_remove_stale(name);
  int handle = pc_file_create(name);
  if (handle < 0) return KF_OPEN_FAILED;
  f.handle = handle;
  kf_prepare(f);
  f.header = FileHeader{};
  f.header.root = 0;
  f.header.height = 1;
  // Block 0 is the root leaf, so the next free block is 1. Record numbers also start at 1, as
  // issue_number treats anything lower as damage.
  f.header.next_block = 1;
  f.header.next_record = 1;
  f.header.blocks_present = 0;
  f.header.change_counter = 0;

  // A failure is told as a full disk if this count moved: 2 here and 3 at the failure turns
  // KF_WRITE_ERROR into KF_DISK_FULL.
  const std::int64_t full_before = pc_file_full_count();
  auto fail = [&](int code) {
    drop_handle(f);
    pc_file_remove(name);
    return code < 0 && pc_file_full_count() != full_before ? KF_DISK_FULL : code;
  };
  // The header block: 1024 bytes reserved, then the 28 defined bytes.
  std::memset(zero_buffer, 0, sizeof zero_buffer);
  if (pc_file_seek(handle, 0) != 0) return fail(KF_WRITE_ERROR);
  int n = pc_file_write(handle, zero_buffer, kBlockBytes);
  if (n < 0) return fail(KF_WRITE_ERROR);
  if (n < kBlockBytes) return fail(KF_DISK_FULL);
  std::uint8_t bytes[kHeaderBytes];
  header_build(f.header, bytes);
  if (pc_file_seek(handle, 0) != 0 || pc_file_write(handle, bytes, kHeaderBytes) != kHeaderBytes) {
    return fail(KF_WRITE_ERROR);
  }
  remember_name(f, name);
  f.policy = kPolicyDeferred;
  if (reserve_blocks(f) != 0) return fail(KF_DISK_FULL);
  node_init(zero_buffer, 0, 0);
  if (write_block(f, 0, zero_buffer) != 0) return fail(KF_WRITE_ERROR);
  std::memcpy(f.mark, kMark, sizeof kMark);
  // kf_close refuses a handle that is not open, and writes the header only when it is marked
  // changed.
  f.state = 'O';
  f.header_changed = true;
  int rc = kf_close(file);
  if (rc != 0) return fail(rc);
  rc = kf_open(file, name, buffer, capacity);
  if (rc != 0) {
    // A failed kf_open has already released its handle, so just the file is left to remove.
    pc_file_remove(name);
    return rc;
  }
  return 0;
}

// When writing fails, the function returns before the handle is released, and the file stays open.
int kf_close(KeyFile* file) {
  KeyFileState& f = KeyFileAccess::state(file);
  if (!kf_is_open(f)) return KF_NOT_OPEN;
  begin_update(f);
  int rc = 0;
  if (journal_active(f)) {
    // The last header write and every image not yet in place go out in one checkpoint.
    if (f.header_changed) write_header(f);
    rc = journal_close(f);
    f.update_depth = 0;
    if (rc != 0) return disk_full_told(f, KF_WRITE_ERROR);
  } else {
    if (f.header_changed) rc = write_header(f);
    if (rc == 0) rc = flush_file(f);
    if (rc != 0) {
      // Balances begin_update; its result is dropped because the earlier error is the one to
      // report.
      end_update(f);
      return disk_full_told(f, KF_WRITE_ERROR);
    }
    rc = end_update(f);
    if (rc != 0) return rc;
  }
  // Deferred blocks may exist only in the cache until the flush above, so dropping them sooner
  // would lose them.
  cache_drop(f.handle);
  if (pc_file_close(f.handle) != 0) return KF_OPEN_FAILED;
  f.handle = -1;
  f.state = 'C';
  return 0;
}

bool kf_in_use(const KeyFile* file) {
  return KeyFileAccess::state(file).in_use;
}

bool kf_unclean(const KeyFile* file) {
  return KeyFileAccess::state(file).unclean;
}

// The name handed out points into the handle itself, so it must not be used after the handle is
// gone. Either output pointer may be null.
int kf_journal_lost(const KeyFile* file, const char** kept_as, int* mended) {
  const KeyFileState& f = KeyFileAccess::state(file);
  if (kept_as) *kept_as = f.journal_kept;
  if (mended) *mended = f.journal_mended;
  return f.journal_lost;
}

namespace {

// The part of a handle that positioning and reading change.
struct PositionState {
  int request_index;
  int status;
  int transferred;
  int payload_len;
  std::uint8_t current[256];
  std::int32_t current_number;
  std::uint8_t current_sequence;
  IndexCursor cursors[kMaxIndex + 1];
  std::uint8_t tag;
  std::int32_t current_record;
};
// Saving copies the whole struct as bytes into the caller's KfPosition, and a larger one would
// overrun it. A field added here must also be copied in both functions below.
static_assert(sizeof(PositionState) <= sizeof(KfPosition::state), "KfPosition too small");

}  // namespace

// The record buffer is not part of the copy, so after a restore the body has to be read again.
void kf_save_position(const KeyFile* file, KfPosition* saved) {
  const KeyFileState& f = KeyFileAccess::state(file);
  PositionState p;
  p.request_index = f.request_index;
  p.status = f.status;
  p.transferred = f.transferred;
  p.payload_len = f.payload_len;
  std::memcpy(p.current, f.current, sizeof p.current);
  p.current_number = f.current_number;
  p.current_sequence = f.current_sequence;
  std::memcpy(p.cursors, f.cursors, sizeof p.cursors);
  p.tag = f.tag;
  p.current_record = f.current_record;
  std::memcpy(saved->state, &p, sizeof p);
}

// Nothing is checked against the file. Cursors are leaf and entry numbers, so a saved position
// keeps its meaning only while those entries stay where they were.
void kf_restore_position(KeyFile* file, const KfPosition& saved) {
  KeyFileState& f = KeyFileAccess::state(file);
  PositionState p;
  std::memcpy(&p, saved.state, sizeof p);
  f.request_index = p.request_index;
  f.status = p.status;
  f.transferred = p.transferred;
  f.payload_len = p.payload_len;
  std::memcpy(f.current, p.current, sizeof f.current);
  f.current_number = p.current_number;
  f.current_sequence = p.current_sequence;
  std::memcpy(f.cursors, p.cursors, sizeof f.cursors);
  f.tag = p.tag;
  f.current_record = p.current_record;
}

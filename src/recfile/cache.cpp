// The block cache shared by all open record files and the block-level file operations. Buffers
// are tagged by platform handle; an opened file writes every changed block at once, a file being
// created keeps its blocks in the cache until it is closed.
#include "recfile/cache.h"

#include <cstring>

#include "platform/pcfile.h"
#include "recfile/journal.h"

CacheBuffer* cache_head = nullptr;
std::uint8_t node_buffer[kWorkBytes];
std::uint8_t split_buffer[kWorkBytes];
std::uint8_t zero_buffer[kWorkBytes];
int descent_path[kMaxLevels];

namespace {

// Buckets of the index from (handle, block) to the buffer holding it.
constexpr int kBuckets = 512;
static_assert((kBuckets & (kBuckets - 1)) == 0, "bucket count must be a power of two");

CacheBuffer buffers[kCacheBuffers];  // the cache's storage, linked through `next` and `prev`
CacheBuffer* buckets[kBuckets];      // chains through `chain`
CacheBuffer* cache_tail = nullptr;   // the least recently used buffer

int bucket_of(int handle, int block) {
  auto h = static_cast<std::uint32_t>(block) * 2654435761u ^ static_cast<std::uint32_t>(handle);
  return static_cast<int>((h ^ (h >> 15)) & (kBuckets - 1));
}

void forget_misses();

void cache_init() {
  forget_misses();
  for (int i = 0; i < kCacheBuffers; i++) {
    buffers[i].handle = -1;
    buffers[i].block = -1;
    buffers[i].changed = false;
    buffers[i].checked = false;
    buffers[i].next = i + 1 < kCacheBuffers ? &buffers[i + 1] : nullptr;
    buffers[i].prev = i > 0 ? &buffers[i - 1] : nullptr;
    buffers[i].chain = nullptr;
  }
  for (CacheBuffer*& b : buckets) b = nullptr;
  cache_head = &buffers[0];
  cache_tail = &buffers[kCacheBuffers - 1];
}

// Moves a buffer to the head of the list (most recently used).
void to_front(CacheBuffer* b) {
  if (b == cache_head) return;
  b->prev->next = b->next;
  if (b->next) {
    b->next->prev = b->prev;
  } else {
    cache_tail = b->prev;
  }
  b->prev = nullptr;
  b->next = cache_head;
  cache_head->prev = b;
  cache_head = b;
}

// Takes a tagged buffer out of the index.
void unchain(CacheBuffer* b) {
  if (b->handle < 0) return;
  CacheBuffer** p = &buckets[bucket_of(b->handle, b->block)];
  while (*p && *p != b) p = &(*p)->chain;
  if (*p) *p = b->chain;
  b->chain = nullptr;
}

void untag(CacheBuffer* b) {
  unchain(b);
  b->handle = -1;
  b->block = -1;
  b->changed = false;
  b->checked = false;
}

// Gives a buffer the block it now holds.
void tag(CacheBuffer* b, int handle, int block) {
  b->handle = handle;
  b->block = block;
  int k = bucket_of(handle, block);
  b->chain = buckets[k];
  buckets[k] = b;
}

// The buffer holding (handle, block), or nullptr; its place in the list is left as it is.
CacheBuffer* find_buffer(int handle, int block) {
  if (!cache_head) cache_init();
  CacheBuffer* b = buckets[bucket_of(handle, block)];
  while (b && !(b->handle == handle && b->block == block)) b = b->chain;
  return b;
}

// Finds the buffer holding (handle, block), or else the least recently used one, and moves it
// to the head of the list.
CacheBuffer* locate(int handle, int block) {
  CacheBuffer* b = find_buffer(handle, block);
  if (!b) b = cache_tail;
  to_front(b);
  return b;
}

std::int64_t block_offset(int block) {
  return static_cast<std::int64_t>(kBlockBytes) * (block + 1);
}

// Writes 1024 bytes as a block of a file, straight to the disk. 0, -4 or -8.
int write_raw(int handle, int block, const std::uint8_t* data) {
  if (pc_file_seek(handle, block_offset(block)) != block_offset(block)) return KF_DISK_FULL;
  int n = pc_file_write(handle, data, kBlockBytes);
  if (n < 0) return KF_WRITE_ERROR;
  if (n < kBlockBytes) return KF_DISK_FULL;
  return 0;
}

int write_buffer(CacheBuffer* b) {
  int rc = write_raw(b->handle, b->block, b->data);
  if (rc == 0) b->changed = false;
  return rc;
}

// Reading ahead: a miss just after the previous miss of the same file (a walk through the file
// in block order, as a scan in the order records were added makes) reads the next blocks too.
constexpr int kReadAhead = 8;
std::uint8_t ahead_buffer[kReadAhead * kBlockBytes];
int last_miss_handle = -1;
int last_miss_block = -1;

void forget_misses() {
  last_miss_handle = -1;
  last_miss_block = -1;
}

// Blocks to read from `block` on (1: only the block).
int read_ahead_count(const KeyFileState& f, int block) {
  bool walk = f.handle == last_miss_handle && block > last_miss_block &&
              block - last_miss_block <= 2 * kReadAhead;
  last_miss_handle = f.handle;
  last_miss_block = block;
  if (!walk) return 1;
  int left = f.header.next_block - block;  // blocks of the tree from this one on
  return left < 1 ? 1 : (left < kReadAhead ? left : kReadAhead);
}

// Puts the blocks read after `block` into buffers of their own, where neither the cache nor the
// journal has a newer copy; buffers holding changes are not taken for them.
void keep_read_ahead(const KeyFileState& f, int block, int got) {
  for (int i = 1; i < got; i++) {
    int at = block + i;
    if (find_buffer(f.handle, at)) continue;
    CacheBuffer* spare = cache_tail;
    if (spare->changed) return;
    if (journal_holds(f, at)) continue;
    untag(spare);
    std::memcpy(spare->data, ahead_buffer + static_cast<std::size_t>(i) * kBlockBytes, kBlockBytes);
    tag(spare, f.handle, at);
    to_front(spare);
  }
}

}  // namespace

void cache_reset() {
  cache_init();
}

void kf_cache_reset() {
  cache_reset();
}

void cache_drop(int handle) {
  if (!cache_head) cache_init();
  for (CacheBuffer& b : buffers) {
    if (b.handle == handle) untag(&b);
  }
  if (handle == last_miss_handle) forget_misses();
}

const CacheBuffer* cache_checked(const KeyFileState& f, int block) {
  const CacheBuffer* b = find_buffer(f.handle, block);
  return b && b->checked ? b : nullptr;
}

void cache_keep_offsets(const KeyFileState& f, int block, const std::uint16_t* offsets, int count) {
  CacheBuffer* b = find_buffer(f.handle, block);
  if (!b || count < 0 || count > kMaxNodeEntries) return;
  std::memcpy(b->offsets, offsets, sizeof(std::uint16_t) * static_cast<std::size_t>(count + 1));
  b->checked = true;
}

CacheBuffer* cache_last() {
  if (!cache_head) cache_init();
  return cache_head;
}

const std::uint8_t* read_block_view(KeyFileState& f, int block, int* rc) {
  *rc = 0;
  if (block < 0 || block > kMaxBlock) {
    *rc = KF_SEEK_ERROR;
    return nullptr;
  }
  CacheBuffer* b = locate(f.handle, block);
  if (b->handle == f.handle && b->block == block) return b->data;
  if (b->changed) {
    *rc = write_buffer(b);
    if (*rc != 0) return nullptr;
  }
  untag(b);
  if (journal_lookup(f, block, b->data)) {
    // A block changed since the last checkpoint: the journal holds it, the file not yet.
    tag(b, f.handle, block);
    return b->data;
  }
  if (pc_file_seek(f.handle, block_offset(block)) != block_offset(block)) {
    *rc = KF_SEEK_ERROR;
    return nullptr;
  }
  int ahead = read_ahead_count(f, block);
  if (ahead > 1) {
    int got = pc_file_read(f.handle, ahead_buffer, ahead * kBlockBytes);
    if (got < kBlockBytes) {
      *rc = KF_SHORT_READ;
      return nullptr;
    }
    std::memcpy(b->data, ahead_buffer, kBlockBytes);
    tag(b, f.handle, block);
    keep_read_ahead(f, block, got / kBlockBytes);
    to_front(b);
    return b->data;
  }
  if (pc_file_read(f.handle, b->data, kBlockBytes) != kBlockBytes) {
    *rc = KF_SHORT_READ;
    return nullptr;
  }
  tag(b, f.handle, block);
  return b->data;
}

int read_block(KeyFileState& f, int block, std::uint8_t* dest) {
  int rc = 0;
  const std::uint8_t* data = read_block_view(f, block, &rc);
  if (data) std::memcpy(dest, data, kBlockBytes);
  return rc;
}

int write_block(KeyFileState& f, int block, const std::uint8_t* src) {
  f.header_changed = true;
  if (block < 0 || block > kMaxBlock) return KF_DISK_FULL;
  CacheBuffer* b = locate(f.handle, block);
  bool same = b->handle == f.handle && b->block == block;
  if (!same && b->changed) {
    int rc = write_buffer(b);
    if (rc != 0) return rc;
  }
  const bool journaled = f.policy != kPolicyDeferred && journal_active(f);
  // A write outside any operation is an operation of its own.
  const bool alone = journaled && f.update_depth == 0;
  if (alone) begin_update(f);
  if (journaled) journal_base(f, block, same ? b->data : nullptr);
  if (!same) {
    untag(b);
    tag(b, f.handle, block);
  }
  std::memcpy(b->data, src, kBlockBytes);
  b->checked = false;
  if (f.policy == kPolicyDeferred) {
    b->changed = true;
    return 0;
  }
  if (journaled) {
    b->changed = false;
    journal_put(f, block, b->data);
    return alone ? end_update(f) : 0;
  }
  int rc = write_raw(f.handle, block, b->data);
  if (rc != 0) {
    // The file does not hold these bytes: the buffer must not pass for the block on disk.
    untag(b);
    return rc;
  }
  b->changed = false;
  return 0;
}

int write_header(KeyFileState& f) {
  f.header.change_counter++;
  std::uint8_t bytes[kHeaderBytes];
  header_build(f.header, bytes);
  if (journal_active(f)) {
    bool alone = f.update_depth == 0;
    if (alone) begin_update(f);
    journal_header(f, bytes);
    f.header_changed = false;
    return alone ? end_update(f) : 0;
  }
  if (pc_file_seek(f.handle, 0) != 0) return KF_WRITE_ERROR;
  int n = pc_file_write(f.handle, bytes, kHeaderBytes);
  if (n < 0) return KF_WRITE_ERROR;
  if (n < kHeaderBytes) return KF_DISK_FULL;
  f.header_changed = false;
  return 0;
}

int flush_file(KeyFileState& f) {
  if (!cache_head) cache_init();
  for (CacheBuffer& b : buffers) {
    if (b.handle != f.handle) continue;
    if (b.changed) {
      int rc = write_buffer(&b);
      if (rc != 0) return rc;
    }
    untag(&b);
  }
  if (pc_disk_reset() != 0) return KF_WRITE_ERROR;
  return 0;
}

int reserve_blocks(KeyFileState& f) {
  std::memset(zero_buffer, 0, sizeof zero_buffer);
  FileHeader& h = f.header;
  // A header whose figures do not fit together must not make the file grow without bound
  // (a new file starts with next block 1 and no blocks present).
  if (h.next_block < 1 || h.blocks_present < h.next_block - 1 || h.height < 1 ||
      h.height > kMaxLevels) {
    return KF_INDEX_DAMAGED;
  }
  int rc = 0;
  const bool journaled = journal_active(f);
  while (h.blocks_present - h.next_block < h.height + 1) {
    if (h.blocks_present >= kMaxBlock) {
      rc = KF_FILE_FULL;
      break;
    }
    f.grown = true;
    rc = journaled ? journal_grow(f, h.blocks_present)
                   : write_raw(f.handle, h.blocks_present, zero_buffer);
    if (rc != 0) break;
    h.blocks_present++;
  }
  if (f.grown && journaled) {
    // The zero blocks lie beyond what the header counts; they are flushed with the checkpoint
    // that writes the header counting them.
    f.grown = false;
    if (rc == 0) rc = write_header(f);
  } else if (f.grown && f.policy == kPolicyImmediate && rc == 0) {
    rc = commit_file(f);
    f.grown = false;
    if (rc == 0) rc = write_header(f);
  }
  return rc;
}

int commit_file(KeyFileState& f) {
  int major = 0, minor = 0;
  pc_dos_version(&major, &minor);
  if (major > 3 || (major == 3 && minor >= 30)) {
    return pc_file_commit(f.handle) == 0 ? 0 : KF_WRITE_ERROR;
  }
  int rc = flush_file(f);
  if (rc != 0) return rc;
  cache_drop(f.handle);
  pc_file_close(f.handle);
  f.handle = pc_file_open(f.name);
  if (f.handle < 0) {
    f.state = 'C';
    return KF_OPEN_FAILED;
  }
  return 0;
}

void begin_update(KeyFileState& f) {
  if (f.update_depth == 0) {
    journal_begin(f);
    f.full_mark = pc_file_full_count();
  }
  f.update_depth++;
}

int disk_full_told(const KeyFileState& f, int code) {
  return code < 0 && pc_file_full_count() != f.full_mark ? KF_DISK_FULL : code;
}

int end_update(KeyFileState& f, int result) {
  if (f.update_depth > 0) f.update_depth--;
  if (f.update_depth != 0) return 0;
  int rc = 0;
  if (journal_active(f)) {
    bool undone = false;
    rc = journal_commit(f, result, &undone);
    if (undone) cache_drop(f.handle);
  } else if (f.policy == kPolicyImmediate && pc_disk_reset() != 0) {
    rc = KF_WRITE_ERROR;
  }
  // Whatever step of the operation met it, a full disk is told as such (a failed body write
  // would otherwise give its own code, a failed flush a write error).
  if (rc != 0) return disk_full_told(f, rc);
  return disk_full_told(f, result) == KF_DISK_FULL ? KF_DISK_FULL : 0;
}

int allocate_block(KeyFileState& f) {
  int block = f.header.next_block;
  if (block < 0 || block >= kMaxBlock) return KF_FILE_FULL;
  f.header.next_block = block + 1;
  int rc = header_changed_now(f);
  if (rc != 0) return KF_WRITE_ERROR;
  return block;
}

int header_changed_now(KeyFileState& f) {
  if (f.policy == kPolicyImmediate) return write_header(f);
  f.header_changed = true;
  return 0;
}

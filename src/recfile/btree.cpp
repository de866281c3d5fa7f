// B-tree search, insertion with splits, chain removal and leaf-chain walks. Nodes are never
// merged: removal only takes entries out of leaves, and interior entries stay for good. Every
// count, link, level and offset read from the file is checked before it is used.
#include "recfile/btree.h"

#include <cstring>

#include "recfile/cache.h"

namespace {

// Whether a block number names a block of the tree.
bool tree_block(const KeyFileState& f, int block) {
  return block >= 0 && block < f.header.next_block && block <= kMaxBlock;
}

// Walks at most this many links in one chain walk (each block can be met once).
int link_limit(const KeyFileState& f) {
  return f.header.next_block > 0 ? f.header.next_block : 1;
}

// Inserts an entry at position `pos` of the node in node_buffer; `off` is where that position
// starts, -1 when not known.
void node_insert(std::uint8_t* n, const std::uint8_t* entry, int pos, int off = -1) {
  int size = entry_size(entry);
  if (off < 0) off = node_entry_offset(n, pos);
  int end = kNodeHeaderBytes + (kEntryAreaBytes - node_free(n));
  std::memmove(n + off + size, n + off, static_cast<std::size_t>(end - off));
  std::memcpy(n + off, entry, static_cast<std::size_t>(size));
  set_node_count(n, node_count(n) + 1);
  set_node_free(n, node_free(n) - size);
}

// Removes the entry at byte offset `off` of the node, zeroing the vacated bytes.
void node_remove(std::uint8_t* n, int off) {
  int size = entry_size(n + off);
  int end = kNodeHeaderBytes + (kEntryAreaBytes - node_free(n));
  std::memmove(n + off, n + off + size, static_cast<std::size_t>(end - off - size));
  std::memset(n + end - size, 0, static_cast<std::size_t>(size));
  set_node_count(n, node_count(n) - 1);
  set_node_free(n, node_free(n) + size);
}

// Splits the node in node_buffer: it keeps the entries ending before the limit, the rest move
// to split_buffer. Returns the number of entries kept, and in *last where the last of them
// starts.
int split_node(std::uint8_t* n, std::uint8_t* s, int level, int* last) {
  int limit = node_right(n) != -1 ? kSplitLimitInner : kSplitLimitLast;
  int count = node_count(n);
  int off = kNodeHeaderBytes, kept = 0, last_kept_off = kNodeHeaderBytes;
  while (kept < count) {
    int end = off + entry_size(n + off) - kNodeHeaderBytes;
    if (end >= limit) break;
    last_kept_off = off;
    off += entry_size(n + off);
    kept++;
  }
  if (kept == 0) {  // cannot happen with entries of at most 256 bytes; keep one all the same
    last_kept_off = off;
    off += entry_size(n + off);
    kept = 1;
  }
  int used = kNodeHeaderBytes + (kEntryAreaBytes - node_free(n));
  int moved = used - off;
  std::memset(s, 0, kWorkBytes);
  set_node_level(s, level);
  set_node_count(s, count - kept);
  set_node_free(s, kEntryAreaBytes - moved);
  set_node_leftmost(s, level > 0 ? entry_child(n + last_kept_off) : 0);
  std::memcpy(s + kNodeHeaderBytes, n + off, static_cast<std::size_t>(moved));
  std::memset(n + off, 0, static_cast<std::size_t>(kWorkBytes - off));
  set_node_count(n, kept);
  set_node_free(n, kEntryAreaBytes - (off - kNodeHeaderBytes));
  *last = last_kept_off;
  return kept;
}

}  // namespace

int descent_offset = kNodeHeaderBytes;

namespace {
// read_node without the copy: the checked node where the cache holds it (valid until the next
// cache operation), its level checked unless `level` is -1. 0 or an error.
int view_node(KeyFileState& f, int block, int level, const std::uint8_t** node,
              const std::uint16_t** offsets) {
  int rc = 0;
  const std::uint8_t* data = read_block_view(f, block, &rc);
  if (!data) return rc;
  CacheBuffer* b = cache_last();
  if (!b->checked) {
    if (node_check(data, b->offsets) < 0) return KF_INDEX_DAMAGED;
    b->checked = true;
  }
  if (level >= 0 && node_level(data) != level) return KF_INDEX_DAMAGED;
  *node = data;
  *offsets = b->offsets;
  return 0;
}
}  // namespace

int read_node(KeyFileState& f, int block, std::uint8_t* dest, int level,
              const std::uint16_t** offsets) {
  const std::uint8_t* node = nullptr;
  const std::uint16_t* offs = nullptr;
  int rc = view_node(f, block, level, &node, &offs);
  if (rc != 0) return rc;
  std::memcpy(dest, node, kBlockBytes);
  if (offsets) *offsets = offs;
  return 0;
}

namespace {
// The first of the node's entries that is not less than the key (count when all are less),
// found by halving over the entry offsets of a checked node.
int lower_bound(const std::uint8_t* n, const std::uint16_t* offsets, const SearchKey& key) {
  int lo = 0, hi = node_count(n);
  while (lo < hi) {
    int mid = (lo + hi) / 2;
    if (entry_compare(n + offsets[mid], key) < 0) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  return lo;
}

// The end of a descent in the leaf `block` (its checked node `n`): the leaf copied into
// node_buffer, the position of the first entry not less than the key, the index's cursor set.
int stop_at_leaf(KeyFileState& f, int index, const SearchKey& key, int block, const std::uint8_t* n,
                 const std::uint16_t* offs, int* pos) {
  std::memcpy(node_buffer, n, kBlockBytes);
  const int count = node_count(node_buffer);
  const int i = lower_bound(node_buffer, offs, key);
  descent_offset = offs[i];
  IndexCursor& c = f.cursors[index];
  c.leaf = static_cast<std::int16_t>(block);
  c.position = static_cast<std::int16_t>(i);
  c.owner = i < count ? node_buffer[offs[i] + 1] : index + 1;
  *pos = i;
  return 0;
}
}  // namespace

int descend(KeyFileState& f, int index, const SearchKey& key, int* pos) {
  const FileHeader& h = f.header;
  if (h.height < 1 || h.height > kMaxLevels || !tree_block(f, h.root)) return KF_INDEX_DAMAGED;
  // The nodes on the way are looked at where the cache holds them; only the leaf is copied.
  const std::uint8_t* n = nullptr;
  const std::uint16_t* offs = nullptr;
  int block = h.root;
  int level = h.height - 1;
  if (view_node(f, block, level, &n, &offs) != 0) return KF_INDEX_DAMAGED;
  while (level > 0) {
    int child;
    int hops = 0;
    while (true) {
      int count = node_count(n);
      int i = lower_bound(n, offs, key);
      child = i == 0 ? node_leftmost(n) : entry_child(n + offs[i - 1]);
      int right = node_right(n);
      if (i < count || right == -1) break;
      // Every entry is less: the search goes on in the right neighbour, and its result is the
      // result. The node that holds the child is the one recorded in the descent path.
      if (!tree_block(f, right) || ++hops > link_limit(f)) return KF_INDEX_DAMAGED;
      if (view_node(f, right, level, &n, &offs) != 0) return KF_INDEX_DAMAGED;
      block = right;
    }
    descent_path[level] = block;
    if (!tree_block(f, child)) return KF_INDEX_DAMAGED;
    block = child;
    level--;
    if (view_node(f, block, level, &n, &offs) != 0) return KF_INDEX_DAMAGED;
  }
  descent_path[0] = block;
  return stop_at_leaf(f, index, key, block, n, offs, pos);
}

int descend_near(KeyFileState& f, int index, const SearchKey& key, int* pos) {
  IndexCursor& c = f.cursors[index];
  const std::uint8_t* n = nullptr;
  const std::uint16_t* offs = nullptr;
  if (c.owner == -1 || !tree_block(f, c.leaf) || view_node(f, c.leaf, 0, &n, &offs) != 0) {
    return descend(f, index, key, pos);
  }
  int count = node_count(n);
  if (count == 0 || entry_compare(n + offs[0], key) > 0 ||
      (node_right(n) != -1 && entry_compare(n + offs[count - 1], key) < 0)) {
    return descend(f, index, key, pos);
  }
  descent_path[0] = c.leaf;
  for (int level = 1; level < kMaxLevels; level++) descent_path[level] = -1;
  return stop_at_leaf(f, index, key, c.leaf, n, offs, pos);
}

namespace {
// Writes the leaf in `n`, which is the cached, checked leaf `block` with one entry of `size`
// bytes inserted at `pos`: its entry offsets follow from the old ones, so that the next read
// need not check every entry again. Without the old ones it is written as any block.
int write_leaf_with_entry(KeyFileState& f, int block, const std::uint8_t* n, int pos, int size) {
  std::uint16_t offsets[kMaxNodeEntries + 1];
  const int count = node_count(n);
  const CacheBuffer* old = cache_checked(f, block);
  bool known = old && count >= 1 && count <= kMaxNodeEntries &&
               node_count(old->data) == count - 1 && pos >= 0 && pos < count;
  if (known) {
    for (int i = 0; i <= pos; i++) offsets[i] = old->offsets[i];
    for (int i = pos; i < count; i++)
      offsets[i + 1] = static_cast<std::uint16_t>(old->offsets[i] + size);
    known = offsets[count] == kNodeHeaderBytes + (kEntryAreaBytes - node_free(n)) &&
            n[offsets[pos]] + 1 == size;
  }
  int rc = write_block(f, block, n);
  if (rc == 0 && known) cache_keep_offsets(f, block, offsets, count);
  return rc;
}
}  // namespace

namespace {
// Writes a node this code built from checked nodes (the halves of a split, a parent with a new
// separator, a new root) and keeps its entry offsets, found by
// walking the entry lengths, so that the next read need not check every entry again. A walk
// that does not end where the node's free bytes say leaves the node to be checked when read.
int write_built_node(KeyFileState& f, int block, const std::uint8_t* n) {
  int rc = write_block(f, block, n);
  const int count = node_count(n);
  if (rc != 0 || count < 0 || count > kMaxNodeEntries) return rc;
  std::uint16_t offsets[kMaxNodeEntries + 1];
  const int end = kNodeHeaderBytes + (kEntryAreaBytes - node_free(n));
  int off = kNodeHeaderBytes;
  for (int i = 0; i < count; i++) {
    if (off >= end || end > kBlockBytes) return rc;
    offsets[i] = static_cast<std::uint16_t>(off);
    off += entry_size(n + off);
  }
  if (off != end) return rc;
  offsets[count] = static_cast<std::uint16_t>(off);
  cache_keep_offsets(f, block, offsets, count);
  return rc;
}
}  // namespace

int insert_entry(KeyFileState& f, int index, const std::uint8_t* entry, int pos, int leaf) {
  std::uint8_t* n = node_buffer;
  // Where the position starts, from the entry offsets of the leaf as the cache holds it.
  int at = -1;
  if (const CacheBuffer* old = cache_checked(f, leaf); old && pos >= 0 && pos <= node_count(n) &&
                                                       node_count(old->data) == node_count(n) &&
                                                       node_free(old->data) == node_free(n)) {
    at = old->offsets[pos];
  }
  node_insert(n, entry, pos, at);
  IndexCursor& rc_cursor = f.cursors[index];
  rc_cursor.leaf = leaf;
  rc_cursor.owner = index;
  rc_cursor.position = pos;
  for (int j = index + 1; j <= kMaxIndex; j++) {
    IndexCursor& c = f.cursors[j];
    if (c.owner == -1 || c.leaf != leaf) continue;
    if (c.position > pos || (c.position == pos && c.owner > index)) c.position++;
  }

  int block = leaf;
  bool first_pass = true;
  while (node_free(n) < 0) {
    int rc = reserve_blocks(f);
    if (rc != 0 && first_pass) return rc;
    int new_block = allocate_block(f);
    if (new_block < 0) return new_block;
    int level = node_level(n);
    int last_kept = kNodeHeaderBytes;
    int kept = split_node(n, split_buffer, level, &last_kept);
    set_node_right(split_buffer, node_right(n));
    set_node_left(split_buffer, block);
    set_node_right(n, new_block);
    if (first_pass) {
      for (int j = 1; j <= kMaxIndex; j++) {
        IndexCursor& c = f.cursors[j];
        if (c.owner == -1 || c.leaf != block || c.position < kept) continue;
        c.leaf = new_block;
        c.position -= kept;
      }
    }
    rc = write_built_node(f, new_block, split_buffer);
    if (rc != 0) return rc;
    rc = write_built_node(f, block, n);
    if (rc != 0) return rc;

    // The separator: key, record and sequence of the last entry kept, then the new block.
    std::uint8_t separator[256];
    SearchKey sep_key;
    search_key_from_entry(&sep_key, n + last_kept);
    std::uint8_t child[2];
    put16(child, new_block);
    entry_build(separator, sep_key, sep_key.sequence, child, 2);

    int old_right = node_right(split_buffer);
    if (old_right != -1) {
      if (!tree_block(f, old_right)) return KF_INDEX_DAMAGED;
      rc = read_block(f, old_right, n);
      if (rc != 0) return rc;
      set_node_left(n, new_block);
      rc = write_block(f, old_right, n);
      if (rc != 0) return rc;
    }

    if (level == f.header.height - 1) {
      int root = allocate_block(f);
      if (root < 0) return root == KF_FILE_FULL ? root : KF_WRITE_ERROR;
      node_init(n, f.header.height, block);
      f.header.height++;
      f.header.root = root;
      if (write_built_node(f, root, n) != 0) return KF_WRITE_ERROR;
      if (header_changed_now(f) != 0) return KF_WRITE_ERROR;
      block = root;
    } else {
      if (level + 1 >= kMaxLevels) return KF_INDEX_DAMAGED;
      int parent = descent_path[level + 1];
      if (!tree_block(f, parent)) return KF_WRITE_ERROR;
      if (read_node(f, parent, n, level + 1) != 0) return KF_WRITE_ERROR;
      block = parent;
    }

    // The separator goes right after the pointer to the node just split.
    int split_node_block = node_left(split_buffer);
    int place = -1;
    if (node_leftmost(n) == split_node_block) {
      place = 0;
    } else {
      int count = node_count(n);
      int off = kNodeHeaderBytes;
      for (int i = 0; i < count; i++) {
        if (entry_child(n + off) == split_node_block) {
          place = i + 1;
          break;
        }
        off += entry_size(n + off);
      }
    }
    if (place < 0) return KF_INDEX_DAMAGED;
    node_insert(n, separator, place);
    first_pass = false;
  }
  if (first_pass) return write_leaf_with_entry(f, block, n, pos, entry_size(entry));
  return write_built_node(f, block, n);
}

int remove_chain(KeyFileState& f, int index, int pos, int leaf) {
  std::uint8_t* n = node_buffer;
  IndexCursor& req = f.cursors[index];
  const int saved_leaf = leaf;
  const int saved_pos = pos;
  std::uint8_t first[256];
  std::memcpy(first, n + node_entry_offset(n, pos),
              static_cast<std::size_t>(n[node_entry_offset(n, pos)]) + 1);
  int prev_seq = entry_view(first).sequence;
  bool finished = false, went_on = false, failed = false;
  int block = leaf;
  int p = pos;
  int hops = 0;
  while (true) {
    bool changed = false;
    while (!finished && p < node_count(n)) {
      int off = node_entry_offset(n, p);
      const std::uint8_t* e = n + off;
      if (!entry_same_chain(e, first)) {  // a chain never runs into another key or record
        finished = true;
        break;
      }
      int s = entry_view(e).sequence;
      if (s < prev_seq) {  // chunk numbers going down: the chain is broken, stop here
        finished = true;
        break;
      }
      node_remove(n, off);
      req.removed = true;
      for (int j = index; j <= kMaxIndex; j++) {
        IndexCursor& c = f.cursors[j];
        if (c.owner == -1 || c.leaf != block || c.position == -1) continue;
        if (c.position >= p) c.position--;
      }
      prev_seq = s;
      changed = true;
      if (s & kLastChunk) finished = true;
    }
    if (changed && write_block(f, block, n) != 0) {
      failed = true;
      break;
    }
    if (finished) break;
    int right = node_right(n);
    if (right == -1) break;
    if (!tree_block(f, right) || ++hops > link_limit(f) || read_node(f, right, n, 0) != 0) {
      failed = true;
      break;
    }
    block = right;
    went_on = true;
    req.leaf = right;
    req.position = 0;
    p = 0;
  }
  req.leaf = saved_leaf;
  req.position = saved_pos - 1;
  req.removed = true;
  if (failed) return -1;
  return went_on ? 1 : 0;
}

namespace {
// Follows the leaf chain to the right or to the left from the leaf in node_buffer to the next
// leaf that holds entries; as leaf_walk_right and leaf_walk_left.
int leaf_walk(KeyFileState& f, int* block, const std::uint16_t** offsets, bool right) {
  std::uint8_t* n = node_buffer;
  int hops = 0;
  while (true) {
    int next = right ? node_right(n) : node_left(n);
    if (next == -1) return 0;
    if (!tree_block(f, next) || ++hops > link_limit(f)) return KF_INDEX_DAMAGED;
    int rc = read_node(f, next, n, 0, offsets);
    if (rc != 0) return rc;
    *block = next;
    if (node_count(n) > 0) return 1;
  }
}
}  // namespace

int leaf_walk_right(KeyFileState& f, int* block, const std::uint16_t** offsets) {
  return leaf_walk(f, block, offsets, true);
}

int leaf_walk_left(KeyFileState& f, int* block, const std::uint16_t** offsets) {
  return leaf_walk(f, block, offsets, false);
}

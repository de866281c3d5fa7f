// Index cursors and key operations. An index is the run of tree entries whose key starts with
// its number byte; positioning and stepping stop only on the first chunk of a payload chain.
#include "recfile/cursor.h"

#include <cstring>

#include "recfile/btree.h"
#include "recfile/cache.h"

namespace {

// Turns key lookups, steps and updates on one index into tree descents and leaf walks. Lookups go
// through position, which sets the index's cursor and copies the entry found into f.current;
// ix_read_data then gathers the payload by stepping over the chain and puts the cursor back.
// Updates run inside updating, position first, and then insert or remove chunks. The cursors share
// node_buffer, so a leaf is read again before use when another may have replaced it. A cursor's
// owner is the index number of its entry, or index + 1 or index - 1 at the ends of the tree.
enum class StoreMode { kInsert, kInsertUnlessPresent, kReplace };

// Where a descent left the insertion point of a search key.
struct Spot {
  // Insertion point in the leaf the descent ended in. It can differ from the cursor, which goes on
  // to a leaf further right when pos is past the last entry.
  int leaf = 0;
  int pos = 0;
  bool walked = false;  // node_buffer no longer holds `leaf`
};

// Must pass before f.cursors[index] is touched, as it is what bounds the index. Callers also use
// `length` to refuse a negative capacity.
int check_common(const KeyFileState& f, int index, int length) {
  if (!kf_is_open(f)) return KF_NOT_OPEN;
  if (index < 1 || index > kMaxIndex || length < 0) return KF_BAD_ARGUMENT;
  return 0;
}

// A null key counts as empty. The scan stops at kMaxKeyBytes + 1, which is enough for callers to
// see that a key is too long without reading further.
int key_length(const char* key) {
  return key ? static_cast<int>(strnlen(key, kMaxKeyBytes + 1)) : 0;
}

// Copies the entry out of the node so that it outlives the next use of node_buffer. e[0] does not
// count itself, hence the + 1.
void load_current(KeyFileState& f, const std::uint8_t* e) {
  std::memcpy(f.current, e, static_cast<std::size_t>(e[0]) + 1);
  EntryView v = entry_view(e);
  f.payload_len = v.payload_len;
  f.current_number = v.record;
  f.current_sequence = v.sequence;
}

// Masks off the kLastChunk flag that store adds, leaving the chunk number; 0 marks the start of a
// chain.
int chunk_of_current(const KeyFileState& f) {
  return f.current_sequence & 0x7F;
}

// An empty current entry gives 0, which matches no valid index, so callers need no separate test.
int index_of_current(const KeyFileState& f) {
  return f.current[0] ? f.current[1] : 0;
}

// Positions the index's cursor on the first entry not less than the search key, walking right
// over leaves left empty. Status 0, 1, 2, -1 (nothing at or after it) or -30.
int position(KeyFileState& f, int index, const SearchKey& key, Spot* spot, bool near = false) {
  int pos;
  if ((near ? descend_near(f, index, key, &pos) : descend(f, index, key, &pos)) != 0) {
    current_clear(f);
    return KF_INDEX_DAMAGED;
  }
  // The insertion point is kept before any walk, because a new entry belongs at the end of this
  // leaf even when the next existing entry is in another one.
  const int leaf = descent_path[0];
  spot->leaf = leaf;
  spot->pos = pos;
  spot->walked = false;
  IndexCursor& c = f.cursors[index];
  std::uint8_t* n = node_buffer;
  if (pos >= node_count(n)) {
    int block = leaf;
    int r = leaf_walk_right(f, &block);
    spot->walked = block != leaf;
    if (r < 0) {
      current_clear(f);
      return KF_INDEX_DAMAGED;
    }
    // Nothing follows in the whole tree. The cursor stays just past the leaf's last entry with
    // owner index + 1, so that ix_next reports the end at once while ix_prev can still step back.
    if (r == 0) {
      c.leaf = leaf;
      c.position = pos;
      c.owner = index + 1;
      c.removed = false;
      current_clear(f);
      return -1;
    }
    c.leaf = block;
    c.position = 0;
    pos = 0;
  }
  // descent_offset is valid only for the place the descent found; after a walk the entry is the
  // first one of its leaf, right behind the node header.
  const std::uint8_t* e =
      n + (spot->walked || pos != spot->pos ? kNodeHeaderBytes : descent_offset);
  // The entry found may belong to a higher index. The status is then 2, and the caller must
  // compare index_of_current with its own index.
  c.owner = e[1];
  c.removed = false;
  load_current(f, e);
  if (entry_compare(e, key) == 0) return 0;
  int k = entry_key_len(e);
  if (k == key.len && std::memcmp(e + 1, key.bytes, static_cast<std::size_t>(k)) == 0) return 1;
  return 2;
}

// One step forward of the index's cursor. 0, -1 (no entry), or an error.
int step_forward(KeyFileState& f, int index) {
  IndexCursor& c = f.cursors[index];
  std::uint8_t* n = node_buffer;
  const std::uint16_t* offs;
  int rc = read_node(f, c.leaf, n, 0, &offs);
  if (rc != 0) return rc;
  int count = node_count(n);
  int pos = c.position;
  // A position may be -1 (before the first entry) or the count (after the last). Values outside
  // that range are pulled in, as the leaf may have changed since the cursor was set.
  if (pos > count) pos = count;
  if (pos < -1) pos = -1;
  // The entry the cursor stood on (if any) and the one after it.
  const std::uint8_t* before = pos >= 0 && pos < count ? n + offs[pos] : nullptr;
  pos++;
  const std::uint8_t* e;
  if (pos < count) {
    e = n + offs[pos];
    // Entries out of order: stepping on could go round in circles.
    if (before && entry_compare_entries(e, before) <= 0) return KF_INDEX_DAMAGED;
  } else {
    // leaf_walk_right loads other leaves into node_buffer, so the entry `before` points to must be
    // copied out for the order check.
    std::uint8_t old[256];
    if (before) std::memcpy(old, before, static_cast<std::size_t>(before[0]) + 1);
    int block = c.leaf;
    int r = leaf_walk_right(f, &block);
    if (r < 0) return r;
    if (r == 0) {
      c.leaf = block;
      c.position = node_count(n);
      c.owner = index + 1;
      c.removed = false;
      current_clear(f);
      return -1;
    }
    // Leaves follow each other in key order; anything else is a damaged chain (or a loop).
    e = n + kNodeHeaderBytes;
    if (before && entry_compare_entries(e, old) <= 0) return KF_INDEX_DAMAGED;
    c.leaf = block;
    pos = 0;
  }
  load_current(f, e);
  c.position = pos;
  c.owner = e[1];
  c.removed = false;
  return 0;
}

// One step back of the index's cursor. 0, -1 (no entry), or an error.
int step_back(KeyFileState& f, int index) {
  IndexCursor& c = f.cursors[index];
  std::uint8_t* n = node_buffer;
  const std::uint16_t* offs;
  // After a removal the position already names the entry before the gap, so that entry is the
  // answer and the position must not move. step_forward needs no such case: adding one to it gives
  // the entry after the gap.
  if (c.removed && c.position != -1) {
    c.removed = false;
    int rc = read_node(f, c.leaf, n, 0, &offs);
    if (rc != 0) return rc;
    if (c.position < 0 || c.position >= node_count(n)) {
      current_clear(f);
      return -1;
    }
    const std::uint8_t* e = n + offs[c.position];
    load_current(f, e);
    c.owner = e[1];
    return 0;
  }
  int rc = read_node(f, c.leaf, n, 0, &offs);
  if (rc != 0) return rc;
  int count = node_count(n);
  int pos = c.position;
  if (pos > count) pos = count;
  if (pos < -1) pos = -1;
  std::uint8_t old[256];
  bool have_old = pos >= 0 && pos < count;
  if (have_old) std::memcpy(old, n + offs[pos], static_cast<std::size_t>(n[offs[pos]]) + 1);
  // At -1 the cursor is already before this leaf's entries, so the position stays and the walk to
  // the left follows.
  if (pos != -1) pos--;
  const std::uint8_t* e;
  if (pos >= 0) {
    e = n + offs[pos];
  } else {
    int block = c.leaf;
    // The walk replaces the node, so it also hands back new offsets; the ones read above belong to
    // the old leaf.
    int r = leaf_walk_left(f, &block, &offs);
    if (r < 0) return r;
    if (r == 0) {
      c.leaf = block;
      c.position = -1;
      c.owner = index - 1;
      c.removed = false;
      current_clear(f);
      return -1;
    }
    pos = node_count(n) - 1;
    c.leaf = block;
    e = n + offs[pos];
  }
  if (have_old && entry_compare_entries(e, old) >= 0) return KF_INDEX_DAMAGED;
  load_current(f, e);
  c.position = pos;
  c.owner = e[1];
  c.removed = false;
  return 0;
}

// Steps the index's cursor forward or back to the first chunk of the next chain, passing over
// continuation chunks, and reads its payload. 0, -1 no such entry in the index, or an error.
int step_to_chain(KeyFileState& f, int index, bool forward, std::uint8_t* data, int capacity) {
  int rc;
  int guard = 0;
  // Going back from one chain meets the previous chain from its end: chunks 2, 1, then 0, where
  // the loop stops. The guard ends it after 256 steps if no first chunk turns up.
  do {
    rc = forward ? step_forward(f, index) : step_back(f, index);
  } while (rc == 0 && chunk_of_current(f) != 0 && ++guard < 256);
  if (rc == 0 && chunk_of_current(f) != 0) rc = KF_INDEX_DAMAGED;
  if (rc != 0) return rc;
  // The cursor stays on the other index's entry. Its owner then makes another call in the same
  // direction return -1 without a step, while a call the other way can come back.
  if (index_of_current(f) != index) {
    current_clear(f);
    return -1;
  }
  return ix_read_data(f, index, data, capacity);
}

// Removes the chain equal to the search key (found as positioning finds it). 0, -1, -4, -30.
int delete_entry(KeyFileState& f, int index, const SearchKey& key) {
  Spot spot;
  int st = position(f, index, key, &spot);
  if (st == KF_INDEX_DAMAGED) return st;
  // Statuses 1 and 2 mean that position stopped on a later entry, which must not be removed.
  if (st != 0) return -1;
  IndexCursor& c = f.cursors[index];
  return remove_chain(f, index, c.position, c.leaf) < 0 ? KF_WRITE_ERROR : 0;
}

// Inserts one chunk at the spot a positioning found for its search key.
int insert_at(KeyFileState& f, int index, const SearchKey& key, const std::uint8_t* chunk,
              int chunk_len, const Spot& spot) {
  if (spot.walked) {
    int rc = read_node(f, spot.leaf, node_buffer, 0);
    if (rc != 0) return rc;
  }
  std::uint8_t entry[256];
  entry_build(entry, key, key.sequence, chunk, chunk_len);
  int rc = insert_entry(f, index, entry, spot.pos, spot.leaf);
  f.cursors[index].removed = false;
  return rc;
}

// Stores one chunk at the place of its search key.
int store_chunk(KeyFileState& f, int index, const SearchKey& key, const std::uint8_t* chunk,
                int chunk_len, StoreMode mode, bool first) {
  Spot spot;
  int st = position(f, index, key, &spot);
  if (st == KF_INDEX_DAMAGED) return st;
  if (first && mode == StoreMode::kInsertUnlessPresent && st == 0) return -1;
  if (first && mode == StoreMode::kReplace) {
    if (st != 0) return -1;
    // Room for a split cascade first, so that a full disk leaves the old payload in place.
    int rc = reserve_blocks(f);
    if (rc != 0) return rc;
    IndexCursor& c = f.cursors[index];
    if (remove_chain(f, index, c.position, c.leaf) < 0) return KF_WRITE_ERROR;
    int pos;
    if (descend(f, index, key, &pos) != 0) return KF_INDEX_DAMAGED;
    spot.leaf = descent_path[0];
    spot.pos = pos;
    spot.walked = false;
  }
  return insert_at(f, index, key, chunk, chunk_len, spot);
}

// Stores a payload under (key, record), cut into chunks.
int store(KeyFileState& f, int index, const char* key, std::int32_t record,
          const std::uint8_t* data, int length, StoreMode mode) {
  int klen = key_length(key);
  if (klen > kMaxKeyBytes || length > kMaxPayload) return KF_BAD_ARGUMENT;
  SearchKey s;
  search_key_set(&s, index, key, klen, record, 0);
  // An empty payload still needs an entry, so one chunk without data is stored, both first and
  // last.
  if (length == 0) {
    s.sequence = kLastChunk;
    return store_chunk(f, index, s, nullptr, 0, mode, true);
  }
  // The key and its index byte take their share of 248 bytes in each chunk. With a key of 7 bytes,
  // chunk_max is 240, and a payload of 500 bytes makes (500 + 239) / 240 = 3 chunks of 240, 240
  // and 20 bytes.
  const int chunk_max = 248 - (klen + 1);
  const int chunks = (length + chunk_max - 1) / chunk_max;
  int rc = 0, stored = 0;
  for (int i = 0; i < chunks && rc == 0; i++) {
    int off = i * chunk_max;
    int len = length - off < chunk_max ? length - off : chunk_max;
    s.sequence = static_cast<std::uint8_t>(i | (i == chunks - 1 ? kLastChunk : 0));
    rc = store_chunk(f, index, s, data + off, len, mode, i == 0);
    if (rc == 0) stored++;
  }
  if (rc == 0 && chunks > 1) {
    // The inserts leave the cursor on the last chunk, but callers expect it on the first. Up to 9
    // chunks are stepped back over; a longer chain is found again by a descent.
    if (chunks - 1 < 9) {
      for (int i = 0; i < chunks; i++) {
        rc = step_back(f, index);
        if (rc != 0 || chunk_of_current(f) == 0) break;
      }
    } else {
      s.sequence = 0;
      Spot spot;
      rc = position(f, index, s, &spot);
    }
  }
  // A full disk met part-way: take back the chunks stored. When not even the first chunk went
  // in, nothing is taken: in replace mode the old payload is still in place.
  if (rc == KF_DISK_FULL && stored > 0) {
    // The search must be for chunk 0, since the loop left the number of the chunk that failed.
    s.sequence = 0;
    int r = delete_entry(f, index, s);
    if (r != 0 && r != -1) rc = r;
  }
  return rc;
}

// Runs an updating operation inside begin_update / end_update.
template <typename Op>
int updating(KeyFileState& f, Op op) {
  begin_update(f);
  int rc = op();
  int e = end_update(f, rc);
  if (e != 0) rc = e;
  f.status = rc;
  return rc;
}

}  // namespace

std::int32_t current_record_number(const KeyFileState& f) {
  return f.current_number;
}

// Needs the cursor on the entry held in f.current, normally a first chunk. Without an entry,
// payload or room it succeeds with 0 bytes transferred.
int ix_read_data(KeyFileState& f, int index, std::uint8_t* data, int capacity) {
  if (!f.current[0] || f.payload_len == 0 || capacity <= 0 || !data) {
    f.transferred = 0;
    return 0;
  }
  IndexCursor saved_cursor = f.cursors[index];
  std::uint8_t first[256];
  std::memcpy(first, f.current, sizeof first);
  int saved_len = f.payload_len;
  int total = 0, err = 0;
  int prev_chunk = entry_view(first).sequence & 0x7F;
  for (int guard = 0;; guard++) {
    EntryView v = entry_view(f.current);
    if (total < capacity) {
      // Chunks beyond the capacity are still counted. For chunks of 240, 240 and 20 bytes and a
      // capacity of 300, it copies 240 + 60; transferred becomes 500 and payload_len 300.
      int n = v.payload_len < capacity - total ? v.payload_len : capacity - total;
      std::memcpy(data + total, v.payload, static_cast<std::size_t>(n));
    }
    total += v.payload_len;
    if (v.sequence & kLastChunk) break;
    // Allows 128 chunks, as many as a 7-bit chunk number can tell apart.
    if (guard >= 127) {
      err = KF_CHUNK_ORDER;
      break;
    }
    int r = step_forward(f, index);
    if (r != 0) {
      if (r != -1) err = r;
      break;
    }
    if (!entry_same_chain(f.current, first)) {
      err = KF_CHUNK_ORDER;
      break;
    }
    int chunk = entry_view(f.current).sequence & 0x7F;
    // A gap in the numbers is reported at the end, but gathering goes on, so the data that is
    // there still reaches the caller.
    if (chunk != prev_chunk + 1) err = KF_CHUNK_ORDER;
    prev_chunk = chunk;
  }
  // Puts the cursor back on the chunk it started from, so that ix_next and ix_delete_current work
  // from there and not from the chain's end.
  f.cursors[index] = saved_cursor;
  std::memcpy(f.current, first, sizeof first);
  f.payload_len = saved_len;
  f.transferred = total;
  f.payload_len = total <= capacity ? total : capacity;
  return err;
}

namespace {
int find(KeyFileState& f, int index, const char* key, std::int32_t record, std::uint8_t* data,
         int capacity, bool near) {
  int rc = check_common(f, index, capacity);
  if (rc == 0 && key_length(key) > kMaxKeyBytes) rc = KF_BAD_ARGUMENT;
  if (rc != 0) return f.status = rc;
  f.request_index = index;
  SearchKey s;
  search_key_set(&s, index, key, key_length(key), record, 0);
  Spot spot;
  int st = position(f, index, s, &spot, near);
  if (st < 0) return f.status = st;
  // The first entry not less than the key can lie in a higher index, which means this one has
  // nothing at or after it.
  if (index_of_current(f) != index) {
    current_clear(f);
    return f.status = -1;
  }
  rc = ix_read_data(f, index, data, capacity);
  return f.status = rc != 0 ? rc : st;
}
}  // namespace

int ix_find(KeyFileState& f, int index, const char* key, std::int32_t record, std::uint8_t* data,
            int capacity) {
  return find(f, index, key, record, data, capacity, false);
}

int ix_find_near(KeyFileState& f, int index, const char* key, std::int32_t record,
                 std::uint8_t* data, int capacity) {
  return find(f, index, key, record, data, capacity, true);
}

int ix_first(KeyFileState& f, int index, std::uint8_t* data, int capacity) {
  int rc = ix_find(f, index, "", 0, data, capacity);
  // Any entry found is the first one, however it compares with the search key, so 0, 1 and 2 all
  // become 0.
  return f.status = (rc >= 0 && rc <= 2) ? 0 : rc;
}

int ix_last(KeyFileState& f, int index, std::uint8_t* data, int capacity) {
  int rc = check_common(f, index, capacity);
  if (rc != 0) return f.status = rc;
  f.request_index = index;
  SearchKey s;
  // The bare number byte of the next index sorts after every entry of this one and before those of
  // the next. For index 5 the key is the single byte 6, and one step back from there gives the
  // last entry of index 5.
  s.bytes[0] = static_cast<std::uint8_t>(index + 1);
  s.len = 1;
  s.record = 0;
  s.sequence = 0;
  Spot spot;
  int st = position(f, index, s, &spot);
  // A status of -1 is no error here: this may be the last index in the tree, and the cursor then
  // stands past the end, ready for ix_prev.
  if (st == KF_INDEX_DAMAGED) return f.status = st;
  rc = ix_prev(f, index, data, capacity);
  return f.status = rc;
}

int ix_next(KeyFileState& f, int index, std::uint8_t* data, int capacity) {
  int rc = check_common(f, index, capacity);
  if (rc != 0) return f.status = rc;
  f.request_index = index;
  IndexCursor& c = f.cursors[index];
  // An owner of -1 marks a cursor not yet positioned. It cannot be confused with the index - 1 set
  // by step_back, which is at least 0.
  if (c.owner == -1) return ix_first(f, index, data, capacity);
  if (c.owner > index) {
    current_clear(f);
    return f.status = -1;
  }
  return f.status = step_to_chain(f, index, true, data, capacity);
}

int ix_prev(KeyFileState& f, int index, std::uint8_t* data, int capacity) {
  int rc = check_common(f, index, capacity);
  if (rc != 0) return f.status = rc;
  f.request_index = index;
  IndexCursor& c = f.cursors[index];
  // Also covers a cursor not yet positioned (-1): unlike ix_next, which then starts at the first
  // entry, going back finds nothing.
  if (c.owner < index) {
    current_clear(f);
    return f.status = -1;
  }
  return f.status = step_to_chain(f, index, false, data, capacity);
}

int ix_add_unique(KeyFileState& f, int index, const char* key, std::int32_t record,
                  const std::uint8_t* data, int length) {
  int rc = check_common(f, index, length);
  if (rc == 0 && key_length(key) > kMaxKeyBytes) rc = KF_BAD_ARGUMENT;
  if (rc != 0) return f.status = rc;
  f.request_index = index;
  return updating(f, [&] {
    SearchKey s;
    search_key_set(&s, index, key, key_length(key), 0, 0);
    Spot spot;
    int st = position(f, index, s, &spot);
    if (st == 0 || st == 1) return -1;
    if (st == KF_INDEX_DAMAGED) return st;
    if (length == 0 && !spot.walked && spot.pos < node_count(node_buffer)) {
      // No entry has the key, and the search stopped before an entry of its leaf: a greater
      // key, so the first entry after the key with any record number too. A descent for the
      // key with its record number ends there as well (a separator between the two would be
      // below that entry, yet it is in the separator's left subtree), so the entry goes in
      // where the search stopped. At the end of a leaf the separators decide: a full store.
      s.record = record;
      s.sequence = kLastChunk;
      return insert_at(f, index, s, nullptr, 0, spot);
    }
    return store(f, index, key, record, data, length, StoreMode::kInsert);
  });
}

int ix_add(KeyFileState& f, int index, const char* key, std::int32_t record,
           const std::uint8_t* data, int length) {
  int rc = check_common(f, index, length);
  if (rc != 0) return f.status = rc;
  f.request_index = index;
  return updating(f, [&] {
    // Only the same key with the same record is refused; the key may exist with other records.
    return store(f, index, key, record, data, length, StoreMode::kInsertUnlessPresent);
  });
}

int ix_replace(KeyFileState& f, int index, const char* key, std::int32_t record,
               const std::uint8_t* data, int length) {
  int rc = check_common(f, index, length);
  if (rc != 0) return f.status = rc;
  f.request_index = index;
  // The old chain is removed and a new one stored, so the new payload may be longer or shorter
  // than the old.
  return updating(f,
                  [&] { return store(f, index, key, record, data, length, StoreMode::kReplace); });
}

int ix_delete(KeyFileState& f, int index, const char* key, std::int32_t record) {
  int rc = check_common(f, index, 0);
  if (rc == 0 && key_length(key) > kMaxKeyBytes) rc = KF_BAD_ARGUMENT;
  if (rc != 0) return f.status = rc;
  f.request_index = index;
  return updating(f, [&] {
    SearchKey s;
    search_key_set(&s, index, key, key_length(key), record, 0);
    return delete_entry(f, index, s);
  });
}

int ix_delete_current(KeyFileState& f, int index) {
  int rc = check_common(f, index, 0);
  if (rc != 0) return f.status = rc;
  f.request_index = index;
  return updating(f, [&] {
    IndexCursor& c = f.cursors[index];
    if (c.owner != index) return -1;
    // The cursor may date from an earlier call and node_buffer is shared, so the leaf is read
    // again before the position is tested.
    int r = read_node(f, c.leaf, node_buffer, 0);
    if (r != 0) return r;
    // With `removed` set, the position names the neighbour of the entry already deleted; without
    // this test a second call would delete that neighbour.
    if (c.removed || c.position < 0 || c.position >= node_count(node_buffer)) return -1;
    return remove_chain(f, index, c.position, c.leaf) < 0 ? KF_WRITE_ERROR : 0;
  });
}

// Byte-exact tests of the tree: the root split to height 2, the 520-byte split with the
// neighbour's link, chains over two leaves, empty leaves, cursor moves on insertion and removal,
// and the index operations built on them.
#include "recfile/btree.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "node_view.h"
#include "recfile/cache.h"
#include "recfile_support.h"

namespace {

std::uint8_t buffer[4000];

std::string key_of(int i) {
  char k[8];
  std::snprintf(k, sizeof k, "K%04d", i);
  return k;
}

class Tree : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = dir_.file("tree.dat");
    ASSERT_EQ(kf_create(&file_, path_.c_str(), buffer, sizeof buffer), 0);
  }
  void TearDown() override { kf_close(&file_); }
  KeyFileState& f() { return state_of(file_); }
  std::string disk() { return file_bytes(path_); }
  // Adds keys K<from>..K<to-1> to index 1 under record numbers from..to-1 (13-byte entries).
  void add_keys(int from, int to) {
    for (int i = from; i < to; i++) ASSERT_EQ(ix_add(f(), 1, key_of(i).c_str(), i, nullptr, 0), 0);
  }
  std::string current_key() {
    EntryView v = entry_view(f().current);
    return std::string(reinterpret_cast<const char*>(v.key + 1),
                       static_cast<std::size_t>(v.key_len - 1));
  }
  TempDir dir_;
  std::string path_;
  KeyFile file_;
};

TEST_F(Tree, FirstEntryGoesToPositionZeroOfBlockZero) {
  ASSERT_EQ(ix_add(f(), 1, "W1AW", 1, nullptr, 0), 0);
  StoredNode n = node_at(disk(), 0);
  ASSERT_EQ(n.count, 1);
  EXPECT_EQ(n.entries[0].key, "W1AW");
  EXPECT_EQ(f().cursors[1].leaf, 0);
  EXPECT_EQ(f().cursors[1].position, 0);
}

TEST_F(Tree, RootLeafSplitsToHeightTwo) {
  add_keys(0, 77);  // 77 entries of 13 bytes: 1001 bytes, still one leaf
  EXPECT_EQ(header_at(disk()).height, 1);
  add_keys(77, 78);  // 1014 bytes: the root leaf overflows
  std::string b = disk();
  StoredHeader h = header_at(b);
  EXPECT_EQ(h.height, 2);
  EXPECT_EQ(h.root, 2);
  EXPECT_EQ(h.next_block, 3);
  EXPECT_EQ(h.blocks_present, 3);  // the reserve of a new file covered the split
  EXPECT_EQ(b.size(), 4096u);
  StoredNode old_leaf = node_at(b, 0), new_leaf = node_at(b, 1), root = node_at(b, 2);
  // The old leaf keeps the entries ending before byte 1000: 76 of them (988 bytes).
  EXPECT_EQ(old_leaf.count, 76);
  EXPECT_EQ(old_leaf.free, 1012 - 988);
  EXPECT_EQ(old_leaf.entries.back().key, "K0075");
  EXPECT_EQ(old_leaf.raw.substr(12 + 988), std::string(1024 - 12 - 988, '\0'));
  EXPECT_EQ(new_leaf.count, 2);
  EXPECT_EQ(new_leaf.entries.front().key, "K0076");
  EXPECT_EQ(old_leaf.right, 1);
  EXPECT_EQ(old_leaf.left, -1);
  EXPECT_EQ(new_leaf.left, 0);
  EXPECT_EQ(new_leaf.right, -1);
  EXPECT_EQ(new_leaf.leftmost, 0);
  EXPECT_EQ(root.level, 1);
  EXPECT_EQ(root.count, 1);
  EXPECT_EQ(root.leftmost, 0);
  EXPECT_EQ(root.left, -1);
  EXPECT_EQ(root.right, -1);
  ASSERT_EQ(root.entries.size(), 1u);
  // The separator is a copy of the old leaf's last entry with the new block as child.
  EXPECT_EQ(root.entries[0].key, "K0075");
  EXPECT_EQ(root.entries[0].record, 75);
  EXPECT_EQ(root.entries[0].sequence, 0x80);
  EXPECT_EQ(root.entries[0].child(), 1);
  EXPECT_EQ(root.entries[0].length_byte, 6 + 8);
  // A search for exactly the separator ends in the left node.
  EXPECT_EQ(ix_find(f(), 1, "K0075", 75, nullptr, 0), 0);
  EXPECT_EQ(f().cursors[1].leaf, 0);
  EXPECT_EQ(f().cursors[1].position, 75);
  EXPECT_EQ(tree_fault(path_), "");
}

TEST_F(Tree, LeafWithRightNeighbourSplitsAt520AndRelinksTheNeighbour) {
  add_keys(0, 78);  // leaves 0 (K0000..K0075) and 1 (K0076, K0077), root 2
  ASSERT_EQ(ix_add(f(), 1, "K0010A", 1000, nullptr, 0), 0);  // 14 bytes: 1002 used
  EXPECT_EQ(header_at(disk()).next_block, 3);
  ASSERT_EQ(ix_add(f(), 1, "K0010B", 1001, nullptr, 0), 0);  // 1016: split at 520
  std::string b = disk();
  StoredHeader h = header_at(b);
  // The split needed the reserve topped up to height + 1 blocks first.
  EXPECT_EQ(h.next_block, 4);
  EXPECT_EQ(h.blocks_present, 6);
  EXPECT_EQ(b.size(), 7u * 1024);
  StoredNode left = node_at(b, 0), fresh = node_at(b, 3), right = node_at(b, 1);
  // Entries end at 13, ..., 143, 157, 171, 184, ...: the first to end at or past 520 is the
  // 40th (K0037, ending at 522), so 39 stay.
  EXPECT_EQ(left.count, 39);
  EXPECT_EQ(left.entries.back().key, "K0036");
  EXPECT_EQ(left.free, 1012 - 509);
  EXPECT_EQ(fresh.count, 39);
  EXPECT_EQ(fresh.entries.front().key, "K0037");
  EXPECT_EQ(fresh.entries.back().key, "K0075");
  EXPECT_EQ(left.right, 3);
  EXPECT_EQ(fresh.left, 0);
  EXPECT_EQ(fresh.right, 1);
  EXPECT_EQ(right.left, 3);  // the former right neighbour now names the new leaf
  StoredNode root = node_at(b, 2);
  ASSERT_EQ(root.count, 2);
  EXPECT_EQ(root.leftmost, 0);
  EXPECT_EQ(root.entries[0].key, "K0036");
  EXPECT_EQ(root.entries[0].child(), 3);
  EXPECT_EQ(root.entries[1].key, "K0075");
  EXPECT_EQ(root.entries[1].child(), 1);
  EXPECT_EQ(tree_fault(path_), "");
}

TEST_F(Tree, DeepTreeFindsEveryKey) {
  // Enough keys for a height-3 tree whose interior nodes are chained.
  add_keys(0, 6000);
  ASSERT_GE(f().header.height, 3);
  for (int i = 0; i < 6000; i += 37) {
    ASSERT_EQ(ix_find(f(), 1, key_of(i).c_str(), i, nullptr, 0), 0) << i;
  }
  EXPECT_EQ(ix_find(f(), 1, "K9999", 0, nullptr, 0), -1);
  EXPECT_EQ(tree_fault(path_), "");
}

// Byte offset in the file of the child pointer of entry `i` of interior node `block`.
std::size_t child_offset(const StoredNode& n, int block, int i) {
  std::size_t off = 12;
  for (int k = 0; k < i; k++) off += static_cast<std::size_t>(n.entries[k].length_byte) + 1;
  return static_cast<std::size_t>(1024) * (block + 1) + off + 1 + n.entries[i].length_byte - 2;
}

TEST_F(Tree, AKeyBeyondEveryEntryOfAnInteriorNodeContinuesInItsRightNeighbour) {
  add_keys(0, 6000);
  ASSERT_EQ(f().header.height, 3);
  ASSERT_EQ(kf_close(&file_), 0);
  std::string b = disk();
  // The root's leftmost child A and its right neighbour B on level 1. In this file the last
  // child of A is B's leftmost child L, and the root sends keys of L to B directly.
  const int root_block = header_at(b).root;
  const StoredNode root = node_at(b, root_block);
  const int a_block = root.leftmost;
  const StoredNode a = node_at(b, a_block);
  ASSERT_NE(a.right, -1);
  const StoredNode bn = node_at(b, a.right);
  const int leaf = bn.leftmost;
  ASSERT_EQ(a.entries.back().child(), leaf);
  const int beyond = bn.entries.front().child();  // the leaf after L
  // Now the root sends them to A, and A's last child is a block of its own: a key of L is
  // beyond every entry of A, so the search goes on in B, whose leftmost child is L.
  const std::size_t to_a = child_offset(root, root_block, 0);
  ASSERT_EQ(at16(b, to_a), a.right);
  b[to_a] = static_cast<char>(a_block & 0xFF);
  b[to_a + 1] = static_cast<char>(a_block >> 8);
  const std::size_t last = child_offset(a, a_block, a.count - 1);
  b[last] = static_cast<char>(beyond & 0xFF);
  b[last + 1] = static_cast<char>(beyond >> 8);
  write_bytes(path_, b);
  ASSERT_EQ(kf_open(&file_, path_.c_str(), buffer, sizeof buffer), 0);
  const StoredNode l = node_at(b, leaf);
  for (const StoredEntry& e : {l.entries.front(), l.entries.back()}) {
    SCOPED_TRACE(e.key);
    ASSERT_EQ(ix_find(f(), 1, e.key.c_str(), e.record, nullptr, 0), 0);
    EXPECT_EQ(f().cursors[1].leaf, leaf);
    EXPECT_EQ(current_key(), e.key);
  }
}

TEST_F(Tree, ChainOverTwoLeavesIsRemovedFromBoth) {
  add_keys(0, 60);  // 780 bytes of index 1
  std::vector<std::uint8_t> data(1000, 0x5A);
  ASSERT_EQ(ix_add(f(), 19, "", 1, data.data(), 1000), 0);  // 5 chunks: needs more leaves
  std::string b = disk();
  std::vector<int> leaves_with_chunks;
  for (int blk = 0; blk < header_at(b).next_block; blk++) {
    StoredNode n = node_at(b, blk);
    if (n.level != 0) continue;
    for (const StoredEntry& e : n.entries) {
      if (e.index == 19) {
        leaves_with_chunks.push_back(blk);
        break;
      }
    }
  }
  ASSERT_GE(leaves_with_chunks.size(), 2u);
  SearchKey s;
  search_key_set(&s, 19, "", 0, 1, 0);
  int pos;
  ASSERT_EQ(descend(f(), 19, s, &pos), 0);
  EXPECT_EQ(remove_chain(f(), 19, pos, descent_path[0]), 1);
  b = disk();
  for (int blk : leaves_with_chunks) {
    for (const StoredEntry& e : node_at(b, blk).entries) EXPECT_NE(e.index, 19) << blk;
  }
  EXPECT_EQ(ix_first(f(), 19, nullptr, 0), -1);
  EXPECT_EQ(tree_fault(path_), "");
}

TEST_F(Tree, EmptyLeavesAreWalkedThrough) {
  add_keys(0, 300);
  // Empty every leaf that holds K0100..K0199 entirely.
  for (int i = 70; i <= 240; i++) ASSERT_EQ(ix_delete(f(), 1, key_of(i).c_str(), i), 0);
  std::string b = disk();
  int empty = 0;
  for (int blk = 0; blk < header_at(b).next_block; blk++) {
    StoredNode n = node_at(b, blk);
    if (n.level == 0 && n.count == 0) empty++;
  }
  ASSERT_GE(empty, 2);
  EXPECT_EQ(tree_fault(path_), "");
  EXPECT_EQ(ix_find(f(), 1, "K0150", 0, nullptr, 0), 2);
  EXPECT_EQ(current_key(), "K0241");
  EXPECT_EQ(ix_prev(f(), 1, nullptr, 0), 0);
  EXPECT_EQ(current_key(), "K0069");
  EXPECT_EQ(ix_next(f(), 1, nullptr, 0), 0);
  EXPECT_EQ(current_key(), "K0241");
  // New keys land in the emptied range again.
  ASSERT_EQ(ix_add(f(), 1, "K0150", 150, nullptr, 0), 0);
  EXPECT_EQ(ix_find(f(), 1, "K0150", 150, nullptr, 0), 0);
  EXPECT_EQ(tree_fault(path_), "");
}

TEST_F(Tree, CursorsOfHigherIndexesMoveOnInsertAndRemove) {
  ASSERT_EQ(ix_add(f(), 1, "A", 1, nullptr, 0), 0);
  const std::uint8_t body[] = {1, 2, 3};
  ASSERT_EQ(ix_add(f(), 19, "", 1, body, 3), 0);
  ASSERT_EQ(ix_find(f(), 1, "A", 1, nullptr, 0), 0);
  ASSERT_EQ(ix_find(f(), 19, "", 1, nullptr, 0), 0);
  EXPECT_EQ(f().cursors[1].position, 0);
  EXPECT_EQ(f().cursors[19].position, 1);
  ASSERT_EQ(ix_add(f(), 18, "", 5, nullptr, 0), 0);  // lands between them
  EXPECT_EQ(f().cursors[1].position, 0);
  EXPECT_EQ(f().cursors[19].position, 2);
  ASSERT_EQ(ix_delete(f(), 18, "", 5), 0);
  EXPECT_EQ(f().cursors[1].position, 0);
  EXPECT_EQ(f().cursors[19].position, 1);
  // The cursor still names the body: removing at it removes the body.
  ASSERT_EQ(ix_delete_current(f(), 19), 0);
  EXPECT_EQ(ix_first(f(), 19, nullptr, 0), -1);
  EXPECT_EQ(ix_first(f(), 1, nullptr, 0), 0);
}

TEST_F(Tree, CursorsFollowEntriesMovedBySplits) {
  add_keys(0, 78);
  ASSERT_EQ(ix_find(f(), 1, "K0069", 69, nullptr, 0), 0);
  ASSERT_EQ(f().cursors[1].leaf, 0);
  ASSERT_EQ(ix_add(f(), 2, "X", 1, nullptr, 0), 0);  // another index's entry in leaf 1
  ASSERT_EQ(ix_find(f(), 2, "X", 1, nullptr, 0), 0);
  // Two insertions split leaf 0 at 520 bytes: K0069 moves to the new leaf 3.
  ASSERT_EQ(ix_add(f(), 1, "K0010A", 1000, nullptr, 0), 0);
  ASSERT_EQ(ix_find(f(), 1, "K0069", 69, nullptr, 0), 0);
  ASSERT_EQ(ix_add(f(), 3, "Y", 1, nullptr, 0), 0);
  ASSERT_EQ(ix_add(f(), 1, "K0010B", 1001, nullptr, 0), 0);
  ASSERT_EQ(ix_find(f(), 1, "K0069", 69, nullptr, 0), 0);
  EXPECT_EQ(f().cursors[1].leaf, 3);
  EXPECT_EQ(f().cursors[1].position, 69 + 2 - 39);
  EXPECT_EQ(f().cursors[2].leaf, 1);  // the cursor in the other leaf stays
  EXPECT_EQ(ix_next(f(), 2, nullptr, 0), -1);
  EXPECT_EQ(ix_prev(f(), 2, nullptr, 0), 0);
  EXPECT_EQ(current_key(), "X");
  EXPECT_EQ(ix_next(f(), 1, nullptr, 0), 0);
  EXPECT_EQ(current_key(), "K0070");
  EXPECT_EQ(ix_prev(f(), 1, nullptr, 0), 0);
  EXPECT_EQ(ix_prev(f(), 1, nullptr, 0), 0);
  EXPECT_EQ(current_key(), "K0068");
}

TEST_F(Tree, CursorOfAnotherIndexMovesWithItsEntryIntoTheNewLeaf) {
  for (int i = 0; i < 78; i++) ASSERT_EQ(ix_add(f(), 2, key_of(i).c_str(), i, nullptr, 0), 0);
  ASSERT_EQ(ix_find(f(), 2, "K0050", 50, nullptr, 0), 0);
  ASSERT_EQ(f().cursors[2].leaf, 0);
  ASSERT_EQ(f().cursors[2].position, 50);
  // Index 1's entries go in front of it in the same leaf and push the cursor up.
  ASSERT_EQ(ix_add(f(), 1, "A", 1, nullptr, 0), 0);
  ASSERT_EQ(ix_add(f(), 1, "B", 1, nullptr, 0), 0);
  EXPECT_EQ(f().cursors[2].position, 52);
  // The third overflows leaf 0, which has a right neighbour: the 40 entries ending before byte 520
  // stay.
  ASSERT_EQ(ix_add(f(), 1, "C", 1, nullptr, 0), 0);
  EXPECT_EQ(f().cursors[2].leaf, 3);
  EXPECT_EQ(f().cursors[2].position, 53 - 40);
  EXPECT_EQ(ix_next(f(), 2, nullptr, 0), 0);
  EXPECT_EQ(current_key(), "K0051");
  EXPECT_EQ(ix_prev(f(), 2, nullptr, 0), 0);
  EXPECT_EQ(ix_prev(f(), 2, nullptr, 0), 0);
  EXPECT_EQ(current_key(), "K0049");
  EXPECT_EQ(tree_fault(path_), "");
}

TEST_F(Tree, RemovalLeavesTheCursorBetweenItsNeighbours) {
  add_keys(0, 5);
  ASSERT_EQ(ix_find(f(), 1, "K0002", 2, nullptr, 0), 0);
  ASSERT_EQ(ix_delete_current(f(), 1), 0);
  EXPECT_EQ(ix_delete_current(f(), 1), -1);  // nothing at the cursor any more
  EXPECT_EQ(ix_next(f(), 1, nullptr, 0), 0);
  EXPECT_EQ(current_key(), "K0003");
  ASSERT_EQ(ix_delete(f(), 1, "K0003", 3), 0);
  EXPECT_EQ(ix_prev(f(), 1, nullptr, 0), 0);
  EXPECT_EQ(current_key(), "K0001");
  EXPECT_EQ(ix_delete(f(), 1, "K0003", 3), -1);
}

TEST_F(Tree, IndexBoundaries) {
  ASSERT_EQ(ix_add(f(), 1, "M", 1, nullptr, 0), 0);
  ASSERT_EQ(ix_add(f(), 3, "M", 1, nullptr, 0), 0);
  EXPECT_EQ(ix_first(f(), 2, nullptr, 0), -1);
  EXPECT_EQ(ix_last(f(), 2, nullptr, 0), -1);
  EXPECT_EQ(ix_find(f(), 1, "Z", 0, nullptr, 0), -1);
  EXPECT_EQ(ix_find(f(), 1, "M", 0, nullptr, 0), 1);
  EXPECT_EQ(ix_find(f(), 1, "A", 0, nullptr, 0), 2);
  EXPECT_EQ(ix_last(f(), 1, nullptr, 0), 0);
  EXPECT_EQ(ix_next(f(), 1, nullptr, 0), -1);
  EXPECT_EQ(ix_next(f(), 1, nullptr, 0), -1);
  EXPECT_EQ(ix_prev(f(), 1, nullptr, 0), 0);  // back from after the end
  EXPECT_EQ(ix_prev(f(), 1, nullptr, 0), -1);
  EXPECT_EQ(ix_prev(f(), 1, nullptr, 0), -1);
  EXPECT_EQ(ix_next(f(), 1, nullptr, 0), 0);  // back from before the start
  EXPECT_EQ(ix_find(f(), 0, "M", 0, nullptr, 0), KF_BAD_ARGUMENT);
  EXPECT_EQ(ix_find(f(), 21, "M", 0, nullptr, 0), KF_BAD_ARGUMENT);
  EXPECT_EQ(ix_add(f(), 1, std::string(100, 'x').c_str(), 2, nullptr, 0), KF_BAD_ARGUMENT);
  EXPECT_EQ(ix_add(f(), 1, std::string(99, 'x').c_str(), 2, nullptr, 0), 0);
  std::vector<std::uint8_t> big(16319);
  EXPECT_EQ(ix_add(f(), 19, "", 2, big.data(), 16319), KF_BAD_ARGUMENT);
  EXPECT_EQ(ix_add(f(), 19, "", 2, big.data(), 16318), 0);
  EXPECT_EQ(tree_fault(path_), "");
}

TEST_F(Tree, DuplicateKeysFollowInRecordOrder) {
  ASSERT_EQ(ix_add(f(), 2, "CT", 12, nullptr, 0), 0);
  ASSERT_EQ(ix_add(f(), 2, "CT", 7, nullptr, 0), 0);
  EXPECT_EQ(ix_add_unique(f(), 2, "CT", 20, nullptr, 0), -1);
  ASSERT_EQ(ix_find(f(), 2, "CT", 0, nullptr, 0), 1);
  EXPECT_EQ(current_record_number(f()), 7);
  ASSERT_EQ(ix_next(f(), 2, nullptr, 0), 0);
  EXPECT_EQ(current_record_number(f()), 12);
}

TEST_F(Tree, PayloadsReadReplaceAndStep) {
  std::vector<std::uint8_t> p300(300), p800(800), p10(10, 0xEE);
  for (int i = 0; i < 300; i++) p300[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i);
  for (int i = 0; i < 800; i++)
    p800[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(255 - i % 251);
  ASSERT_EQ(ix_add(f(), 5, "A", 1, p300.data(), 300), 0);
  const std::uint8_t three_chunks[700] = {7};
  ASSERT_EQ(ix_add(f(), 5, "B", 1, three_chunks, 700), 0);
  ASSERT_EQ(ix_add(f(), 5, "C", 1, p10.data(), 10), 0);

  std::uint8_t area[1000];
  std::memset(area, 0, sizeof area);
  ASSERT_EQ(ix_find(f(), 5, "A", 1, area, 200), 0);
  EXPECT_EQ(f().transferred, 300);
  EXPECT_EQ(std::memcmp(area, p300.data(), 200), 0);
  EXPECT_EQ(area[200], 0);  // nothing beyond the capacity

  // Stepping over a three-chunk payload goes from its first chunk to the next key's.
  ASSERT_EQ(ix_next(f(), 5, area, sizeof area), 0);
  EXPECT_EQ(f().transferred, 700);
  ASSERT_EQ(ix_next(f(), 5, area, sizeof area), 0);
  EXPECT_EQ(f().transferred, 10);
  ASSERT_EQ(ix_prev(f(), 5, area, sizeof area), 0);
  EXPECT_EQ(f().transferred, 700);

  // Replacing with more chunks leaves exactly the new chunks; then with one chunk.
  auto chunks_of = [&](const std::string& key) {
    std::vector<int> seqs;
    std::string b = disk();
    for (int blk = 0; blk < header_at(b).next_block; blk++) {
      StoredNode n = node_at(b, blk);
      if (n.level != 0) continue;
      for (const StoredEntry& e : n.entries) {
        if (e.index == 5 && e.key == key) seqs.push_back(e.sequence);
      }
    }
    return seqs;
  };
  EXPECT_EQ(chunks_of("A"), (std::vector<int>{0x00, 0x81}));
  ASSERT_EQ(ix_replace(f(), 5, "A", 1, p800.data(), 800), 0);
  EXPECT_EQ(chunks_of("A"), (std::vector<int>{0x00, 0x01, 0x02, 0x83}));
  ASSERT_EQ(ix_find(f(), 5, "A", 1, area, sizeof area), 0);
  EXPECT_EQ(f().transferred, 800);
  EXPECT_EQ(std::memcmp(area, p800.data(), 800), 0);
  ASSERT_EQ(ix_replace(f(), 5, "A", 1, p10.data(), 10), 0);
  EXPECT_EQ(chunks_of("A"), (std::vector<int>{0x80}));
  EXPECT_EQ(ix_replace(f(), 5, "A", 2, p10.data(), 10), -1);
  EXPECT_EQ(tree_fault(path_), "");
}

TEST_F(Tree, LongPayloadOfManyChunksStandsOnItsFirstChunk) {
  std::vector<std::uint8_t> data(16318);
  for (std::size_t i = 0; i < data.size(); i++) data[i] = static_cast<std::uint8_t>(i % 253);
  ASSERT_EQ(ix_add(f(), 19, "", 4, data.data(), 16318), 0);
  EXPECT_EQ(entry_view(f().current).sequence, 0);
  std::vector<std::uint8_t> back(16318);
  ASSERT_EQ(ix_find(f(), 19, "", 4, back.data(), 16318), 0);
  EXPECT_EQ(back, data);
  ASSERT_EQ(ix_add(f(), 19, "", 2, data.data(), 2000), 0);  // 9 chunks: stepped back
  EXPECT_EQ(entry_view(f().current).sequence, 0);
  EXPECT_EQ(tree_fault(path_), "");
}

}  // namespace

// Byte-exact tests of the file format and the file lifecycle: the new file, the header, key and
// chunk bytes, both checksums, opening, creating and closing, and the advisory lock.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "node_view.h"
#include "recfile/fields.h"
#include "recfile/layout.h"
#include "recfile_support.h"

namespace {

// Drives the record file engine through its public kf_ calls, and at a lower level through ix_
// calls on the state inside a handle, then checks what was stored. The tests read the file back as
// a plain byte string and decode it with header_at and node_at, so the layout is checked without
// the engine's own reader. file_bytes replays the journal into those bytes, which is why a file
// can be examined while its handle is still open. The last tests work on records and checksums
// without opening a handle. This one buffer is lent to every handle opened here.
std::uint8_t buffer[4000];

TEST(NewFile, Is4096BytesWithAnEmptyRootLeaf) {
  TempDir dir;
  KeyFile f;
  std::string path = dir.file("new.dat");
  ASSERT_EQ(kf_create(&f, path.c_str(), buffer, sizeof buffer), 0);
  ASSERT_EQ(kf_close(&f), 0);
  std::string b = file_bytes(path);
  ASSERT_EQ(b.size(), 4096u);
  const char* letters = "VALIDATE";
  // The eight letters are not adjacent: the header numbers lie between them. Root fills bytes 1-2,
  // height 10-11, next block 13-14, next record 16-19 and blocks present 21-22.
  const int at[] = {0, 3, 6, 9, 12, 15, 20, 23};
  for (int i = 0; i < 8; i++) EXPECT_EQ(b[at[i]], letters[i]);
  StoredHeader h = header_at(b);
  EXPECT_EQ(h.root, 0);
  EXPECT_EQ(h.height, 1);
  EXPECT_EQ(h.next_block, 1);
  EXPECT_EQ(h.next_record, 1);
  // 4096 bytes are four units of 1024: the header and three blocks, of which block 0 is in use.
  EXPECT_EQ(h.blocks_present, 3);
  // Block 0: level 0, no entries, 1012 free, leftmost 0, no neighbours, zero area.
  std::string leaf = b.substr(1024, 1024);
  // Six little-endian 16-bit numbers: F4 03 is 0x03F4 = 1012, the 1024 bytes of a block less these
  // 12, and FF FF is -1, meaning no neighbour.
  EXPECT_EQ(leaf.substr(0, 12), std::string("\0\0\0\0\xF4\x03\0\0\xFF\xFF\xFF\xFF", 12));
  EXPECT_EQ(leaf.substr(12), std::string(1012, '\0'));
  EXPECT_EQ(b.substr(2048), std::string(2048, '\0'));
  // The independent implementation's empty file has the same defined bytes.
  std::string fixture = file_bytes(fixture_path("recfile/empty.dat"));
  // Bytes 24 to 1023 of the header block take no part in the comparison with the fixture.
  EXPECT_EQ(b.substr(0, 24), fixture.substr(0, 24));
  EXPECT_EQ(b.substr(1024), fixture.substr(1024));

  ASSERT_EQ(kf_open(&f, path.c_str(), buffer, sizeof buffer), 0);
  const FileHeader& fh = state_of(f).header;
  EXPECT_EQ(fh.root, 0);
  EXPECT_EQ(fh.height, 1);
  EXPECT_EQ(fh.next_block, 1);
  EXPECT_EQ(fh.next_record, 1);
  EXPECT_EQ(fh.blocks_present, 3);
  EXPECT_EQ(kf_step(&f, 1, KF_STEP_FIRST), -1);
  EXPECT_EQ(kf_step(&f, 19, KF_STEP_LAST), -1);
  EXPECT_EQ(kf_close(&f), 0);
}

TEST(OpenAndCreate, ResultCodes) {
  TempDir dir;
  KeyFile f;
  std::string path = dir.file("log.dat");
  EXPECT_EQ(kf_open(&f, path.c_str(), buffer, sizeof buffer), KF_OPEN_FAILED);
  // KF_OPEN_FAILED covers both a file that is not there and one that is locked; kf_in_use tells
  // them apart.
  EXPECT_FALSE(kf_in_use(&f));
  ASSERT_EQ(kf_create(&f, path.c_str(), buffer, sizeof buffer), 0);
  ASSERT_EQ(kf_close(&f), 0);
  std::string before = file_bytes(path);
  EXPECT_EQ(kf_create(&f, path.c_str(), buffer, sizeof buffer), KF_FILE_EXISTS);
  EXPECT_EQ(file_bytes(path), before);

  std::string bad = before;
  // Byte 23 holds the last letter of the mark, so one wrong letter is enough for refusal.
  bad[23] = 'X';
  write_bytes(dir.file("bad.dat"), bad);
  EXPECT_EQ(kf_open(&f, dir.file("bad.dat").c_str(), buffer, sizeof buffer), KF_NOT_RECORD_FILE);
  write_bytes(dir.file("zero.dat"), "");
  EXPECT_EQ(kf_open(&f, dir.file("zero.dat").c_str(), buffer, sizeof buffer), KF_SHORT_READ);
  write_bytes(dir.file("short.dat"), before.substr(0, 1500));  // header but no whole root
  EXPECT_EQ(kf_open(&f, dir.file("short.dat").c_str(), buffer, sizeof buffer), KF_WRITE_ERROR);

  ASSERT_EQ(kf_open(&f, path.c_str(), buffer, sizeof buffer), 0);
  EXPECT_EQ(kf_close(&f), 0);
  EXPECT_EQ(kf_close(&f), KF_NOT_OPEN);
  EXPECT_EQ(kf_step(&f, 1, KF_STEP_FIRST), KF_NOT_OPEN);
  EXPECT_EQ(kf_find(&f, 1, "X", 'S', KF_FIND_EXACT), KF_NOT_OPEN);
  SsRow row;
  EXPECT_EQ(kf_add(&f, row.t), KF_NOT_OPEN);
  // A handle that was closed, and has since refused calls, can be opened again.
  ASSERT_EQ(kf_open(&f, path.c_str(), buffer, sizeof buffer), 0);
  EXPECT_EQ(kf_step(&f, 1, KF_STEP_FIRST), -1);
  EXPECT_EQ(kf_close(&f), 0);
}

TEST(OpenAndCreate, SecondOpenerIsRefusedWhileTheFileIsInUse) {
  TempDir dir;
  std::string path = dir.file("sweep.dat");
  KeyFile first, second;
  ASSERT_EQ(kf_create(&first, path.c_str(), buffer, sizeof buffer), 0);
  // The lock works between two handles of one process, not just between processes.
  EXPECT_EQ(kf_open(&second, path.c_str(), buffer, sizeof buffer), KF_OPEN_FAILED);
  EXPECT_TRUE(kf_in_use(&second));
  // For create, the existing path decides the result, even though the file is also locked.
  EXPECT_EQ(kf_create(&second, path.c_str(), buffer, sizeof buffer), KF_FILE_EXISTS);

  // Another program (a child process) is refused too, and gets the file once it is closed.
  auto child_open = [&] {
    pid_t pid = fork();
    if (pid == 0) {
      KeyFile other;
      int rc = kf_open(&other, path.c_str(), buffer, sizeof buffer);
      // The exit status carries the result: 0 opened, 2 in use, 1 any other failure. _exit leaves
      // without running the destructors of the objects copied from the parent, such as first and
      // dir.
      _exit(rc == 0 ? 0 : (kf_in_use(&other) ? 2 : 1));
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WEXITSTATUS(status);
  };
  EXPECT_EQ(child_open(), 2);
  ASSERT_EQ(kf_close(&first), 0);
  EXPECT_EQ(child_open(), 0);
  // The child that opened the file ended without kf_close, so this open also needs the lock to
  // have gone with that process; waitpid makes sure it has ended.
  EXPECT_EQ(kf_open(&second, path.c_str(), buffer, sizeof buffer), 0);
  EXPECT_FALSE(kf_in_use(&second));
  EXPECT_EQ(kf_close(&second), 0);
}

// Gives each test a fresh file that stays open throughout, so that index operations can be applied
// straight to the engine state and their bytes read between calls.
class IndexFile : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = dir_.file("ix.dat");
    ASSERT_EQ(kf_create(&file_, path_.c_str(), buffer, sizeof buffer), 0);
  }
  void TearDown() override { kf_close(&file_); }
  KeyFileState& f() { return state_of(file_); }
  std::string disk() { return file_bytes(path_); }
  TempDir dir_;
  std::string path_;
  KeyFile file_;
};

TEST_F(IndexFile, KeyBytesAndEntryOrder) {
  ASSERT_EQ(ix_add(f(), 1, "ABC", 5, nullptr, 0), 0);
  ASSERT_EQ(ix_add(f(), 2, "A", 3, nullptr, 0), 0);
  ASSERT_EQ(ix_add(f(), 1, "AB", 9, nullptr, 0), 0);
  ASSERT_EQ(ix_add(f(), 1, "ABC", 12, nullptr, 0), 0);
  ASSERT_EQ(ix_add(f(), 1, "ABC", 7, nullptr, 0), 0);
  std::string leaf = disk().substr(1024, 1024);
  // Each entry: length, index byte, key, zero, record (LE), sequence 0x80.
  auto entry = [](int index, const std::string& key, int record) {
    std::string e;
    // The length byte counts what follows it: key, index byte, and 6 for the zero, the four record
    // bytes and the sequence. For "ABC" that is 3 + 1 + 6 = 10, making 11 bytes in all.
    e += static_cast<char>(key.size() + 1 + 6);
    e += static_cast<char>(index);
    e += key;
    e += '\0';
    e += static_cast<char>(record);
    e += std::string(3, '\0');
    e += '\x80';
    return e;
  };
  // Checks the helper against bytes written out by hand before the expected leaf is built from it.
  EXPECT_EQ(entry(1, "ABC", 5), std::string("\x0A\x01\x41\x42\x43\x00\x05\x00\x00\x00\x80", 11));
  std::string want = entry(1, "AB", 9) + entry(1, "ABC", 5) + entry(1, "ABC", 7) +
                     entry(1, "ABC", 12) + entry(2, "A", 3);
  EXPECT_EQ(leaf.substr(12, want.size()), want);
  EXPECT_EQ(at16(leaf, 2), 5);
  // The entries take 10 + 3 * 11 + 9 = 52 bytes, leaving 960 free.
  EXPECT_EQ(at16(leaf, 4), 1012 - static_cast<int>(want.size()));
  EXPECT_EQ(leaf.substr(12 + want.size()), std::string(1012 - want.size(), '\0'));
  EXPECT_EQ(ix_add(f(), 1, "ABC", 7, nullptr, 0), -1);
  // Record 20 is new, but the unique form refuses a key that is present under any record. "ABCD"
  // passes below, since a shared beginning is not a match.
  EXPECT_EQ(ix_add_unique(f(), 1, "ABC", 20, nullptr, 0), -1);
  EXPECT_EQ(ix_add_unique(f(), 1, "ABCD", 20, nullptr, 0), 0);
}

// The order of an entry against a search key is the order of their key bytes (unsigned, a key
// before the longer keys it begins), then of the record number, then of the chunk number
// where the search names one; keys of every length around the eight-byte steps of the
// comparison, differing at each place, with bytes above 0x7F.
TEST(EntryOrder, KeyBytesThenRecordThenChunk) {
  std::vector<std::string> keys = {"", "A", "AB"};
  for (int len : {7, 8, 9, 15, 16, 17, 24, 31, 40}) {
    std::string base;
    for (int i = 0; i < len; i++) base += static_cast<char>('A' + i % 26);
    keys.push_back(base);
    for (int at : {0, len / 2, len - 1}) {
      for (unsigned char c : {0x01, 0x7F, 0x80, 0xFF}) {
        std::string k = base;
        k[static_cast<std::size_t>(at)] = static_cast<char>(c);
        keys.push_back(k);
      }
    }
  }
  auto sign = [](int v) { return (v > 0) - (v < 0); };
  int compared = 0;
  for (const std::string& a : keys) {
    for (const std::string& b : keys) {
      for (auto [ra, rb] : {std::pair{5, 5}, std::pair{5, 6}, std::pair{300, 2}}) {
        // A search chunk of 0 names no chunk, so the first pair ties on sequence; the other two
        // compare as less and greater.
        for (auto [sa, sb] : {std::pair{0x80, 0}, std::pair{0x81, 0x82}, std::pair{3, 1}}) {
          SearchKey ka, kb;
          search_key_set(&ka, 1, a.data(), static_cast<int>(a.size()), ra, 0);
          search_key_set(&kb, 1, b.data(), static_cast<int>(b.size()), rb,
                         static_cast<std::uint8_t>(sb));
          std::uint8_t entry[256];
          entry_build(entry, ka, static_cast<std::uint8_t>(sa), nullptr, 0);
          // The plain order, byte by byte.
          const std::string xa = "\x01" + a, xb = "\x01" + b;
          int want = 0;
          for (std::size_t i = 0; want == 0 && i < std::min(xa.size(), xb.size()); i++) {
            // The casts make 0x80 sort above 0x7F, whatever the sign of char.
            want = static_cast<unsigned char>(xa[i]) - static_cast<unsigned char>(xb[i]);
          }
          if (want == 0) want = static_cast<int>(xa.size()) - static_cast<int>(xb.size());
          if (want == 0) want = ra - rb;
          if (want == 0 && (sb & 0x7F) != 0) want = sa - sb;
          ASSERT_EQ(sign(entry_compare(entry, kb)), sign(want))
              << "entry key \"" << a << "\" record " << ra << " against \"" << b << "\" record "
              << rb;
          compared++;
        }
      }
    }
  }
  // 120 keys against 120, with 3 record pairs and 3 chunk pairs, make 129600 comparisons; the
  // check guards against loops that pass because they hardly ran.
  EXPECT_GT(compared, 10000);
}

// A chunk carries at most 247 bytes, and with an empty key its length byte is then 1 + 6 + 247 =
// 254. Chunks are numbered from 0 and the last has 0x80 added, so 600 bytes become 247, 247 and
// 106 with sequences 0x00, 0x01 and 0x82. Empty data still takes one chunk.
TEST_F(IndexFile, ChunksSplitAt248Bytes) {
  struct Case {
    int length;
    std::vector<int> sequences;
    std::vector<int> chunk_lengths;
  };
  const Case cases[] = {
      {0, {0x80}, {0}},
      {247, {0x80}, {247}},
      {248, {0x00, 0x81}, {247, 1}},
      {600, {0x00, 0x01, 0x82}, {247, 247, 106}},
  };
  std::int32_t record = 1;
  for (const Case& c : cases) {
    std::vector<std::uint8_t> data(static_cast<std::size_t>(c.length));
    for (int i = 0; i < c.length; i++)
      data[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i * 7 + record);
    ASSERT_EQ(ix_add(f(), 19, "", record, data.data(), c.length), 0);
    std::uint8_t back[1000];
    ASSERT_EQ(ix_find(f(), 19, "", record, back, sizeof back), 0);
    EXPECT_EQ(f().transferred, c.length);
    // An empty vector's data() may be null, which memcmp must not be given.
    if (c.length > 0) {
      EXPECT_EQ(std::memcmp(back, data.data(), data.size()), 0);
    }
    // The chunks on disk, in whatever leaves they are.
    std::string file = disk();
    std::vector<int> seqs, lens;
    StoredHeader h = header_at(file);
    // The entries of all four cases need 1151 bytes, more than the 1012 of one leaf, so every
    // block is searched. The scan goes by block number, so the expected order also needs earlier
    // chunks to lie in lower-numbered leaves.
    for (int b = 0; b < h.next_block; b++) {
      StoredNode n = node_at(file, b);
      // Interior entries carry a child block number as payload, not a chunk, and would be counted
      // wrongly.
      if (n.level != 0) continue;
      for (const StoredEntry& e : n.entries) {
        if (e.index == 19 && e.record == record) {
          seqs.push_back(e.sequence);
          lens.push_back(static_cast<int>(e.payload.size()));
          EXPECT_EQ(e.length_byte, 1 + 6 + static_cast<int>(e.payload.size()));
        }
      }
    }
    EXPECT_EQ(seqs, c.sequences) << c.length;
    EXPECT_EQ(lens, c.chunk_lengths) << c.length;
    record++;
  }
  EXPECT_EQ(tree_fault(path_), "");
}

TEST(Checksums, FixtureRecordsCarryOurSums) {
  TempDir dir;
  std::string path = copy_fixture(dir, "sweep-700.dat");
  SsRow row;
  WalkReport report;
  ASSERT_TRUE(walk_file(path, row.t, &report)) << report.fault;
  ASSERT_EQ(report.records.size(), 700u);
  for (const WalkRecord& r : report.records) {
    const std::uint8_t* b = r.body.data();
    int len = static_cast<int>(r.body.size());
    ASSERT_EQ(le16u(b), table_checksum(row.t));
    // The content sum starts after the four bytes that hold the two sums.
    ASSERT_EQ(le16u(b + 2), content_checksum(b + 4, len - 4));
    std::uint8_t packed[400];
    std::uint8_t tag = 0;
    // Unpacking fills the variables of row through the addresses in its table, and pack_record
    // below reads them from there.
    ASSERT_EQ(unpack_record(b, len, row.t, &tag, nullptr), 0);
    // Packing the unpacked variables gives back the stored bytes exactly.
    ASSERT_EQ(pack_record(packed, row.t, tag, sizeof packed), len);
    ASSERT_EQ(std::memcmp(packed, b, static_cast<std::size_t>(len)), 0);
  }
}

TEST(Checksums, SixteenBitShiftedSumsOfSignedBytes) {
  // One table entry: S S U key 1 -> ((((83<<1)+83)<<1)+85)<<1 ... with the key number last.
  char v[13] = "";
  FieldDesc one[] = {{'S', 'S', 'U', 13, 1, v}, {'E', 'E', 'N', 0, 0, nullptr}};
  // Each byte is added and the sum then doubled: 249, 583, 1167, and finally 2334. Neither the
  // length 13 nor the closing E entry adds anything.
  EXPECT_EQ(table_checksum(one), ((((83 * 2 + 83) * 2 + 85) * 2 + 1) * 2));
  const std::uint8_t minus_one[] = {0xFF};
  EXPECT_EQ(content_checksum(minus_one, 1), 0xFFFE);  // -1 shifted, not 255 shifted

  SsRow row;
  std::uint16_t base = table_checksum(row.t);
  // This letter is the 48th byte from the end of the sum, so it is doubled 48 times and nothing of
  // it stays in 16 bits.
  row.t[0].type = 'I';  // an entry before the last three leaves the 16 bits
  EXPECT_EQ(table_checksum(row.t), base);
  row.t[0].type = 'S';
  // Sixth from the end, so the change from N to U, 7, adds 7 * 64 = 448.
  row.t[10].dups = 'U';  // one of the last three changes them
  EXPECT_NE(table_checksum(row.t), base);
  row.t[10].dups = 'N';
  row.t[11].length = 40;  // lengths take no part
  EXPECT_EQ(table_checksum(row.t), base);

  std::uint8_t bytes[40];
  for (int i = 0; i < 40; i++) bytes[i] = static_cast<std::uint8_t>(i * 13);
  std::uint16_t sum = content_checksum(bytes, 40);
  bytes[40 - 16] ^= 0x55;  // before the last 15 bytes: shifted out
  EXPECT_EQ(content_checksum(bytes, 40), sum);
  // This byte is shifted 15 places, so just its lowest bit survives, as bit 15; 0x55 is odd and
  // flips it.
  bytes[40 - 15] ^= 0x55;
  EXPECT_NE(content_checksum(bytes, 40), sum);
}

}  // namespace

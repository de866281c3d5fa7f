// Rebuilding damaged record files: every body that still reads is kept under the old name,
// the damaged file stays as it was under the other name, and nothing is renamed when the new
// file cannot be written.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>

#include "node_view.h"
#include "platform/pcfile.h"
#include "recfile/cache.h"
#include "recfile/fields.h"
#include "recfile_support.h"

namespace {

// Damages a copy of a stored log, has kf_repair rebuild it, and judges the result against a walk
// of the sound copy. The first test breaks one byte at a time and compares the counts, the
// set-aside file and the records read back by call. The second makes writing fail, then occupies
// the other name, and expects both files unchanged. All opens and repairs share this one record
// buffer, so each KeyFile is closed before the next case.
std::uint8_t buffer[4000];

class Repair : public ::testing::Test {
 protected:
  void SetUp() override { pc_file_set_durable(false); }
  // Also ends a simulated full disk when a test stops early, so it cannot reach the next test.
  void TearDown() override { pc_fault_clear(); }
  std::string damaged(const std::string& bytes) {
    std::string path = dir_.file("sweep.dat");
    write_bytes(path, bytes);
    return path;
  }
  TempDir dir_;
};

TEST_F(Repair, KeepsEveryReadableBodyAndTheDamagedFile) {
  const std::string sound = file_bytes(fixture_path("recfile/sweep-700.dat"));
  WalkReport all;
  {
    std::string path = dir_.file("sound.dat");
    write_bytes(path, sound);
    SsRow row;
    ASSERT_TRUE(walk_file(path, row.t, &all)) << all.fault;
  }
  struct Case {
    const char* what;
    std::size_t at;   // byte changed
    int bodies_lost;  // at most
  };
  StoredHeader h = header_at(sound);
  // Block n starts at byte 1024 * (n + 1), after a 1024-byte header: the neighbour field of block
  // 6 is at 1024 * 7 + 8 = 7176.
  const Case cases[] = {
      {"tree height in the header", 10, 0},
      {"root's leftmost child", 1024u * (h.root + 1) + 6, 0},
      {"a leaf's right neighbour", 1024u * (6 + 1) + 8, 0},
      {"a byte inside a body leaf", 1024u * (h.next_block - 2 + 1) + 60, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string bytes = sound;
    // XOR with a nonzero value changes the byte whatever it held, so no case runs on sound data by
    // chance.
    bytes[c.at] = static_cast<char>(bytes[c.at] ^ 0x5A);
    std::string path = damaged(bytes);
    std::string bad = dir_.file("sweep.bad");
    // The previous case left its damaged file here, and kf_repair refuses a name already taken.
    std::remove(bad.c_str());
    SsRow row;
    int readable = 0, unreadable = 0;
    // Counted before the repair, while the damaged file still has this name.
    ASSERT_EQ(kf_salvage_count(path.c_str(), row.t, &readable, &unreadable), 0);
    int kept = -1, lost = -1;
    ASSERT_EQ(kf_repair(path.c_str(), bad.c_str(), row.t, buffer, sizeof buffer, &kept, &lost), 0);
    EXPECT_EQ(kept, readable);
    EXPECT_EQ(lost, unreadable);
    EXPECT_GE(kept, static_cast<int>(all.records.size()) - c.bodies_lost);
    EXPECT_EQ(raw_file_bytes(bad), bytes);  // the damaged file, untouched
    WalkReport report;
    EXPECT_TRUE(walk_file(path, row.t, &report)) << report.fault;
    EXPECT_EQ(static_cast<int>(report.records.size()), kept);
    // Every kept record reads back with its keys.
    KeyFile f;
    ASSERT_EQ(kf_open(&f, path.c_str(), buffer, sizeof buffer), 0);
    for (const WalkRecord& r : all.records) {
      SsRow got;
      std::uint8_t tag = 0;
      if (unpack_record(r.body.data(), static_cast<int>(r.body.size()), got.t, &tag, nullptr)) {
        continue;
      }
      std::string call = got.field(0);
      int rc = kf_find(&f, 1, call.c_str(), 'S', KF_FIND_EXACT);
      // Where a body may be lost, a missing call is accepted, but a record that is found must
      // still match in full.
      if (c.bodies_lost == 0) {
        ASSERT_EQ(rc, 0) << call;
      }
      if (rc == 0) {
        SsRow back;
        ASSERT_EQ(kf_read(&f, back.t), 0);
        EXPECT_EQ(back.line(), got.line());
      }
    }
    ASSERT_EQ(kf_close(&f), 0);
  }
}

TEST_F(Repair, NothingIsRenamedWhenTheNewFileCannotBeWritten) {
  std::string bytes = file_bytes(fixture_path("recfile/sweep-700.dat"));
  bytes[10] = 9;
  std::string path = damaged(bytes);
  std::string bad = dir_.file("sweep.bad");
  SsRow row;
  pc_fault_disk_full(true);
  int kept = 0, lost = 0;
  EXPECT_NE(kf_repair(path.c_str(), bad.c_str(), row.t, buffer, sizeof buffer, &kept, &lost), 0);
  // Cleared here because the second half must write "older" and be refused for the existing name
  // alone.
  pc_fault_clear();
  EXPECT_EQ(raw_file_bytes(path), bytes);
  EXPECT_NE(access(bad.c_str(), F_OK), 0);
  EXPECT_NE(access(dir_.file("sweep-new.dat").c_str(), F_OK), 0);
  // An older damaged file is never replaced.
  write_bytes(bad, "older");
  EXPECT_EQ(kf_repair(path.c_str(), bad.c_str(), row.t, buffer, sizeof buffer, &kept, &lost),
            KF_FILE_EXISTS);
  EXPECT_EQ(raw_file_bytes(bad), "older");
  EXPECT_EQ(raw_file_bytes(path), bytes);
}

// The two files a repair saves (the damaged log under its new name, then the rebuilt log) go
// through the one replace routine: either failing leaves the damaged log in place, no copy
// of it and no temporary, and a full disk is told as one.
TEST_F(Repair, AFailedSaveLeavesTheDamagedLogInPlaceAndNoCopy) {
  std::string bytes = file_bytes(fixture_path("recfile/sweep-700.dat"));
  bytes[10] = 9;
  SsRow row;
  int kept = 0, lost = 0;
  std::string path = damaged(bytes);
  std::string bad = dir_.file("sweep.bad");
  const std::int64_t before = pc_file_write_count();
  ASSERT_EQ(kf_repair(path.c_str(), bad.c_str(), row.t, buffer, sizeof buffer, &kept, &lost), 0);
  const int writes = static_cast<int>(pc_file_write_count() - before);
  ASSERT_EQ(raw_file_bytes(bad), bytes);
  struct Case {
    const char* what;
    int from_end;  // 1: the damaged log's copy, 0: the rebuilt log
    int error;
    int result;
  };
  const Case cases[] = {{"copy, ENOSPC", 1, ENOSPC, KF_DISK_FULL},
                        {"copy, EIO", 1, EIO, KF_OPEN_FAILED},
                        {"rebuilt, EDQUOT", 0, EDQUOT, KF_DISK_FULL},
                        {"rebuilt, EIO", 0, EIO, KF_OPEN_FAILED}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(unlink(bad.c_str()), 0);
    path = damaged(bytes);
    pc_fault_write_errno(writes - c.from_end, c.error);
    EXPECT_EQ(kf_repair(path.c_str(), bad.c_str(), row.t, buffer, sizeof buffer, &kept, &lost),
              c.result);
    pc_fault_clear();
    EXPECT_EQ(raw_file_bytes(path), bytes);
    EXPECT_NE(access(bad.c_str(), F_OK), 0);
    for (const char* left : {"sweep.bad.new", "sweep.dat.new", "sweep-new.dat"})
      EXPECT_NE(access(dir_.file(left).c_str(), F_OK), 0) << left;
    write_bytes(bad, "");  // for the next case's unlink
  }
}

// Two bodies that read back whole but hold one unique call (the second's key entry still names
// another call): the count before a rebuild and the rebuild agree that one is kept, one lost.
TEST_F(Repair, TheCountBeforeARebuildIsWhatTheRebuildKeeps) {
  std::string path = dir_.file("sweep.dat");
  KeyFile f;
  ASSERT_EQ(kf_create(&f, path.c_str(), buffer, sizeof buffer), 0);
  SsRow row;
  row.fill("W1AW", "CT ", 1);
  ASSERT_EQ(kf_add(&f, row.t), 0);
  row.fill("W1AX", "CT ", 2);
  ASSERT_EQ(kf_add(&f, row.t), 0);
  ASSERT_EQ(kf_close(&f), 0);
  std::string bytes = raw_file_bytes(path);
  // The second body: its record (past the entry's length, key, number and sequence bytes)
  // begins with the two checksums; its call becomes W1AW and its content checksum follows.
  const std::size_t call = bytes.rfind("W1AX");
  ASSERT_NE(call, std::string::npos);
  const std::size_t body = bytes.rfind(std::string("\x13\0", 2), call) + 7;
  bytes[call + 3] = 'W';
  const int end = static_cast<int>(bytes.find(std::string("\xFF\xFF", 2), call) + 2);
  const std::uint16_t sum =
      content_checksum(reinterpret_cast<const std::uint8_t*>(bytes.data()) + body + 4,
                       end - static_cast<int>(body) - 4);
  bytes[body + 2] = static_cast<char>(sum & 0xFF);
  bytes[body + 3] = static_cast<char>(sum >> 8);
  write_bytes(path, bytes);
  ASSERT_NE(walk_fault(path), "");
  int readable = -1, unreadable = -1;
  ASSERT_EQ(kf_salvage_count(path.c_str(), row.t, &readable, &unreadable), 0);
  int kept = -1, lost = -1;
  ASSERT_EQ(kf_repair(path.c_str(), dir_.file("sweep.bad").c_str(), row.t, buffer, sizeof buffer,
                      &kept, &lost),
            0);
  EXPECT_EQ(kept, 1);
  EXPECT_EQ(lost, 1);
  EXPECT_EQ(readable, kept);
  EXPECT_EQ(unreadable, lost);
}

}  // namespace

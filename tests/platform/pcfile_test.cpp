// The file services' flush faults: one flush failing and every flush failing until cleared, on
// each call that flushes (commit, disk reset, the replacement of a whole file).
#include "platform/pcfile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fresh_dir.h"

namespace {

class PcFileFaults : public FreshDirTest {
 protected:
  void TearDown() override {
    pc_fault_clear();
    for (int h : handles_) pc_file_close(h);
    FreshDirTest::TearDown();
  }
  // A new file holding `text`, written and not yet flushed; its handle.
  int written(const char* name, const std::string& text) {
    const int h = pc_file_create(name);
    EXPECT_GE(h, 0) << name;
    EXPECT_EQ(pc_file_write(h, text.data(), static_cast<int>(text.size())),
              static_cast<int>(text.size()));
    handles_.push_back(h);
    return h;
  }
  std::vector<int> handles_;
};

TEST_F(PcFileFaults, EveryFlushFailsUntilCleared) {
  const int a = written("a.dat", "first");
  written("b.dat", "second");
  ASSERT_EQ(pc_file_replace("note.ss", "kept", 4, 0666), 0);
  pc_fault_sync_always(true);
  const std::int64_t tried = pc_file_sync_count();
  for (int i = 0; i < 3; i++) {
    SCOPED_TRACE("round " + std::to_string(i));
    EXPECT_EQ(pc_file_commit(a), -1);
    EXPECT_EQ(pc_disk_reset(), -1);
    EXPECT_EQ(pc_file_replace("note.ss", "lost", 4, 0666), -1);
    EXPECT_EQ(dir_.read("note.ss"), "kept") << "a failed replacement changed the file";
    EXPECT_FALSE(dir_.exists("note.ss.new"));
  }
  // Each call did try to flush (two files at each disk reset): none was skipped.
  EXPECT_EQ(pc_file_sync_count() - tried, 3 * (1 + 2 + 1));
  // Writes and reads are not touched by it.
  char back[5] = {};
  EXPECT_EQ(pc_file_seek(a, 0), 0);
  EXPECT_EQ(pc_file_read(a, back, 5), 5);
  EXPECT_EQ(std::string(back, 5), "first");

  // Switched off, or cleared with every other fault, flushes work again; a file whose flush
  // failed (b.dat) is still flushed by the next disk reset.
  pc_fault_sync_always(false);
  EXPECT_EQ(pc_file_commit(a), 0);
  pc_fault_sync_always(true);
  EXPECT_EQ(pc_disk_reset(), -1);
  pc_fault_clear();
  const std::int64_t before = pc_file_sync_count();
  EXPECT_EQ(pc_disk_reset(), 0);
  EXPECT_EQ(pc_file_sync_count() - before, 1);
  EXPECT_EQ(pc_file_replace("note.ss", "saved", 5, 0666), 0);
  EXPECT_EQ(dir_.read("note.ss"), "saved");
}

TEST_F(PcFileFaults, TheNthFlushFailsOnce) {
  const int a = written("a.dat", "first");
  pc_fault_sync(2);
  EXPECT_EQ(pc_file_commit(a), 0);
  EXPECT_EQ(pc_file_commit(a), -1);
  EXPECT_EQ(pc_file_commit(a), 0);
  EXPECT_EQ(pc_file_commit(a), 0);
}

}  // namespace

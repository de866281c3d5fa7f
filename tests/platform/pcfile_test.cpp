// The file services' flush faults: one flush failing and every flush failing until cleared, on
// each call that flushes (commit, disk reset, the replacement of a whole file).
#include "platform/pcfile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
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

// The one way a file is saved, meeting each failure of the system calls: a full disk (ENOSPC,
// EDQUOT, a short write) is told apart from another failure, and the old file stays whole.
TEST_F(PcFileFaults, AReplacementThatFailsKeepsTheOldFileAndTellsAFullDisk) {
  struct Case {
    const char* what;
    void (*arm)();
    int result;
  };
  const Case cases[] = {
      {"write ENOSPC", [] { pc_fault_write_errno(1, ENOSPC); }, kReplaceFull},
      {"write EDQUOT", [] { pc_fault_write_errno(1, EDQUOT); }, kReplaceFull},
      {"short write", [] { pc_fault_write(1, true); }, kReplaceFull},
      {"write EIO", [] { pc_fault_write_errno(1, EIO); }, kReplaceFailed},
      {"flush ENOSPC", [] { pc_fault_sync_errno(1, ENOSPC); }, kReplaceFull},
      {"flush EDQUOT", [] { pc_fault_sync_errno(1, EDQUOT); }, kReplaceFull},
      {"flush EIO", [] { pc_fault_sync_errno(1, EIO); }, kReplaceFailed},
  };
  ASSERT_EQ(pc_file_replace("pelss.opt", "old", 3, 0644), 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.arm();
    EXPECT_EQ(pc_file_replace("pelss.opt", "new bytes", 9, 0644), c.result);
    EXPECT_EQ(dir_.read("pelss.opt"), "old");
    EXPECT_FALSE(dir_.exists("pelss.opt.new"));
    pc_fault_clear();
  }
  // A truncation failing with ENOSPC counts as a full disk too.
  const int h = written("grow.dat", "x");
  const std::int64_t full = pc_file_full_count();
  pc_fault_truncate_errno(1, ENOSPC);
  EXPECT_EQ(pc_file_truncate(h, 1 << 20), -1);
  EXPECT_EQ(pc_file_full_count(), full + 1);
  pc_fault_truncate_errno(1, EIO);
  EXPECT_EQ(pc_file_truncate(h, 1 << 20), -1);
  EXPECT_EQ(pc_file_full_count(), full + 1);
}

TEST_F(PcFileFaults, AReplacedFileGetsItsModeAndKeepLeavesAnExistingFile) {
  const mode_t mask = ::umask(022);
  EXPECT_EQ(pc_file_replace("net.fd", "secret", 6, 0600), 0);
  EXPECT_EQ(pc_file_replace("export.ss", "kept", 4, 0666), 0);
  struct stat st {};
  ASSERT_EQ(::stat("net.fd", &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  ASSERT_EQ(::stat("export.ss", &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0644u) << "the umask applies";
  EXPECT_EQ(pc_file_replace("export.ss", "other", 5, 0666, ReplaceExisting::kKeep), 0);
  EXPECT_EQ(dir_.read("export.ss"), "kept");
  EXPECT_EQ(pc_file_replace("fresh.dat", "made", 4, 0666, ReplaceExisting::kKeep), 0);
  EXPECT_EQ(dir_.read("fresh.dat"), "made");
  // A temporary left by a run that stopped while saving is no obstacle.
  dir_.write("export.ss.new", "half");
  EXPECT_EQ(pc_file_replace("export.ss", "whole", 5, 0666), 0);
  EXPECT_EQ(dir_.read("export.ss"), "whole");
  EXPECT_FALSE(dir_.exists("export.ss.new"));
  ::umask(mask);
}

// Links planted under the names of files written: every routine that would create, replace,
// truncate or remove leaves them as they are, and each name is told once.
TEST_F(PcFileFaults, NoRoutineWritesThroughOrRemovesALink) {
  TempDir outside;
  outside.write("target", "outside");
  auto plant = [&](const char* name) {
    ASSERT_EQ(::symlink(outside.file("target").c_str(), name), 0) << name;
  };
  auto dangling = [&](const char* name) {
    ASSERT_EQ(::symlink(outside.file("none").c_str(), name), 0) << name;
  };
  plant("log.dat");
  plant("log.jnl");
  dangling("new.jnl");
  plant("opt.dat");
  plant("note.ss.new");
  plant("print.dat");
  EXPECT_EQ(pc_file_open("log.dat"), -1);
  EXPECT_FALSE(pc_file_in_use());
  EXPECT_FALSE(pc_file_can_open("log.dat"));
  EXPECT_EQ(pc_file_remove("log.jnl"), -1);
  EXPECT_EQ(pc_file_create("new.jnl"), -1);
  EXPECT_FALSE(outside.exists("none")) << "the dangling link's target was created";
  EXPECT_EQ(pc_file_replace("opt.dat", "x", 1, 0644), kReplaceLink);
  EXPECT_EQ(pc_file_replace("note.ss", "x", 1, 0666), kReplaceLink);
  EXPECT_FALSE(dir_.exists("note.ss"));
  EXPECT_EQ(pc_file_open_truncated("print.dat", 0666), -1);
  EXPECT_EQ(pc_file_replace("opt.dat", "x", 1, 0644), kReplaceLink);  // told once only
  EXPECT_EQ(outside.read("target"), "outside");
  std::vector<std::string> told;
  char name[64];
  while (pc_file_take_link(name, sizeof name)) told.emplace_back(name);
  EXPECT_EQ(told, (std::vector<std::string>{"log.dat", "log.jnl", "new.jnl", "note.ss.new",
                                            "opt.dat", "print.dat"}));
  for (const char* n : {"log.dat", "log.jnl", "new.jnl", "opt.dat", "note.ss.new", "print.dat"})
    EXPECT_TRUE(pc_file_is_link(n)) << n;
  // A plain file under the same kind of name is opened as ever.
  dir_.write("plain.dat", "p");
  const int h = pc_file_open("plain.dat");
  EXPECT_GE(h, 0);
  if (h >= 0) handles_.push_back(h);
}

}  // namespace

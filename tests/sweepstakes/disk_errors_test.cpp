// A full disk and a failing disk at F3: a box names the log and says the contact was NOT
// saved, the form keeps the contact for another try, and the log stays sound.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>

#include "log/log_files.h"
#include "platform/pcfile.h"
#include "ss_support.h"
#include "sweepstakes/qso_record.h"

namespace {

struct DiskCase {
  const char* what;
  bool full;  // a full disk; else every write fails
  const char* words;
};

TEST(DiskErrors, AddOnAFailingDiskSaysSoAndKeepsTheForm) {
  // (A disk failing every write from the start stops the program at start-up; the engine's
  // tests cover write errors during an add.)
  const DiskCase cases[] = {{"full disk", true, "Disk full: sweep.dat (error -8)."}};
  for (const DiskCase& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    prepare_contest(dir);
    Keys first;
    first.text("y").contact("W1AW", "1", "A", "99", "CT");
    run_ss(dir, first);
    ASSERT_EQ(dump_log(dir).size(), 1u);
    prepare_contest(dir);
    Keys keys;
    keys.text("y").contact("K1ABC", "2", "B", "98", "EMA", "", "", "", "");
    ScenarioResult r = run_ss(dir, keys, [&](HeadlessConsole&) {
      if (c.full) {
        pc_fault_disk_full(true);
      } else {
        pc_fault_write_always(true);
      }
    });
    EXPECT_TRUE(screen_has(r, c.words)) << r.screen_text();
    EXPECT_TRUE(screen_has(r, "The contact was NOT saved.")) << r.screen_text();
    EXPECT_FALSE(screen_has(r, "QSO Added."));
    EXPECT_TRUE(screen_has(r, "K1ABC")) << "the form keeps the contact";
    ASSERT_EQ(dump_log(dir).size(), 1u);
    // With room again, F3 stores it.
    prepare_contest(dir);
    Keys again;
    again.text("y").contact("K1ABC", "2", "B", "98", "EMA");
    run_ss(dir, again);
    EXPECT_EQ(dump_log(dir).size(), 2u);
  }
}

}  // namespace

namespace {

std::string slurp_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A log of 700 contacts whose header's tree height was changed on the disk: the start-up finds
// it damaged, the operator rebuilds it, every contact is kept and the damaged file stays.
TEST(DamagedLog, ADamagedHeaderIsRebuiltNotOfferedAsANewContest) {
  TempDir dir;
  prepare_contest(dir);
  std::string bytes = slurp_file(fixture_path("recfile/sweep-700.dat"));
  bytes[10] = static_cast<char>(bytes[10] + 3);
  dir.write("sweep.dat", bytes);
  const std::size_t before = 700;
  Keys keys;
  keys.text("y");  // rebuild; the script ends at the box with the count
  ScenarioResult r = run_ss(dir, keys);
  EXPECT_TRUE(r.was_presented(" Rebuilding sweep.dat...")) << "on the terminal while it works";
  EXPECT_TRUE(screen_has(r, "sweep.dat was rebuilt: 700 contacts kept, 0 lost."))
      << r.screen_text();
  EXPECT_EQ(dir.read("sweep.bad"), bytes);
  EXPECT_EQ(dump_log(dir).size(), before);
  EXPECT_FALSE(screen_has(r, "Start New Contest."));

  // Refused: the program ends and leaves the damaged file as it is.
  TempDir other;
  prepare_contest(other);
  other.write("sweep.dat", bytes);
  Keys no;
  no.text("n");
  r = run_ss(other, no);
  EXPECT_EQ(r.exit_code, 255);
  EXPECT_NE(r.out.find("sweep.dat is damaged and was left as it is."), std::string::npos) << r.out;
  EXPECT_EQ(other.read("sweep.dat"), bytes);
}

}  // namespace

namespace {

// Three contacts whose entry-number index says the next number is 4, while the first of them
// went out with number 200 (as when an index entry was damaged): after a run that did not close
// the log, the next number is 201, never one already sent.
TEST(DamagedLog, TheNextNumberFollowsTheHighestNumberSent) {
  TempDir dir;
  prepare_contest(dir);
  {
    KeyFile f;
    ASSERT_EQ(kf_create(&f, dir.file("sweep.dat").c_str(), record_buffer, kRecordBufferBytes), 0);
    const char* calls[] = {"W1AW        ", "K1ABC       ", "N1XYZ       "};
    const char* sent[] = {"200 ", "2   ", "3   "};
    next_serial = 1;
    for (int i = 0; i < 3; i++) {
      std::memset(&qso, 0, sizeof qso);
      std::strcpy(qso.call, calls[i]);
      std::strcpy(qso.section, "CT ");
      std::strcpy(qso.number_received, "1   ");
      std::strcpy(qso.precedence, "A");
      std::strcpy(qso.check, "99");
      std::strcpy(qso.points, "1");
      std::strcpy(qso.number_sent, sent[i]);
      stamp_sequence();
      ASSERT_EQ(kf_add(&f, qso_table), 0);
    }
    ASSERT_EQ(kf_close(&f), 0);
    reset_program_state();
  }
  Keys keys;
  keys.text("y");
  ScenarioResult clean = run_ss(dir, keys);  // closed cleanly: the index is believed
  dir.write("sweep.jnl", "");                // a run that stopped with the log open
  prepare_contest(dir);
  ScenarioResult r = run_ss(dir, keys);
  EXPECT_TRUE(screen_has(r, "Numb:      /       201")) << r.screen_text();
  EXPECT_FALSE(screen_has(clean, "201"));
}

}  // namespace

namespace {

// The notepad saved at quit on a full disk: the box says so in words and the old file stays.
TEST(DiskErrors, TheNotepadOnAFullDiskIsReportedInWordsAndTheOldOneKept) {
  TempDir dir;
  prepare_contest(dir);
  const std::string old = "old notes" + std::string(35, ' ');
  dir.write("note.ss", old);
  const Keys keys = Keys().text("y").key("F10").text("lost?").key("F10").quit();
  ScenarioResult r = run_ss(dir, keys, [](HeadlessConsole& con) {
    fault_at_key(con, DiskFault::kFullAlways, "y", 2);  // the quit's answer
  });
  EXPECT_TRUE(screen_has(r, "Disk full: note.ss")) << r.screen_text();
  EXPECT_TRUE(screen_has(r, "The notepad was NOT saved.")) << r.screen_text();
  EXPECT_EQ(dir.read("note.ss"), old);
  EXPECT_FALSE(dir.exists("note.ss.new"));
}

}  // namespace

namespace {

// A small tmpfs mounted over a test directory for the length of a test (root only).
class SmallTmpfs {
 public:
  explicit SmallTmpfs(const TempDir& dir) : path_(dir.path()) {
    if (::mount("tmpfs", path_.c_str(), "tmpfs", 0, "size=1m,mode=0700") == 0) {
      mounted_ = true;
    } else {
      why_ = std::strerror(errno);
    }
  }
  ~SmallTmpfs() {
    if (mounted_) ::umount2(path_.c_str(), MNT_DETACH);
  }
  bool mounted() const { return mounted_; }
  const std::string& why() const { return why_; }

 private:
  std::string path_;
  bool mounted_ = false;
  std::string why_;
};

// Fills the file system of the current directory with the file "filler" until a write fails.
void fill_the_disk() {
  const int fd = ::open("filler", O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return;
  static const char block[4096] = {};
  while (::write(fd, block, sizeof block) > 0) {
  }
  while (::write(fd, block, 1) > 0) {
  }
  ::close(fd);
}

// A real full disk, not a fault of the file services: the kernel's ENOSPC reaches the operator
// as "Disk full" (-8) wherever the add meets it, and the contact is stored once there is room.
TEST(DiskErrors, ARealFullTmpfsIsToldAsAFullDisk) {
  TempDir dir;
  SmallTmpfs disk(dir);
  if (!disk.mounted()) GTEST_SKIP() << "no tmpfs can be mounted here (" << disk.why() << ")";
  prepare_contest(dir);
  ASSERT_EQ(run_ss(dir, Keys().text("y").contact("W1AW", "1").quit()).exit_code, 0);
  ASSERT_EQ(dump_log(dir).size(), 1u);
  prepare_contest(dir);
  // The disk is full before the program starts: the journal gets none of its room, and the
  // first add meets the kernel's ENOSPC. The script ends at the box.
  const Keys keys = Keys().text("y").contact("K1ABC", "2", "B", "98", "EMA", "", "", "", "");
  const ScenarioResult r = run_ss_with(dir, keys, {}, fill_the_disk);
  EXPECT_TRUE(screen_has(r, "Disk full: sweep.dat (error -8).")) << r.screen_text();
  EXPECT_TRUE(screen_has(r, "The contact was NOT saved.")) << r.screen_text();
  ASSERT_EQ(dump_log(dir).size(), 1u);

  // With room again, F3 stores the contact.
  ASSERT_EQ(::unlink(dir.file("filler").c_str()), 0);
  prepare_contest(dir);
  run_ss(dir, Keys().text("y").contact("K1ABC", "2").quit());
  EXPECT_EQ(dump_log(dir).size(), 2u);
}

// A read of the log failing once at start-up, whichever read it is (failing or coming back
// short): the log of 54 contacts is never taken for a new contest, the next number follows its
// last contact and the log is left as it is. A disk whose every read fails ends the run with a
// sentence naming the log, which is left as it is.
TEST(StartupReads, AReadFailingOnceNeverMakesAFullLogLookNew) {
  TempDir base;
  const std::string log = write_ss_log(base, 54);
  for (bool short_read : {false, true}) {
    for (int nth = 1; nth <= 14; nth++) {
      SCOPED_TRACE((short_read ? "short read " : "failed read ") + std::to_string(nth));
      TempDir dir;
      prepare_contest(dir);
      dir.write("sweep.dat", log);
      const auto fault = [nth, short_read](HeadlessConsole&) { pc_fault_read(nth, short_read); };
      ScenarioResult asked = run_ss(dir, Keys(), fault);  // the script ends at the question
      EXPECT_TRUE(screen_has(asked, "Continue Contest."))
          << asked.out << asked.err << asked.exit_code;
      EXPECT_FALSE(screen_has(asked, "Start New Contest."));
      ScenarioResult r = run_ss(dir, Keys().text("y"), fault);
      EXPECT_TRUE(screen_has(r, "Numb:      /       55")) << r.screen_text();
      EXPECT_EQ(dir.read("sweep.dat"), log);
    }
  }
  TempDir dir;
  prepare_contest(dir);
  dir.write("sweep.dat", log);
  ScenarioResult r =
      run_ss(dir, Keys().text("y"), [](HeadlessConsole&) { pc_fault_read_always(true); });
  EXPECT_EQ(r.exit_code, 255);
  EXPECT_NE(r.out.find("Read error on sweep.dat"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("ERROR SWEEP.DAT"), std::string::npos) << r.out;
  EXPECT_EQ(dir.read("sweep.dat"), log);
}

// A log over 1 MiB (not checked in full at a start after a clean close) with one damaged
// block: a start whose recount meets the damage shows the damage box (and the rebuilt log is
// counted); any other start shows the score of every contact. Never a silent wrong score.
TEST(StartupReads, ALargeLogWithADamagedBlockNeverShowsASilentWrongScore) {
  constexpr int kContacts = 4000;
  TempDir base;
  const std::string log = write_ss_log(base, kContacts);
  ASSERT_GT(log.size(), 1024u * 1024);
  const std::string score = std::to_string(8 * 2 * kContacts);  // 8 sections, 2 points each
  // Eight bytes inside blocks spread over the file; and in three contacts' bodies the number
  // sent (a byte their checksum covers: it weighs only a body's last 16 bytes).
  std::vector<std::pair<std::size_t, int>> damaged;  // (first byte, bytes)
  for (int part = 1; part <= 9; part++)
    damaged.emplace_back(log.size() / 1024 * part / 10 * 1024 + 40, 8);
  std::vector<std::size_t> bodies;
  for (std::size_t at = log.find("21:03:30"); at != std::string::npos;
       at = log.find("21:03:30", at + 1))
    bodies.push_back(log.find("\xFF\xFF", at) - 3);
  for (int part : {2, 5, 9}) damaged.emplace_back(bodies[bodies.size() * part / 10], 1);
  int boxes = 0;
  for (const auto& [from, count] : damaged) {
    SCOPED_TRACE("bytes from " + std::to_string(from));
    std::string bytes = log;
    for (std::size_t at = from; at < from + static_cast<std::size_t>(count); at++)
      bytes[at] ^= 0x5A;
    TempDir dir;
    prepare_contest(dir);
    dir.write("sweep.dat", bytes);
    dir.write("pelss.opt", options_bytes(5, 0.0, 0.0));  // the stored score is 0
    // y: rebuild when the box asks, Enter closes the count; y: continue the contest.
    ScenarioResult r = run_ss(dir, Keys().text("y").key("Enter").text("y"));
    // The score of every contact the log holds: all of them, or those the rebuild kept.
    std::string expected = score;
    if (dir.exists("sweep.bad")) {
      boxes++;
      expected = std::to_string(8 * 2 * dump_log(dir).size());
    }
    EXPECT_EQ(r.row_text(kScoreRow).substr(14, expected.size()), expected) << r.screen_text();
  }
  EXPECT_GT(boxes, 0) << "some damaged block is met by the recount";
  std::printf("large log: %d of %zu damaged blocks showed the damage box\n", boxes, damaged.size());
}

}  // namespace

namespace {

// Logs whose entry-order index (the one the start-up reads the last contact through) was
// damaged while the call index is sound: the box offers the rebuild; after n the log is never
// offered as a new contest (its numbers would be sent again): the run ends with a sentence and
// the log is left as it is.
TEST(DamagedLog, AfterNoADamagedEntryOrderIndexIsNeverTakenForANewContest) {
  for (int contacts : {6, 22, 348}) {
    SCOPED_TRACE(std::to_string(contacts) + " contacts");
    TempDir base;
    std::string bytes = write_ss_log(base, contacts);
    // Every entry of index 3 (its index byte, then 25 binary digits) becomes one of index 5,
    // which no field uses: the order of the entries stays, the entry-order index is empty.
    int moved = 0;
    for (std::size_t at = bytes.find('\x03'); at != std::string::npos;
         at = bytes.find('\x03', at + 1)) {
      if (at + 26 < bytes.size() && bytes[at + 26] == '\0' &&
          bytes.find_first_not_of("01", at + 1) == at + 26) {
        bytes[at] = '\x05';
        moved++;
      }
    }
    ASSERT_GE(moved, contacts);
    TempDir dir;
    prepare_contest(dir);
    dir.write("sweep.dat", bytes);
    ScenarioResult asked = run_ss(dir, Keys());
    EXPECT_TRUE(screen_has(asked, std::to_string(contacts) + " contacts can be read, 0 cannot."))
        << asked.screen_text();
    ScenarioResult r = run_ss(dir, Keys().text("n").text("y"));
    EXPECT_FALSE(screen_has(r, "Start New Contest."));
    EXPECT_EQ(r.exit_code, 255);
    EXPECT_NE(r.out.find("sweep.dat is damaged and was left as it is."), std::string::npos)
        << r.out;
    EXPECT_EQ(dir.read("sweep.dat"), bytes);
  }
}

}  // namespace

namespace {

// Reads failing while the sections are recounted as the contest is continued: a box names the
// log and says the score could not be counted, rather than showing a lower score as right.
TEST(StartupReads, SectionsRecountedOnAFailingDiskSayTheScoreCouldNotBeCounted) {
  TempDir dir;
  prepare_contest(dir);
  write_ss_log(dir, 300);
  ScenarioResult r = run_ss(dir, Keys().text("y"), [](HeadlessConsole& con) {
    fault_at_key(con, DiskFault::kReadAlways, "y", 1);
  });
  EXPECT_TRUE(screen_has(r, "The score could not be counted.")) << r.screen_text();
  EXPECT_TRUE(screen_has(r, "sweep.dat")) << r.screen_text();
}

}  // namespace

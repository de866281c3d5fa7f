// Whole runs of the contest lifecycle: the ON/OFF marks of start, stop and continue, the
// operating time, quitting while the contest runs, a termination request, and " New Contest "
// with and without an old archive, while running, and when the archive cannot be made.
#include "log/lifecycle.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <ctime>
#include <filesystem>

#include "log/qso_entry.h"
#include "screen/video.h"
#include "shell/message.h"
#include "shell/options.h"
#include "ss_support.h"
#include "sweepstakes/contest.h"
#include "sweepstakes/qso_record.h"
#include "sweepstakes/ss_log.h"

namespace {

// The tone the tests count with beeps_of; zero beeps of it is taken to mean that no error message
// came up.
constexpr int kLow = 150;

// The marks in order of entry, so element 0 belongs to the first contact logged. They come as
// stored, padding included: "ON " has a trailing space and must be compared that way.
std::vector<std::string> marks(const TempDir& dir, const std::string& name = "sweep.dat") {
  std::vector<std::string> out;
  for (const LogRow& row : entry_order(dump_log(dir, name))) out.push_back(row.on_off());
  return out;
}

// F2 toggles: these same two keys continue a contest that is stopped, so append them only where
// the script has it running.
Keys stop_keys() {
  return Keys().key("F2").text("y");
}

// From QSO entry to " New Contest " and its first question answered yes.
Keys new_contest_keys() {
  // What the caller's next y or n answers depends on the directory. Without a sweep.old it is the
  // question whether to start the new contest; with one, whether to erase the old archive comes
  // first.
  return Keys().key("Esc").text("L").text("N").text("y");
}

// With a single contact the first and the last of the period are the same row, so the stop's OFF
// takes the place of the ON that a running contest leaves there.
TEST(OnOffMarks, StartOneContactStopGivesOff) {
  TempDir dir;
  prepare_contest(dir);
  Keys keys;
  keys.text("y").contact("W1AW").append(stop_keys());
  run_ss(dir, keys);
  EXPECT_EQ(marks(dir), std::vector<std::string>({"OFF"}));
}

// The second period holds only N1XYZ, which is both its first and last contact and so ends as OFF.
// K1ABC must keep the OFF of the first stop when the contest continues.
TEST(OnOffMarks, TwoContactsStopContinueOneStopGivesOnOffOff) {
  TempDir dir;
  prepare_contest(dir);
  Keys keys;
  keys.text("y").contact("W1AW").contact("K1ABC").append(stop_keys());
  keys.key("F2").text("y").contact("N1XYZ").append(stop_keys());
  ScenarioResult r = run_ss(dir, keys);
  EXPECT_EQ(marks(dir), std::vector<std::string>({"ON ", "OFF", "OFF"}));
  EXPECT_EQ(beeps_of(r, kLow), 0) << "no error message";
}

// The script ends without a stop or a quit, so the mark that opened the second period is still ON
// when the log is read.
TEST(OnOffMarks, AContactWhileStoppedHasNoMarkAndTheNextPeriodOpensWithOn) {
  TempDir dir;
  prepare_contest(dir);
  Keys keys;
  keys.text("y").contact("W1AW").append(stop_keys());
  keys.contact("K1ABC");  // stopped: stored after the warning
  keys.key("F2").text("y").contact("N1XYZ");
  run_ss(dir, keys);
  const auto m = marks(dir);
  ASSERT_EQ(m.size(), 3u);
  EXPECT_EQ(m[0], "OFF");
  // An unmarked row may read as empty or as three blanks; both count as no mark.
  EXPECT_TRUE(m[1] == "" || m[1] == "   ") << "'" << m[1] << "'";
  EXPECT_EQ(m[2], "ON ");
}

// No contact exists to carry an OFF mark here, yet the time must still be added. The quit follows
// a stop, so it must add nothing to the two seconds.
TEST(OperatingTime, StopRightAfterStartAddsTheTimeWithoutAMessage) {
  TempDir dir;
  prepare_contest(dir);
  Keys keys;
  keys.text("y").append(stop_keys()).quit();
  ScenarioResult r = run_ss(dir, keys, [](HeadlessConsole& con) { con.set_key_step_ms(1000); });
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(beeps_of(r, kLow), 0) << "an empty log gives no \"ERROR: Writing 'OFF'\"";
  EXPECT_DOUBLE_EQ(options_op_seconds(dir.read("pelss.opt")), 2.0) << "F2 and y, a second each";
  EXPECT_TRUE(dump_log(dir).empty());
}

TEST(OperatingTime, IsShownAndKeptAcrossARestart) {
  TempDir dir;
  prepare_contest(dir);
  Keys keys;
  keys.text("y").contact("W1AW").quit();
  // A minute per key makes the total large enough to see: the screen shows hours to two decimals,
  // so one minute reads 0.02 while a few seconds would read 0.00.
  run_ss(dir, keys, [](HeadlessConsole& con) { con.set_key_step_ms(60000); });
  const double first = options_op_seconds(dir.read("pelss.opt"));
  EXPECT_GT(first, 0.0);
  // Called again before each further start in the same directory; the log and options of the
  // earlier run have to survive it, as the checks after the restart depend on them.
  prepare_contest(dir);
  Keys again;
  again.text("y");
  ScenarioResult r = run_ss(dir, again);
  char shown[40];
  std::snprintf(shown, sizeof shown, "Total Time:  %.2f hrs", first / 3600.0);
  EXPECT_NE(r.row_text(22).find(shown), std::string::npos) << r.row_text(22);
}

TEST(Crash, AfterARunEndedWithoutTheQuitStepsTheRestartMatchesTheLog) {
  TempDir dir;
  prepare_contest(dir);
  dir.write("pelss.opt", options_bytes(1, 0.0, 0.0));
  // A fixed start time gives the operating time below an upper bound that does not depend on the
  // real clock.
  const std::int64_t run_start = nov1994(5, 21, 0, 0);
  Keys keys;
  keys.text("y")
      .contact("W1AW", "1", "A", "99", "CT")
      .contact("K1ABC", "2", "B", "98", "EMA")
      .contact("N1XYZ", "3", "Q", "97", "EMA", "0");
  // The keys run out: the process ends with none of the quit steps, as under kill -9.
  ScenarioResult r = run_ss(dir, keys, [&](HeadlessConsole& con) {
    con.set_host_time(run_start);
    // Ten seconds per key sets the contacts' time stamps apart, so the differences taken below are
    // not zero.
    con.set_key_step_ms(10000);
  });
  // Both checks show that the run ended by running out of keys: an orderly quit would have given
  // exit code 0.
  EXPECT_TRUE(r.script_ended);
  EXPECT_EQ(r.exit_code, -1);
  const auto rows = entry_order(dump_log(dir));
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[2].on_off(), "   ") << "no stop ran";

  // The options file follows the log: two counting contacts, and the operating time from the
  // start to the last counting contact (K1ABC), which lies after W1AW and after the run began.
  std::string options = dir.read("pelss.opt");
  ASSERT_EQ(options.size(), 25u);
  // Two points each for W1AW and K1ABC; N1XYZ was entered with 0 and adds none.
  EXPECT_DOUBLE_EQ(options_points(options), 4.0);
  const double time = options_op_seconds(options);
  const std::int64_t first = log_stamp_seconds(rows[0].fields[9]);
  const std::int64_t last_counting = log_stamp_seconds(rows[1].fields[9]);
  // Operating time begins at the answer y, somewhere between run_start and the first stamp, so it
  // is bounded on both sides. If W1AW were stamped 200 s and K1ABC 400 s after run_start, anything
  // from 200 to 400 s would pass.
  EXPECT_GE(time, static_cast<double>(last_counting - first));
  EXPECT_LE(time, static_cast<double>(last_counting - run_start));

  // Continued: two sections, 2 x 4 points, and the time on disk.
  char shown[40];
  std::snprintf(shown, sizeof shown, "Total Time:  %.2f hrs", time / 3600.0);
  prepare_contest(dir);
  ScenarioResult next = run_ss(dir, Keys().text("y"));
  // The blanks after the 8 are compared too, so a digit left over from a longer figure would fail.
  EXPECT_EQ(next.row_text(kScoreRow).substr(14, 7), "8      ") << next.screen_text();
  EXPECT_EQ(next.row_text(kSectionsRow).substr(14, 4), "2   ");
  EXPECT_NE(next.row_text(22).find(shown), std::string::npos) << next.row_text(22);

  // A stored figure behind the log (a file from before the last contacts) gives way to the
  // log's count at start-up.
  dir.write("pelss.opt", options_bytes(1, time, 2.0));
  prepare_contest(dir);
  next = run_ss(dir, Keys().text("y"));
  // Had the stored 2.0 points been believed, the score would read 2 sections x 2 = 4; 8 shows that
  // the 4 points were counted from the log.
  EXPECT_EQ(next.row_text(kScoreRow).substr(14, 7), "8      ") << next.screen_text();
}

TEST(Options, EachWriteReplacesTheFileWholeAndLeavesNoTemporaryFile) {
  TempDir dir;
  prepare_contest(dir);
  Keys keys;
  keys.text("y").contact("W1AW").append(stop_keys()).quit();
  // A temporary file left by an earlier crash is written over and renamed away.
  dir.write("pelss.opt.new", "left over");
  ScenarioResult r = run_ss(dir, keys);
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_FALSE(dir.exists("pelss.opt.new"));
  // The planted text is 9 bytes long, so a rename without a fresh write would show up here as the
  // wrong size.
  EXPECT_EQ(dir.read("pelss.opt").size(), 25u);
  EXPECT_DOUBLE_EQ(options_points(dir.read("pelss.opt")), 2.0);
}

TEST(QuitRunning, WhileRunningMarksOffAndTheNextStartAsksToContinue) {
  TempDir dir;
  prepare_contest(dir);
  Keys keys;
  keys.text("y").contact("W1AW").contact("K1ABC").quit();
  ScenarioResult r = run_ss(dir, keys);
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(marks(dir), std::vector<std::string>({"ON ", "OFF"}));
  prepare_contest(dir);
  // An empty script runs out at the first question, which leaves that question on the screen for
  // the checks.
  ScenarioResult next = run_ss(dir, Keys());
  EXPECT_TRUE(screen_has(next, "  Continue Contest.")) << next.screen_text();
  EXPECT_FALSE(screen_has(next, "Start New Contest."));
}

TEST(Terminate, ARequestAtTheKeyWaitRunsTheQuitStepsWithoutTheQuestion) {
  struct Case {
    const char* what;
    const char* answer;
    const char* mark;
  };
  // Answering n leaves the contest stopped while both contacts are stored, so termination has no
  // period to close and must not write an OFF.
  const Case cases[] = {{"running", "y", "OFF"}, {"stopped", "n", ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    prepare_contest(dir);
    Keys keys;
    keys.text(c.answer).contact("W1AW").contact("K1ABC");
    ScenarioResult r = run_ss(dir, keys, [](HeadlessConsole& con) {
      con.set_key_step_ms(1000);
      // The signal arrives while the program waits for the next key.
      con.on_script_end([] {
        // The request is noted first and the handler then called directly, with no real signal
        // sent. The handler is expected not to return: if it does, or if none is set, exit code 91
        // fails the check for 0.
        pc_request_terminate(SIGTERM);
        if (terminate_handler) terminate_handler();
        _exit(91);
      });
    });
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_FALSE(screen_has(r, "Quit Pellow-SS")) << "no question";
    const auto m = marks(dir);
    ASSERT_EQ(m.size(), 2u);
    EXPECT_TRUE(m[1] == c.mark || (std::string(c.mark).empty() && m[1] == "   ")) << m[1];
    const std::string options = dir.read("pelss.opt");
    ASSERT_EQ(options.size(), 25u) << "options written";
    // Only the running case must have gained time; for the stopped one it is enough that the
    // options file was written whole.
    if (std::string(c.answer) == "y") {
      EXPECT_GT(options_op_seconds(options), 0.0);
    }
    EXPECT_FALSE(dir.exists("temp.$$$"));
  }
}

// A signal handler as the terminal's: it only notes the request.
void note_request(int signo) {
  // Quit steps write files, which is no work for a signal handler, so they are left to the
  // program's next wait for a key.
  pc_request_terminate(signo);
}

TEST(Terminate, AHangUpOrTerminationSignalWhileRunningEndsTheRunCleanly) {
  struct Case {
    const char* what;
    int signo;
  };
  const Case cases[] = {{"SIGHUP", SIGHUP}, {"SIGTERM", SIGTERM}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    prepare_contest(dir);
    Keys keys;
    keys.text("y").contact("W1AW").contact("K1ABC");
    const int signo = c.signo;
    ScenarioResult r = run_ss_with(
        dir, keys,
        [signo](HeadlessConsole& con) {
          con.set_key_step_ms(1000);
          con.on_script_end([signo] {
            // raise() returns once the handler has run, so the state can be checked at once. Exit
            // code 92 means the request was not noted or temp.$$$ was already gone; 91 means
            // get_key() came back instead of ending the program. Without the installed handler the
            // signal's default action would kill the run.
            std::raise(signo);
            // The handler has only noted it: nothing of the quit steps has run yet.
            if (!pc_terminate_requested() || ::access("temp.$$$", F_OK) != 0) _exit(92);
            get_key();  // the program waits for its next key
            _exit(91);
          });
        },
        [signo] { std::signal(signo, note_request); });
    EXPECT_EQ(r.exit_code, 0) << "status " << r.status << "\n" << r.err;
    EXPECT_FALSE(screen_has(r, "Quit Pellow-SS")) << "no question";
    EXPECT_FALSE(dir.exists("temp.$$$"));
    const auto m = marks(dir);
    EXPECT_EQ(m, std::vector<std::string>({"ON ", "OFF"}));
    const std::string options = dir.read("pelss.opt");
    ASSERT_EQ(options.size(), 25u) << "options written";
    EXPECT_DOUBLE_EQ(options_points(options), 4.0);
    EXPECT_GT(options_op_seconds(options), 0.0);
  }
}

TEST(NewContest, ArchivesTheLogAndTheOptionsAndStartsAgainFromOne) {
  TempDir dir;
  prepare_contest(dir);
  Keys keys;
  keys.text("y").contact("W1AW").contact("K1ABC").append(stop_keys());
  // There is no old archive yet, so this y starts the new contest; Esc then goes back to QSO entry
  // for the next contact.
  keys.append(new_contest_keys()).text("y").key("Esc");
  keys.contact("N1XYZ", "5", "A", "99", "NH").quit();
  ScenarioResult r = run_ss(dir, keys, [](HeadlessConsole& con) { con.set_key_step_ms(1000); });
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(marks(dir, "sweep.old"), std::vector<std::string>({"ON ", "OFF"}));
  const std::string archived = dir.read("optss.old");
  ASSERT_EQ(archived.size(), 25u);
  EXPECT_DOUBLE_EQ(options_points(archived), 4.0) << "the old contest's points";
  const auto rows = dump_log(dir);
  ASSERT_EQ(rows.size(), 1u);
  // Numbering starts over: carried on from the archived log, this contact would have been sent as
  // 3.
  EXPECT_EQ(rows[0].number_sent(), "1   ");
  EXPECT_EQ(rows[0].on_off(), "OFF") << "quit while the new contest runs";
  EXPECT_DOUBLE_EQ(options_points(dir.read("pelss.opt")), 2.0) << "the new contest's points";
}

TEST(NewContest, AnsweringNoToErasingTheOldArchiveChangesNothing) {
  TempDir dir;
  prepare_contest(dir);
  Keys first;
  // This run finds no sweep.old, so its n declines to start a new contest, after W1AW has already
  // been archived. In the second run the same n refuses to erase that archive.
  first.text("y").contact("W1AW").append(new_contest_keys()).text("n").key("Esc").quit();
  run_ss(dir, first);
  const std::string old_archive = dir.read("sweep.old");
  const std::string old_options = dir.read("optss.old");
  // Guards the comparisons below, which would also hold between two empty reads.
  ASSERT_FALSE(old_archive.empty());

  prepare_contest(dir);
  Keys second;
  second.text("y").contact("K1ABC").append(new_contest_keys()).text("n").key("Esc").quit();
  run_ss(dir, second);
  EXPECT_EQ(dir.read("sweep.old"), old_archive);
  EXPECT_EQ(dir.read("optss.old"), old_options);
  // The one row is K1ABC; W1AW went to the archive in the first run.
  EXPECT_EQ(dump_log(dir).size(), 1u) << "the log in use is kept";
}

TEST(NewContest, AnsweringYesReplacesTheOldArchive) {
  TempDir dir;
  prepare_contest(dir);
  Keys first;
  first.text("y").contact("W1AW").append(new_contest_keys()).text("n").key("Esc").quit();
  run_ss(dir, first);
  prepare_contest(dir);
  Keys second;
  second.text("y").contact("K1ABC").contact("N1XYZ").append(new_contest_keys());
  // The y agrees to erase the old archive, the n then declines to start the new contest.
  second.text("y").text("n").key("Esc").quit();
  run_ss(dir, second);
  const auto archived = dump_log(dir, "sweep.old");
  // Two rows can only be K1ABC and N1XYZ; the archive being replaced held W1AW alone.
  ASSERT_EQ(archived.size(), 2u);
  EXPECT_TRUE(dump_log(dir).empty());
}

TEST(NewContest, WhileRunningArchivesWithoutAnOffMarkAndAsksToStart) {
  TempDir dir;
  prepare_contest(dir);
  // With 5 as the first value, a message stays up until the script presses Space, so each one
  // needs its own key("Space"). A missing or extra one shifts every later key to the wrong step.
  dir.write("pelss.opt", options_bytes(5, 0.0, 0.0));
  Keys keys;
  keys.text("y").contact("W1AW", "1", "A", "99", "CT", "", "", "", "").key("Space");
  keys.append(new_contest_keys()).key("Space");  // "Creating SWEEP.DAT"
  ScenarioResult r = run_ss(dir, keys);
  EXPECT_TRUE(screen_has(r, "  Start New Contest.")) << r.screen_text();
  // The lone contact keeps its opening ON, since archiving a running contest does not go through
  // the stop.
  EXPECT_EQ(marks(dir, "sweep.old"), std::vector<std::string>({"ON "}));
  EXPECT_TRUE(dump_log(dir).empty());
}

TEST(NewContest, WhenTheArchiveCannotBeMadeTheOldLogIsReopenedAndWorks) {
  TempDir dir;
  prepare_contest(dir);
  dir.write("pelss.opt", options_bytes(5, 0.0, 0.0));
  std::filesystem::create_directory(dir.file("optss.old"));  // the copy cannot be made
  Keys keys;
  keys.text("y").contact("W1AW", "1", "A", "99", "CT", "", "", "", "").key("Space");
  keys.append(new_contest_keys());
  // This script stops at the message so that the box can be read from the screen; the run in dir2
  // repeats the steps and carries on past it.
  ScenarioResult shown = run_ss(dir, keys);
  EXPECT_TRUE(screen_has(shown, "DOS Error 2: log reopened.")) << shown.screen_text();

  TempDir dir2;
  prepare_contest(dir2);
  dir2.write("pelss.opt", options_bytes(5, 0.0, 0.0));
  std::filesystem::create_directory(dir2.file("optss.old"));
  Keys more;
  more.text("y").contact("W1AW", "1", "A", "99", "CT", "", "", "", "").key("Space");
  more.append(new_contest_keys()).key("Space").key("Esc");
  more.contact("K1ABC", "2", "A", "99", "CT", "", "", "", "").key("Space").quit();
  ScenarioResult r = run_ss(dir2, more);
  EXPECT_EQ(r.exit_code, 0);
  const auto rows = entry_order(dump_log(dir2));
  ASSERT_EQ(rows.size(), 2u) << "the old log took the next contact";
  // Number 2 following W1AW's 1 shows that the old log is in use again and not an empty one, which
  // would start from 1.
  EXPECT_EQ(rows[1].number_sent(), "2   ");
  EXPECT_EQ(rows[1].on_off(), "OFF") << "the contest was still running at quit";
  // The failed attempt must leave no archive behind, or the log would exist under two names or
  // under the wrong one.
  EXPECT_FALSE(dir2.exists("sweep.old"));
}

TEST(NewContest, WhenTheOldLogIsGoneAFreshOneIsMade) {
  // The program's own start-up steps, then the log file vanishes while it is open, so that
  // the rename of the archive fails for want of the file.
  const auto body = [] {
    contest_install(sweepstakes::contest);
    open_log_files();
    options_file(0);
    sweepstakes::contest.counts.options_read();
    build_main_screen();
    // Unlinking removes the name while the open handle stays usable, so the failure first shows
    // when the archive step looks the file up by name: "no such file", error 2, the number in the
    // box.
    unlink("sweep.dat");
    new_contest(5, 1);
    // The scenario runs in a process of its own, so its variables are out of the test's reach; the
    // figures travel back through the captured output.
    std::printf("log:%d next:%d\n", kf_step(&log_file, 3, KF_STEP_LAST), next_serial);
    close_log_files();
  };
  {
    // One y and no more keys: the script ends with the error box still on the screen. The second
    // scenario goes past the box to reach the printed line.
    TempDir dir;
    prepare_contest(dir);
    dir.write("pelss.opt", options_bytes(5, 0.0, 0.0));
    ScenarioResult r = run_scenario(
        dir.path(), [](HeadlessConsole& con) { con.type("y"); }, body);
    EXPECT_TRUE(screen_has(r, "DOS Error 2: new log made.")) << r.screen_text();
  }
  TempDir dir;
  prepare_contest(dir);
  dir.write("pelss.opt", options_bytes(5, 0.0, 0.0));
  ScenarioResult r = run_scenario(
      dir.path(),
      [](HeadlessConsole& con) {
        con.type("y");       // Begin a NEW Contest
        con.press("Space");  // the DOS Error 2 box
        con.type("n");       // Start New Contest
      },
      body);
  // Stepping to the last entry of an empty log gives -1, and the next serial is back at 1: the log
  // made in place of the lost one is open and usable.
  EXPECT_NE(r.out.find("log:-1 next:1"), std::string::npos) << r.out << r.screen_text();
  EXPECT_TRUE(dump_log(dir).empty());
}

}  // namespace

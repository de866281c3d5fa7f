// The Field Day contest clock and New Contest with the Field Day texts and files: the start,
// stop and continue questions, field.dat archived as field.old with optfd.old, the counts set
// back to zero, and the question about an older archive.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "fd_support.h"

namespace {

// From QSO entry to " New Contest " and its first question answered yes.
FdKeys new_contest_keys() {
  return FdKeys().key("Esc").text("L").text("N").text("y");
}

TEST(FdLifecycle, StopAndContinueAskTheFieldDayQuestions) {
  TempDir dir;
  prepare_fd_contest(dir);
  dir.write("pelfd.opt", fd_options_bytes(5, 0, 0, 0.0));
  ScenarioResult r = run_fd(dir, FdKeys());
  EXPECT_TRUE(fd_screen_has(r, "  Start New Field Day.")) << r.screen_text();
  r = run_fd(dir, FdKeys().text("y").key("F2"));
  EXPECT_TRUE(fd_screen_has(r, "  Stop Field Day.")) << r.screen_text();
  r = run_fd(dir, FdKeys()
                      .text("y")
                      .contact("K1ABC", "2A", "CT", "20")
                      .key("Enter")
                      .key("F2")
                      .text("y")
                      .key("F2"));
  EXPECT_TRUE(fd_screen_has(r, "  Continue Field Day.")) << r.screen_text();
}

TEST(FdLifecycle, NewContestArchivesTheLogAndStartsTheCountsAgain) {
  TempDir dir;
  prepare_fd_contest(dir);
  dir.write("pelfd.opt", fd_options_bytes(1, 0, 0, 0.0));
  FdKeys keys;
  keys.text("y")
      .contact("K1ABC", "2A", "CT", "20")
      .contact("JA1XYZ", "1A", "JAPAN", "15")
      .append(new_contest_keys());
  ScenarioResult r = run_fd(dir, keys);
  EXPECT_TRUE(r.script_ended);
  EXPECT_TRUE(fd_screen_has(r, "  Start New Field Day.")) << r.screen_text();
  EXPECT_TRUE(dir.exists("field.old"));
  EXPECT_TRUE(dir.exists("optfd.old"));
  const std::string archived = dir.read("optfd.old");
  ASSERT_EQ(archived.size(), 20u);
  EXPECT_EQ(archived[9], 2) << "the old contest's QSO count";
  EXPECT_EQ(archived[10], 1) << "and its countries";
  EXPECT_TRUE(dump_fd_log(dir).empty());
  EXPECT_EQ(fd_figure(r, kFdQsosRow), "0");
  EXPECT_EQ(fd_figure(r, kFdCountriesRow), "0");

  // A second New Contest first asks about the archive there is; N leaves everything.
  prepare_fd_contest(dir);
  FdKeys again;
  again.text("y").contact("W1XYZ", "1E", "EMA", "40").append(new_contest_keys());
  r = run_fd(dir, again);
  EXPECT_TRUE(fd_screen_has(r, "  Erase Previous FIELD.OLD")) << r.screen_text();
  EXPECT_EQ(dump_fd_log(dir).size(), 1u);
}

}  // namespace

namespace {

TEST(FdBrowse, BeginAndEndingQsoFollowTheBrowseOrder) {
  // Adding leaves the call order: Begin QSO shows the first call, Ending QSO the last.
  const std::pair<const char*, const char*> cases[] = {{"B", "K1AAA"}, {"E", "K3CCC"}};
  for (const auto& [item, call] : cases) {
    SCOPED_TRACE(item);
    TempDir dir;
    prepare_fd_contest(dir);
    dir.write("pelfd.opt", fd_options_bytes(1, 0, 0, 0.0));
    FdKeys keys;
    keys.text("y")
        .contact("K2BBB", "2A", "CT", "20")
        .contact("K1AAA", "2A", "EMA", "20")
        .contact("K3CCC", "2A", "ENY", "20")
        .key("Esc")
        .text("T")
        .text(item);
    // Keys take their time, so that each contact has a time stamp of its own.
    ScenarioResult r = run_fd(dir, keys, [](HeadlessConsole& con) { con.set_key_step_ms(200); });
    EXPECT_EQ(r.row_text(kFdCallRow).substr(kFdYoursCol, 5), call) << r.screen_text();
  }
}

TEST(FdLifecycle, TheOffMarkGoesToTheContactLoggedLastInTime) {
  // K1AAA erased: its record number goes to K4DDD, which the day key then puts first of the
  // day; the stop still marks K4DDD, the latest.
  TempDir dir;
  prepare_fd_contest(dir);
  dir.write("pelfd.opt", fd_options_bytes(1, 0, 0, 0.0));
  FdKeys keys;
  keys.text("y")
      .contact("K1AAA", "2A", "CT", "20")
      .contact("K2BBB", "2A", "EMA", "20")
      .contact("K3CCC", "2A", "NH", "20")
      .key("Esc")
      .text("T")
      .text("B")
      .key("Esc")
      .key("F6")
      .text("y")
      .contact("K4DDD", "2A", "ME", "20")
      .key("F2")
      .text("y");
  ScenarioResult r = run_fd(dir, keys, [](HeadlessConsole& con) {
    con.set_host_time(jun2026(27, 18, 0, 0));
    con.set_key_step_ms(200);
  });
  ASSERT_TRUE(r.script_ended) << r.screen_text();
  std::map<std::string, std::string> marks;
  for (const FdRow& row : dump_fd_log(dir)) marks[row.call().substr(0, 5)] = row.on_off();
  ASSERT_EQ(marks.size(), 3u);
  EXPECT_EQ(marks["K4DDD"], "OFF");
  EXPECT_EQ(marks["K3CCC"], "   ");
  EXPECT_EQ(marks["K2BBB"], "   ");
}

TEST(FdLifecycle, QsosPerHourIsShownAtOnceAfterARestartAndRecountedAfterAnErase) {
  // Ten contacts in an hour of operating time: 10 an hour as soon as the contest continues;
  // an erase leaves 9 in the hour.
  TempDir dir;
  prepare_fd_contest(dir);
  write_fd_log(dir, 10);
  dir.write("pelfd.opt", fd_options_bytes(1, 10, 1, 3600.0));
  ScenarioResult r = run_fd(dir, FdKeys().text("y"));
  EXPECT_EQ(fd_figure(r, kFdQsosRow), "10") << r.screen_text();
  EXPECT_EQ(fd_figure(r, kFdRateRow), "10") << r.screen_text();
  prepare_fd_contest(dir);
  r = run_fd(dir, FdKeys().text("y").key("Esc").text("T").text("B").key("Esc").key("F6").text("y"),
             [](HeadlessConsole& con) { con.set_key_step_ms(200); });
  EXPECT_EQ(fd_figure(r, kFdQsosRow), "9") << r.screen_text();
  EXPECT_EQ(fd_figure(r, kFdRateRow), "9") << r.screen_text();
}

}  // namespace

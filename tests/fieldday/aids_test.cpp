// The operator aids of Pellow-FD as the operator meets them: the check-partial list with the
// calls worked on the band typed in another colour, the call history's Class and Sect, and
// Make Call History's file read back by another contest.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fd_support.h"

namespace {

constexpr int kListTop = 17;
constexpr int kListCol = 36;
constexpr int kExchRow = 6;

std::string field(const ScenarioResult& r, int row, int width) {
  return r.row_text(row).substr(kFdYoursCol, width);
}

std::vector<std::string> listed(const ScenarioResult& r) {
  std::vector<std::string> calls;
  for (int c = 0; c < 4; ++c)
    for (int row = 0; row < 6; ++row) {
      std::string cell = r.row_text(kListTop + row).substr(kListCol + c * 11, 10);
      while (!cell.empty() && cell.back() == ' ') cell.pop_back();
      if (!cell.empty()) calls.push_back(cell);
    }
  return calls;
}

TEST(FdCheckPartial, ACallCountsAsWorkedOnlyOnTheBandTyped) {
  struct Case {
    const char* what;
    const char* band;  // typed into Band before the call; nullptr: the band carried over
    bool worked;
    const char* logged = "20";  // the band of the contact in the log
  };
  // Bands compare as the duplicate rule compares them: band and mode class.
  const Case cases[] = {
      {"the band of the contact", nullptr, true},
      {"another band", "40", false},
      {"the same band typed again", "20", true},
      {"the same band and mode written another way", "20 CW", true, "20CW"},
      {"the same band in another mode", "20PH", false, "20CW"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    prepare_fd_contest(dir);
    dir.write("MASTER.SCP", "W1ABC\nW1AW\n");
    FdKeys keys;
    keys.text("y").contact("W1ABC", "2A", "CT", c.logged);
    if (c.band) keys.key("Up").key("Up").text(c.band).key("Tab").key("Tab");  // Band, Oper, Call
    keys.text("W1A");
    const ScenarioResult r = run_fd(dir, keys);
    ASSERT_EQ(listed(r), (std::vector<std::string>{"W1ABC", "W1AW"})) << r.screen_text();
    const int abc = r.attr_at(kListCol, kListTop), aw = r.attr_at(kListCol, kListTop + 1);
    EXPECT_EQ(abc != aw, c.worked) << std::hex << abc << " " << aw;
    EXPECT_EQ(r.cursor_row, kFdCallRow);
    EXPECT_NE(r.row_text(24).find("Alt+C-TakeCall"), std::string::npos) << r.row_text(24);
  }
}

TEST(FdCheckPartial, AltCTakesTheCallAndMovesOnToExch) {
  TempDir dir;
  prepare_fd_contest(dir);
  dir.write("MASTER.SCP", "K1ABC\nN1ABC\n");
  FdKeys keys;
  keys.text("y").text("ABC").key("Alt+N").key("Alt+C");
  const ScenarioResult r = run_fd(dir, keys);
  EXPECT_EQ(field(r, kFdCallRow, 12), "N1ABC       ");
  EXPECT_EQ(r.cursor_row, kExchRow);
  EXPECT_EQ(r.row_text(16).find("Check Partial"), std::string::npos);
}

TEST(FdCallHistory, FillsClassAndSectAndMakeCallHistoryRoundTrips) {
  TempDir dir;
  prepare_fd_contest(dir);
  dir.write("callhist.csv", "!!Order!!,Call,Name,Sect,Exch1\nK1ABC,Joe,NH,3A\n");
  FdKeys keys;
  keys.text("y").text("K1ABC").key("Tab");
  const ScenarioResult r = run_fd(dir, keys);
  EXPECT_EQ(field(r, kExchRow, 3), "3A ");
  EXPECT_EQ(field(r, kFdSectRow, 3), "NH ");
  EXPECT_NE(r.attr_at(kFdYoursCol, kFdSectRow), r.attr_at(kFdYoursCol, kFdCallRow + 3))
      << "in the history's colour, not the form's";

  TempDir log;
  prepare_fd_contest(log);
  FdKeys logging;
  logging.text("y")
      .contact("K1ABC", "3A", "NH", "20")
      .contact("K1ABC", "3A", "NH", "40")
      .contact("G4XYZ", "1A", "ENGLAND", "15")
      .key("Esc")
      .text("L")
      .text("M");
  const ScenarioResult made = run_fd(log, logging);
  EXPECT_TRUE(made.was_presented("Call history: 2 calls.")) << made.screen_text();
  EXPECT_EQ(log.read("callhist.csv"), "Call,Class,Sect\r\nG4XYZ,1A,ENGLAND\r\nK1ABC,3A,NH\r\n");

  TempDir next;
  prepare_fd_contest(next);
  next.write("callhist.csv", log.read("callhist.csv"));
  FdKeys again;
  again.text("y").text("G4XYZ").key("Tab");
  const ScenarioResult n = run_fd(next, again);
  EXPECT_EQ(field(n, kExchRow, 3), "1A ");
  EXPECT_EQ(field(n, kFdSectRow, 8), "ENGLAND ");
}

}  // namespace

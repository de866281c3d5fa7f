// Pellow-FD end to end in an 80 x 25 tmux pane through the launcher: a Field Day started, the
// same call on two bands and a third time on the first (refused), a country, quit; started
// again, the figures recounted from the log, continued and quit. Then a log paged, changed,
// searched, erased, browsed by section and day, and printed. The log is walked with kfdump
// after each run.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "fd_support.h"
#include "scenario.h"
#include "tmux.h"

namespace {

std::string pelgo() {
  return shell_quote(bin_path("pelgo")) + " fd W1AW";
}

// Types one contact from the Call field (Call, Exch, Sect, Freq skipped, Band) and adds it.
void type_contact(TmuxSession& t, const std::string& call, const std::string& exch,
                  const std::string& sect, const std::string& band) {
  ASSERT_TRUE(t.send_text(call));
  ASSERT_TRUE(t.send_keys({"Tab"}));
  ASSERT_TRUE(t.send_text(exch));
  ASSERT_TRUE(t.send_keys({"Tab"}));
  ASSERT_TRUE(t.send_text(sect));
  ASSERT_TRUE(t.send_keys({"Tab", "Tab"}));
  ASSERT_TRUE(t.send_text(band));
  ASSERT_TRUE(t.send_keys({"F3"}));
}

void log_contact(TmuxSession& t, const std::string& call, const std::string& exch,
                 const std::string& sect, const std::string& band) {
  type_contact(t, call, exch, sect, band);
  ASSERT_TRUE(t.wait_for("QSO Added.")) << call << "\n" << t.describe();
  ASSERT_TRUE(t.wait_gone("QSO Added.")) << t.describe();
  ASSERT_TRUE(t.send_keys({"F9"}));
}

// The figure on a screen row of the QSO window ("QSOs......:" and the rows below it).
std::string figure(const TmuxSession& t, int row) {
  std::string s = t.rows()[row];
  const int col = text_column(s, ":");
  if (col < 0) return "";
  std::string value;
  for (int c = col + 1; c < col + 20; ++c) {
    const std::string g = glyph_at(s, c);
    if (g != " " && !g.empty()) value += g;
  }
  return value;
}

void quit(TmuxSession& t) {
  ASSERT_TRUE(t.send_keys({"M-x"}));
  ASSERT_TRUE(t.wait_for("Quit Pellow-FD.")) << t.describe();
  ASSERT_TRUE(t.send_keys({"y"}));
  int status = -1;
  ASSERT_TRUE(t.wait_exit(5000, &status)) << t.describe();
  EXPECT_EQ(status, 0);
}

TEST(FdEndToEnd, TheSameCallOnTwoBandsACountryAndARestart) {
  TempDir contest;
  contest.write("pelfd.opt", fd_options_bytes(1, 0, 0, 0.0));  // half-second messages
  {
    TmuxSession t;
    ASSERT_TRUE(t.start(pelgo(), contest.path(), logger_pane_env())) << t.error();
    ASSERT_TRUE(t.wait_for("Start New Field Day.", 8000)) << t.describe();
    ASSERT_TRUE(t.send_keys({"y"}));
    ASSERT_TRUE(t.wait_gone("Start New Field Day.")) << t.describe();
    ASSERT_TRUE(t.wait_for("Field Day Contest")) << t.describe();
    log_contact(t, "N0CALL", "2A", "CT", "20");
    log_contact(t, "N0CALL", "2A", "CT", "40");
    type_contact(t, "N0CALL", "2A", "CT", "20");
    ASSERT_TRUE(t.wait_for("Duplicate Contact.")) << t.describe();
    ASSERT_TRUE(t.wait_gone("Duplicate Contact.")) << t.describe();
    ASSERT_TRUE(t.send_keys({"F9"}));
    log_contact(t, "JA1XYZ", "1A", "JAPAN", "15");
    ASSERT_TRUE(t.wait_until([&](const std::string&) {
      return figure(t, kFdQsosRow) == "3" && figure(t, kFdCountriesRow) == "1" &&
             figure(t, kFdSectionsRow) == "1";
    })) << t.describe();
    quit(t);
  }
  auto rows = dump_fd_log(contest);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].on_off(), "ON ");
  EXPECT_EQ(rows[2].on_off(), "OFF");
  EXPECT_EQ(rows[2].section().substr(0, 5), "JAPAN");

  TmuxSession t;
  ASSERT_TRUE(t.start(pelgo(), contest.path(), logger_pane_env())) << t.error();
  ASSERT_TRUE(t.wait_for("Continue Field Day.", 8000)) << t.describe();
  ASSERT_TRUE(t.send_keys({"y"}));
  ASSERT_TRUE(t.wait_gone("Continue Field Day.")) << t.describe();
  ASSERT_TRUE(t.wait_until([&](const std::string&) {
    return figure(t, kFdQsosRow) == "3" && figure(t, kFdCountriesRow) == "1" &&
           figure(t, kFdSectionsRow) == "1";
  })) << t.describe();
  log_contact(t, "K1ABC", "3A", "EMA", "20");
  quit(t);
  rows = dump_fd_log(contest);
  ASSERT_EQ(rows.size(), 4u);
}

// The browse-order pointer stands at the start of this screen row.
bool pointer_on(const TmuxSession& t, int row) {
  return t.rows()[static_cast<std::size_t>(row)].rfind("\u25BA", 0) == 0;
}

// Shows a message and waits until it has gone.
void see(TmuxSession& t, std::string_view message) {
  ASSERT_TRUE(t.wait_for(message)) << t.describe();
  ASSERT_TRUE(t.wait_gone(message)) << t.describe();
}

TEST(FdEndToEnd, PageChangeSearchEraseBrowseAndPrint) {
  TempDir contest;
  contest.write("pelfd.opt", fd_options_bytes(1, 0, 0, 0.0));
  TmuxSession t;
  ASSERT_TRUE(t.start(pelgo(), contest.path(), logger_pane_env())) << t.error();
  ASSERT_TRUE(t.wait_for("Start New Field Day.", 8000)) << t.describe();
  ASSERT_TRUE(t.send_keys({"y"}));
  ASSERT_TRUE(t.wait_for("Field Day Contest")) << t.describe();
  log_contact(t, "N0CALL", "2A", "CT", "20");
  log_contact(t, "K1ABC", "3A", "EMA", "40");
  log_contact(t, "JA1XYZ", "1A", "JAPAN", "15");

  // Paging in call order from the last contact added: K1ABC, then N0CALL.
  ASSERT_TRUE(t.send_keys({"NPage"}));
  ASSERT_TRUE(t.wait_for("K1ABC")) << t.describe();
  ASSERT_TRUE(t.send_keys({"NPage"}));
  ASSERT_TRUE(t.wait_for("N0CALL")) << t.describe();
  // N0CALL's section changed from CT to WMA: CT is no longer worked, WMA is.
  ASSERT_TRUE(t.send_keys({"Tab", "Tab"}));
  ASSERT_TRUE(t.send_text("WMA"));
  ASSERT_TRUE(t.send_keys({"F4"}));
  see(t, "QSO entry Changed.");
  ASSERT_TRUE(t.wait_until([&](const std::string&) {
    return figure(t, kFdSectionsRow) == "2" && figure(t, kFdCountriesRow) == "1";
  })) << t.describe();

  // F7 twice: section order, then day order, with the pointer.
  ASSERT_TRUE(t.send_keys({"F7"}));
  ASSERT_TRUE(t.wait_until([&](const std::string&) { return pointer_on(t, kFdSectRow); }))
      << t.describe();
  ASSERT_TRUE(t.send_keys({"F7"}));
  ASSERT_TRUE(t.wait_until([&](const std::string&) { return pointer_on(t, kFdDateRow); }))
      << t.describe();

  // F5 in Sect with the first letters of a country, then F6 erases the contact found.
  ASSERT_TRUE(t.send_keys({"F9", "Tab", "Tab"}));
  ASSERT_TRUE(t.send_text("JA"));
  ASSERT_TRUE(t.send_keys({"F5"}));
  see(t, "QSO found.");
  ASSERT_TRUE(t.wait_for("JA1XYZ")) << t.describe();
  ASSERT_TRUE(t.send_keys({"F6"}));
  ASSERT_TRUE(t.wait_for("Erase current QSO.")) << t.describe();
  ASSERT_TRUE(t.send_keys({"y"}));
  see(t, "QSO Erased.");
  ASSERT_TRUE(t.wait_until([&](const std::string&) {
    return figure(t, kFdQsosRow) == "2" && figure(t, kFdCountriesRow) == "0";
  })) << t.describe();

  // All QSOs: the start dialog, then the log and dupe sheets.
  ASSERT_TRUE(t.send_keys({"Escape"}));
  ASSERT_TRUE(t.wait_for(" Exit/Quit ")) << t.describe();
  ASSERT_TRUE(t.send_keys({"P"}));
  ASSERT_TRUE(t.wait_for(" All QSOs ")) << t.describe();
  ASSERT_TRUE(t.send_keys({"A"}));
  ASSERT_TRUE(t.wait_for("Print Field Day Log")) << t.describe();
  ASSERT_TRUE(t.send_keys({"Enter"}));
  see(t, "QSOs Printed: 2");
  quit(t);

  const auto rows = dump_fd_log(contest);
  std::string listed;
  for (const auto& row : rows) listed += row.call() + " " + row.date_time();
  ASSERT_EQ(rows.size(), 2u) << listed;
  EXPECT_EQ(rows[0].call(), "N0CALL      ") << listed;
  EXPECT_EQ(rows[1].call(), "K1ABC       ") << listed;
  EXPECT_EQ(rows[0].section().substr(0, 4), "WMA ");
  const std::string printed = contest.read("lpt1.prn");
  EXPECT_NE(printed.find("A R R L   F I E L D   D A Y"), std::string::npos) << printed;
  EXPECT_NE(printed.find("  N0CALL       2A    WMA "), std::string::npos) << printed;
  EXPECT_NE(printed.find("  K1ABC        3A    EMA "), std::string::npos) << printed;
  EXPECT_EQ(printed.find("JA1XYZ"), std::string::npos) << "the erased contact is not printed";
}

// `width` cells of a screen row from `col` on, as text.
std::string cells(const TmuxSession& t, int row, int col, int width) {
  std::string s;
  for (int c = col; c < col + width; ++c) s += glyph_at(t.rows()[static_cast<std::size_t>(row)], c);
  return s;
}

TEST(FdEndToEnd, ARefusedChangeFrequencyAndBandAndTheCleanFormAfterARestart) {
  TempDir contest;
  contest.write("pelfd.opt", fd_options_bytes(1, 0, 0, 0.0));  // half-second messages
  const int freq_row = kFdBandRow - 1;
  {
    TmuxSession t;
    ASSERT_TRUE(t.start(pelgo(), contest.path(), logger_pane_env())) << t.error();
    ASSERT_TRUE(t.wait_for("Start New Field Day.", 8000)) << t.describe();
    ASSERT_TRUE(t.send_keys({"y"}));
    ASSERT_TRUE(t.wait_gone("Start New Field Day.")) << t.describe();
    ASSERT_TRUE(t.wait_for("Field Day Contest")) << t.describe();
    // W2XYZ on 20 (14.250, by OP1), then on 15 (21.025).
    ASSERT_TRUE(t.send_text("W2XYZ"));
    ASSERT_TRUE(t.send_keys({"Tab"}));
    ASSERT_TRUE(t.send_text("2A"));
    ASSERT_TRUE(t.send_keys({"Tab"}));
    ASSERT_TRUE(t.send_text("CT"));
    ASSERT_TRUE(t.send_keys({"Tab"}));
    ASSERT_TRUE(t.send_text("14.250"));
    ASSERT_TRUE(t.send_keys({"Tab"}));
    ASSERT_TRUE(t.send_text("20"));
    ASSERT_TRUE(t.send_keys({"Tab"}));
    ASSERT_TRUE(t.send_text("OP1"));
    ASSERT_TRUE(t.send_keys({"F3"}));
    see(t, "QSO Added.");
    ASSERT_TRUE(t.send_keys({"F9"}));
    ASSERT_TRUE(t.send_text("W2XYZ"));
    ASSERT_TRUE(t.send_keys({"Tab"}));
    ASSERT_TRUE(t.send_text("2A"));
    ASSERT_TRUE(t.send_keys({"Tab"}));
    ASSERT_TRUE(t.send_text("CT"));
    ASSERT_TRUE(t.send_keys({"Tab"}));
    ASSERT_TRUE(t.send_text("21.025"));
    ASSERT_TRUE(t.send_keys({"Tab"}));
    ASSERT_TRUE(t.send_text("15"));
    ASSERT_TRUE(t.send_keys({"F3"}));
    see(t, "QSO Added.");
    // The 15 m contact shown, the cursor on its band: 14.260 and 20 are refused, and the form
    // shows the 15 m contact again; 28.025 and 10 then change it.
    ASSERT_TRUE(t.send_keys({"Up"}));
    ASSERT_TRUE(t.send_text("14.260"));
    ASSERT_TRUE(t.send_keys({"Tab"}));
    ASSERT_TRUE(t.send_text("20"));
    ASSERT_TRUE(t.send_keys({"F4"}));
    see(t, "Duplicate Contact.");
    EXPECT_EQ(cells(t, kFdBandRow, kFdYoursCol, 6), "15    ") << t.describe();
    EXPECT_EQ(cells(t, freq_row, kFdYoursCol, 8), "21.025  ");
    ASSERT_TRUE(t.send_text("10"));
    ASSERT_TRUE(t.send_keys({"Up"}));
    ASSERT_TRUE(t.send_text("28.025"));
    ASSERT_TRUE(t.send_keys({"F4"}));
    see(t, "QSO entry Changed.");
    // A new contact on 15 with 14.040: refused, the cursor on Freq; blanked, it is stored.
    ASSERT_TRUE(t.send_keys({"F9"}));
    ASSERT_TRUE(t.send_text("K1ABC"));
    ASSERT_TRUE(t.send_keys({"Tab"}));
    ASSERT_TRUE(t.send_text("3A"));
    ASSERT_TRUE(t.send_keys({"Tab"}));
    ASSERT_TRUE(t.send_text("EMA"));
    ASSERT_TRUE(t.send_keys({"Tab"}));
    ASSERT_TRUE(t.send_text("14.040"));
    ASSERT_TRUE(t.send_keys({"F3"}));
    see(t, "Freq not in BAND.");
    int col = -1, row = -1;
    ASSERT_TRUE(t.wait_until([&](const std::string&) {
      return t.cursor(&col, &row) && row == freq_row && col == kFdYoursCol;
    })) << col
        << "," << row << "\n"
        << t.describe();
    ASSERT_TRUE(t.send_text("        "));
    ASSERT_TRUE(t.send_keys({"F3"}));
    see(t, "QSO Added.");
    // PgDn shows W2XYZ on 20; the clean form is K1ABC's: 15, no frequency, OP1.
    ASSERT_TRUE(t.send_keys({"PgDn"}));
    ASSERT_TRUE(t.wait_until([&](const std::string&) {
      return cells(t, kFdBandRow, kFdYoursCol, 6) == "20    ";
    })) << t.describe();
    ASSERT_TRUE(t.send_keys({"F9"}));
    ASSERT_TRUE(t.wait_until([&](const std::string&) {
      return cells(t, kFdBandRow, kFdYoursCol, 6) == "15    " &&
             cells(t, freq_row, kFdYoursCol, 8) == "        ";
    })) << t.describe();
    quit(t);
  }
  const auto rows = dump_fd_log(contest);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].band(), "20    ") << "the 20 m contact is left alone";
  EXPECT_EQ(rows[0].frequency(), "14.250  ");
  EXPECT_EQ(rows[1].band(), "10    ");
  EXPECT_EQ(rows[1].frequency(), "28.025  ");
  EXPECT_EQ(rows[2].band(), "15    ");
  EXPECT_EQ(rows[2].frequency(), "        ");

  // Started again: the form holds the last contact's band, frequency and operator.
  TmuxSession t;
  ASSERT_TRUE(t.start(pelgo(), contest.path(), logger_pane_env())) << t.error();
  ASSERT_TRUE(t.wait_for("Continue Field Day.", 8000)) << t.describe();
  ASSERT_TRUE(t.send_keys({"y"}));
  ASSERT_TRUE(t.wait_gone("Continue Field Day.")) << t.describe();
  ASSERT_TRUE(t.wait_until([&](const std::string&) {
    return cells(t, kFdBandRow, kFdYoursCol, 6) == "15    " &&
           cells(t, kFdOperRow, kFdYoursCol, 3) == "OP1";
  })) << t.describe();
  quit(t);
}

}  // namespace

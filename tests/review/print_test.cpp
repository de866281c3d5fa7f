// Whole runs of " All QSOs " and " Choose QSOs " on Pellow-SS: the printer streams byte for
// byte against the expected streams of tests/fixtures/print, page lengths and footers, the
// section-first-worked asterisk, the printer codes of the options, Esc while printing, a
// printer that is not ready, and the results file of Choose QSOs.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "log/log_files.h"
#include "ss_support.h"
#include "sweepstakes/qso_record.h"

namespace {

constexpr int kLow = 150;

// The expected stream of a fixture file (notation in tests/fixtures/print/README.md).
std::string expected_stream(const std::string& name) {
  std::ifstream in(fixture_path("print/" + name), std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  std::string text = ss.str();
  EXPECT_FALSE(text.empty()) << name;
  text = text.substr(text.find('\n') + 1);  // the comment line
  if (!text.empty() && text.back() == '\n') text.pop_back();
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '~') {
      std::size_t end = i + 1;
      while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end]))) ++end;
      out.append(std::stoul(text.substr(i + 1, end - i - 1)), '\xC4');
      i = end - 1;
    } else if (c == '\\' && i + 1 < text.size()) {
      const char e = text[++i];
      if (e == 'x') {
        out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
        i += 2;
      } else {
        out += e == 'r' ? '\r' : e == 't' ? '\t' : e == 'e' ? '\x1b' : e == 'f' ? '\f' : e;
      }
    } else {
      out += c;
    }
  }
  return out;
}

// A stream made readable for a failure report (the same notation).
std::string readable(const std::string& bytes) {
  std::string out;
  for (unsigned char c : bytes) {
    if (c == '\n' || (c >= 32 && c < 127 && c != '\\')) {
      out += static_cast<char>(c);
    } else {
      char esc[8];
      std::snprintf(esc, sizeof esc, "\\x%02X", c);
      out += c == '\r' ? "\\r" : c == '\t' ? "\\t" : c == 0x1B ? "\\e" : esc;
    }
  }
  return out;
}

#define EXPECT_STREAM(actual, fixture) \
  EXPECT_EQ(readable(actual), readable(expected_stream(fixture))) << "against " << (fixture)

// One contact as the tests type it (band 20, no frequency).
struct Qso {
  std::string call, numb, prec, chek, sect, pnts;
};

// The contacts of the long logs: calls, numbers, precedences, checks and sections that vary,
// every seventh without points.
std::vector<Qso> numbered_log(int n, bool short_calls) {
  static const char* kPrec = "QABUMS";
  static const char* kSect[] = {"CT", "EMA", "ME", "NH", "RI", "VT", "WMA", "ENY"};
  std::vector<Qso> log;
  for (int i = 1; i <= n; ++i) {
    char call[16], chek[4];
    if (short_calls)
      std::snprintf(call, sizeof call, "W1A%c", 'X' - (i - 1));
    else
      std::snprintf(call, sizeof call, "K%dB%c%c", i % 10, 'A' + (i * 7) % 26, 'A' + i % 26);
    std::snprintf(chek, sizeof chek, "%02d", 50 + i % 50);
    log.push_back({call, std::to_string(i * 5), std::string(1, kPrec[i % 6]), chek, kSect[i % 8],
                   i % 7 == 0 ? "0" : "1"});
  }
  return log;
}

// The three CT contacts of the asterisk cases, the first without points.
const std::vector<Qso> kThreeCt = {{"W1AW", "12", "A", "99", "CT", "0"},
                                   {"K1ABC", "120", "B", "98", "CT", "1"},
                                   {"N1XYZ", "5", "Q", "97", "CT", "1"}};
// Two more for Choose QSOs: one of another section, then a CT contact left in the form.
const std::vector<Qso> kChooseLog = {kThreeCt[0],
                                     kThreeCt[1],
                                     kThreeCt[2],
                                     {"W9ZZ", "33", "M", "96", "ME", "1"},
                                     {"K1CT", "77", "U", "12", "CT", "1"}};

// Starts the contest and logs the contacts; messages wait for a key (message time 5), so each
// "QSO Added." takes one key before the form is cleared. The last contact stays in the form.
Keys logged(const std::vector<Qso>& log) {
  Keys keys;
  keys.text("y");
  for (std::size_t i = 0; i < log.size(); ++i) {
    const Qso& q = log[i];
    keys.contact(q.call, q.numb, q.prec, q.chek, q.sect, q.pnts, "", "20", "F9");
    if (i + 1 < log.size()) keys.key("F9");
  }
  return keys;
}

// Keys that a print reads and throws away while it steps through the log (one per contact).
Keys& fillers(Keys& keys, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) keys.key("F9");
  return keys;
}

// A contest directory with the operator's own exchange, messages waiting for a key, and
// `codes` as the printer codes of the options file.
void prepare_print(const TempDir& dir, const char* codes =
                                           "\x0f\x12"
                                           "EF") {
  prepare_contest(dir);
  std::string options = options_bytes(5, 0.0, 0.0);
  options.replace(5, 4, codes, 4);
  dir.write("pelss.opt", options);
}

// Runs Pellow-SS on 5 Nov 1994, 21:00, with the mine entry A W1AW 99 CT; `before` runs in the
// program's process first.
ScenarioResult run_print(const TempDir& dir, const Keys& keys,
                         const std::function<void()>& before = {}) {
  return run_ss_with(
      dir, keys, [](HeadlessConsole& con) { con.set_host_time(nov1994(5, 21, 0, 0)); },
      [&] {
        unsetenv("PELLOW_PRINTER");
        // The mine entry, stored as the mine entry screen stores it.
        MineEntry entry = {};
        std::snprintf(entry.my_call, sizeof entry.my_call, "%-12s", "W1AW");
        std::snprintf(entry.my_precedence, sizeof entry.my_precedence, "A");
        std::snprintf(entry.my_check, sizeof entry.my_check, "99");
        std::snprintf(entry.my_section, sizeof entry.my_section, "CT ");
        std::snprintf(entry.my_points, sizeof entry.my_points, "1");
        std::snprintf(entry.my_mode, sizeof entry.my_mode, "CW");
        mine = entry;
        EXPECT_EQ(kf_create(&mine_file, "rigss.dat", record_buffer, kRecordBufferBytes), 0);
        EXPECT_EQ(kf_add(&mine_file, mine_table), 0);
        EXPECT_EQ(kf_close(&mine_file), 0);
        if (before) before();
      });
}

Keys& all_qsos(Keys& keys) {
  return keys.key("Esc").text("P").text("A");
}

// ---------------------------------------------------------------------------------------------
// All QSOs

struct SheetCase {
  const char* name;
  int contacts;
  bool short_calls;
  const char* fixture;
};

class AllQsosSheets : public ::testing::TestWithParam<SheetCase> {};

TEST_P(AllQsosSheets, StreamIsByteExact) {
  const SheetCase& c = GetParam();
  TempDir dir;
  prepare_print(dir);
  Keys keys = logged(numbered_log(c.contacts, c.short_calls));
  keys.key("F9");
  all_qsos(keys).key("Enter");
  ScenarioResult r = run_print(dir, keys);
  EXPECT_STREAM(dir.read("lpt1.prn"), c.fixture);
  EXPECT_TRUE(screen_has(r, "QSOs Printed: " + std::to_string(c.contacts))) << r.screen_text();
  EXPECT_EQ(dump_log(dir).size(), static_cast<std::size_t>(c.contacts)) << "the log is unchanged";
}

INSTANTIATE_TEST_SUITE_P(Logs, AllQsosSheets,
                         ::testing::Values(SheetCase{"TwentyFour", 24, true, "log24.prn.txt"},
                                           SheetCase{"TwentyThree", 23, true, "log23.prn.txt"},
                                           SheetCase{"HundredTen", 110, false, "log110.prn.txt"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(AllQsos, AsteriskMarksTheFirstContactWithPointsOfASection) {
  TempDir dir;
  prepare_print(dir);
  Keys keys = logged(kThreeCt);
  all_qsos(keys.key("F9")).key("Enter");
  ScenarioResult r = run_print(dir, keys);
  EXPECT_STREAM(dir.read("lpt1.prn"), "asterisk3.prn.txt");
  EXPECT_TRUE(r.was_presented("Press Esc to stop Printer.")) << "on the terminal while printing";
  EXPECT_EQ(r.row_text(kCallRow).substr(kYoursCol, 12), std::string(12, ' '))
      << "the form is clean as before the print, not the dupe sheet's last (W1AW)\n"
      << r.screen_text();
  const auto rows = entry_order(dump_log(dir));
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[1].points(), "1") << "the log keeps its points";
  EXPECT_EQ(rows[0].on_off(), "ON ") << "and its marks";
}

TEST(AllQsos, PrinterCodesComeFromTheOptions) {
  struct Case {
    const char* codes;  // condensed on, off, emphasis on, off
    std::string start;  // the first bytes
    std::string end;    // the closing footer
  };
  const Case cases[] = {
      {"\x0f\x12"
       "EF",
       "\r\x1b\x0fPellow-SS Software\x1b\x12\n\n\n\r\t\t\t \x1b"
       "EA R R L",
       "\r\t\t\t\t   \n\x1b"
       "EPage 1\x1b"
       "F"},
      {"\x0e\x14GH", "\r\x1b\x0ePellow-SS Software\x1b\x14\n\n\n\r\t\t\t \x1bGA R R L",
       "\r\t\t\t\t   \n\x1bGPage 1\x1bH"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    prepare_print(dir, c.codes);
    Keys keys = logged({kThreeCt[1]});
    all_qsos(keys.key("F9")).key("Enter");
    run_print(dir, keys);
    const std::string out = dir.read("lpt1.prn");
    SCOPED_TRACE(readable(out));
    EXPECT_EQ(out.substr(0, c.start.size()), c.start);
    ASSERT_GE(out.size(), c.end.size());
    EXPECT_EQ(out.substr(out.size() - c.end.size()), c.end);
  }
}

TEST(AllQsos, EscWhilePrintingStopsAfterTheLineWithoutTheDupeSheet) {
  // Esc waits in the keyboard when the first line is out; a key closes "Printer STOPPED".
  for (const bool close_box : {false, true}) {
    SCOPED_TRACE(close_box ? "after the message" : "the message");
    TempDir dir;
    prepare_print(dir);
    Keys keys = logged(kThreeCt);
    all_qsos(keys.key("F9")).key("Enter").key("Esc");
    if (close_box) keys.key("F9");
    ScenarioResult r = run_print(dir, keys);
    if (close_box) {
      EXPECT_STREAM(dir.read("lpt1.prn"), "stopped.prn.txt");
      EXPECT_TRUE(screen_has(r, "QSOs Printed: 1")) << r.screen_text();
    } else {
      EXPECT_TRUE(screen_has(r, "Printer STOPPED - Esc key.")) << r.screen_text();
      EXPECT_FALSE(screen_has(r, "Press Esc to stop Printer.")) << "the progress window closed";
    }
  }
}

TEST(AllQsos, EmptyLogPrintsNothingAndCountsNothing) {
  TempDir dir;
  prepare_print(dir);
  Keys keys;
  keys.text("y");
  all_qsos(keys).key("Enter");
  ScenarioResult r = run_print(dir, keys);
  EXPECT_EQ(dir.read("lpt1.prn"), "");
  EXPECT_FALSE(screen_has(r, "QSOs Printed")) << r.screen_text();
  EXPECT_FALSE(screen_has(r, "Press Esc to stop Printer.")) << "the progress window is closed";
}

TEST(AllQsos, EscInTheStartDialogPrintsNothing) {
  TempDir dir;
  prepare_print(dir);
  Keys keys = logged(kThreeCt);
  all_qsos(keys.key("F9")).key("Esc");
  ScenarioResult r = run_print(dir, keys);
  EXPECT_EQ(dir.read("lpt1.prn"), "");
  EXPECT_FALSE(screen_has(r, "QSOs Printed"));
}

TEST(AllQsos, StartDialogAsksToAlignThePaper) {
  TempDir dir;
  prepare_print(dir);
  Keys keys = logged(kThreeCt);
  all_qsos(keys.key("F9"));
  ScenarioResult r = run_print(dir, keys);
  EXPECT_NE(r.row_text(10).find(" Print Contest Log "), std::string::npos) << r.screen_text();
  EXPECT_TRUE(screen_has(r, "\xF9 Align paper in printer")) << r.screen_text();
  EXPECT_TRUE(screen_has(r, "\xF9 Press Enter to print")) << r.screen_text();
  EXPECT_TRUE(screen_has(r, "or Esc to cancel"));
  EXPECT_EQ(r.attr_at(25 + 6, 10), 0x1E) << "the title in yellow on blue";
}

// ---------------------------------------------------------------------------------------------
// The printer not ready

TEST(PrinterNotReady, AsksAgainOnEnterAndEscCancelsThePrint) {
  for (const bool cancel : {false, true}) {
    SCOPED_TRACE(cancel ? "Esc" : "Enter");
    TempDir dir;
    prepare_print(dir);
    ASSERT_EQ(mkdir(dir.file("lpt1.prn").c_str(), 0755), 0);  // the device cannot be written
    Keys keys = logged(kThreeCt);
    all_qsos(keys.key("F9")).key("Enter");  // Enter: try again
    if (cancel) keys.key("Esc").key("Esc");
    ScenarioResult r = run_print(dir, keys);
    if (cancel) {
      EXPECT_FALSE(screen_has(r, "Make PRINTER Ready.")) << r.screen_text();
      EXPECT_FALSE(screen_has(r, " Print Contest Log ")) << "no start dialog";
      EXPECT_EQ(beeps_of(r, kLow), 2);
    } else {
      EXPECT_NE(r.row_text(12).find("Make PRINTER Ready."), std::string::npos) << r.screen_text();
      EXPECT_NE(r.row_text(14).find(" Esc=Cancel    Enter=Retry"), std::string::npos);
      EXPECT_EQ(r.attr_at(30, 12) >> 4, 4) << "a red box";
      EXPECT_EQ(beeps_of(r, kLow), 2) << "one low beep each time it asks";
    }
  }
}

// An executable script in the contest directory, to be named as the printer command.
void printer_script(const TempDir& dir, const std::string& name, const std::string& body) {
  dir.write(name, body);
  ASSERT_EQ(chmod(dir.file(name).c_str(), 0755), 0);
}

// The three CT contacts printed with All QSOs through the printer command `command`: the
// print steps over six keys (three log lines, three dupe lines), `then` answers the
// "Make PRINTER Ready." of a job that could not be delivered.
ScenarioResult print_through(const TempDir& dir, const char* command, const char* then) {
  Keys keys = logged(kThreeCt);
  all_qsos(keys.key("F9")).key("Enter");
  fillers(keys, 6).key(then);
  return run_print(dir, keys, [command] { setenv("PELLOW_PRINTER", command, 1); });
}

// A printer command that fails twice (it ends with an error status) and then works.
constexpr const char* kFlakyPrinter =
    "#!/bin/sh\n"
    "n=$(cat tries 2>/dev/null || echo 0)\n"
    "echo $((n + 1)) > tries\n"
    "if [ \"$n\" -ge 2 ]; then cat > paper.prn; else cat > /dev/null; exit 1; fi\n";

TEST(PrinterNotReady, ThenReadyDeliversTheWholeJob) {
  TempDir dir;
  prepare_print(dir);
  printer_script(dir, "flaky", kFlakyPrinter);
  // Enter at "Make PRINTER Ready." once the job has failed twice.
  ScenarioResult r = print_through(dir, "./flaky", "Enter");
  EXPECT_EQ(dir.read("tries"), "3\n");
  EXPECT_STREAM(dir.read("paper.prn"), "asterisk3.prn.txt");
  EXPECT_EQ(beeps_of(r, kLow), 1) << "asked once";
  EXPECT_TRUE(screen_has(r, "QSOs Printed: 3")) << r.screen_text();
  EXPECT_FALSE(dir.exists("lpt1.prn"));
}

TEST(PrinterNotReady, GivingUpKeepsTheJobInLpt1Prn) {
  TempDir dir;
  prepare_print(dir);
  printer_script(dir, "broken", "#!/bin/sh\ncat > /dev/null; exit 1\n");
  ScenarioResult r = print_through(dir, "./broken", "Esc");
  EXPECT_STREAM(dir.read("lpt1.prn"), "asterisk3.prn.txt");
  EXPECT_TRUE(screen_has(r, "Printout kept in LPT1.PRN.")) << r.screen_text();
}

// ---------------------------------------------------------------------------------------------
// Choose QSOs

// From QSO entry to the field list, the bar moved down to `line`, chosen.
Keys& choose_line(Keys& keys, int line) {
  keys.key("Esc").text("P").text("C");
  for (int i = 1; i < line; ++i) keys.key("Down");
  return keys.key("Enter");
}

// The calls printed to the printer, in order.
std::vector<std::string> printed_calls(const std::string& stream) {
  std::vector<std::string> calls;
  std::istringstream in(stream);
  std::string line;
  while (std::getline(in, line)) {
    if (line.compare(0, 2,
                     "\x1b"
                     "F") == 0)
      line.erase(0, 2);  // emphasis off after the header
    if (line.size() > 60 && line.compare(0, 5, "\r 20 ") == 0) {
      std::string call = line.substr(49, 11);
      call.erase(call.find_last_not_of(' ') + 1);
      calls.push_back(call);
    }
  }
  return calls;
}

TEST(ChooseQsos, SectionFromTheFormPrintsItsContactsWithTheAsterisk) {
  TempDir dir;
  prepare_print(dir);
  Keys keys = logged(kChooseLog);
  choose_line(keys, 5).key("F2").key("Enter");
  ScenarioResult r = run_print(dir, keys);
  EXPECT_STREAM(dir.read("lpt1.prn"), "choose_ct.prn.txt");
  EXPECT_TRUE(screen_has(r, "QSOs Printed: 4")) << r.screen_text();
  EXPECT_TRUE(r.was_presented("Press Esc to stop Printer.")) << "on the terminal while printing";
}

TEST(ChooseQsos, SearchWindowStartsWithTheValueInTheForm) {
  TempDir dir;
  prepare_print(dir);
  Keys keys = logged(kChooseLog);
  choose_line(keys, 5);
  ScenarioResult r = run_print(dir, keys);
  EXPECT_NE(r.row_text(9).find(" Search Characters "), std::string::npos) << r.screen_text();
  EXPECT_NE(r.row_text(11).find(" Section: CT"), std::string::npos) << r.screen_text();
  EXPECT_NE(r.row_text(3).find(" Choose QSOs "), std::string::npos);
  EXPECT_EQ(r.attr_at(27, 3), 0x1F) << "the field list's title inactive";
  EXPECT_NE(r.row_text(24).find("F2-Printer F3-File Esc-Cancel"), std::string::npos)
      << r.row_text(24);
}

TEST(ChooseQsos, FieldListShowsTheSevenFields) {
  TempDir dir;
  prepare_print(dir);
  Keys keys = logged(kChooseLog);
  keys.key("Esc").text("P").text("C");
  ScenarioResult r = run_print(dir, keys);
  const char* labels[] = {"Call", "Number", "Prec", "Chek", "Section", "Band", "Freq"};
  for (int i = 0; i < 7; ++i) {
    std::string label = std::string("  ") + labels[i];
    label.resize(15, ' ');  // the interior of the 17-column window
    EXPECT_EQ(r.row_text(4 + i).substr(26, 15), label) << r.screen_text();
  }
  EXPECT_EQ(r.attr_at(26, 4), 0x70) << "the bar on Call";
  EXPECT_NE(r.row_text(24).find("Enter-Select"), std::string::npos) << r.row_text(24);
}

TEST(ChooseQsos, EscWhilePrintingStopsWithTheCountSoFar) {
  TempDir dir;
  prepare_print(dir);
  Keys keys = logged(kChooseLog);
  // Band 20 matches every contact; Esc waits in the keyboard after the first, F9 closes
  // "Printer STOPPED".
  choose_line(keys, 6).key("F2").key("Enter").key("Esc").key("F9");
  ScenarioResult r = run_print(dir, keys);
  EXPECT_TRUE(screen_has(r, "QSOs Printed: 1")) << r.screen_text();
  EXPECT_EQ(printed_calls(dir.read("lpt1.prn")), std::vector<std::string>({"W1AW"}));
}

TEST(ChooseQsos, PatternRules) {
  struct Case {
    const char* what;
    std::vector<Qso> log;
    int line;
    Keys edit;  // after the field is chosen, before F2
    std::vector<std::string> calls;
  };
  const std::vector<Qso> numbers = {{"W1AA", "12", "A", "99", "CT", "1"},
                                    {"W1AB", "120", "A", "99", "CT", "1"},
                                    {"W1AC", "125", "A", "99", "CT", "1"},
                                    {"W1AD", "12", "A", "99", "CT", "1"}};
  const std::vector<Qso> calls = {{"W1AW", "1", "A", "99", "CT", "1"},
                                  {"K1W1", "2", "A", "99", "CT", "1"},
                                  {"W1XYZ", "3", "A", "99", "CT", "1"},
                                  {"W2W1", "4", "A", "99", "CT", "1"}};
  const Case cases[] = {
      {"number 12 is not 120", numbers, 2, Keys(), {"W1AA", "W1AD"}},
      {"lower-case w1 is a prefix",
       calls,
       1,
       Keys().text("w1").key("Del").key("Del").key("Del"),
       {"W1AW", "W1XYZ"}},
      {"a blank field prints every contact",
       calls,
       1,
       Keys().key("Del").key("Del").key("Del").key("Del"),
       {"W1AW", "K1W1", "W1XYZ", "W2W1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    prepare_print(dir);
    Keys keys = logged(c.log);
    choose_line(keys, c.line).append(c.edit).key("F2").key("Enter");
    ScenarioResult r = run_print(dir, keys);
    EXPECT_EQ(printed_calls(dir.read("lpt1.prn")), c.calls);
    EXPECT_TRUE(screen_has(r, "QSOs Printed: " + std::to_string(c.calls.size())))
        << r.screen_text();
  }
}

TEST(ChooseQsos, NoMatchSaysSoWithTheLowBeep) {
  TempDir dir;
  prepare_print(dir);
  Keys keys = logged(kChooseLog);
  choose_line(keys, 1).text("X").key("F2").key("Enter");
  ScenarioResult r = run_print(dir, keys);
  EXPECT_TRUE(screen_has(r, "No matching QSOs found.")) << r.screen_text();
  EXPECT_EQ(beeps_of(r, kLow), 1);
  EXPECT_EQ(printed_calls(dir.read("lpt1.prn")).size(), 0u);
}

TEST(ChooseQsos, FileTwiceHoldsOnlyTheLastSelectionWithCrLfAndNoCodes) {
  TempDir dir;
  prepare_print(dir);
  Keys keys = logged(kChooseLog);
  choose_line(keys, 5).key("F3");              // Section CT to the file
  fillers(keys, kChooseLog.size()).key("F9");  // "QSOs Printed: 4" closed
  // Back in the field list: Call, k1 typed over the call of the form (K1CT).
  keys.key("Enter").text("k1").key("Del").key("Del").key("F3");
  ScenarioResult r = run_print(dir, keys);
  EXPECT_STREAM(dir.read("printss.dat"), "choose_file.prn.txt");
  EXPECT_TRUE(screen_has(r, "QSOs Printed: 2")) << r.screen_text();
  EXPECT_FALSE(screen_has(r, "Print Contest Log")) << "no start dialog for the file";
  EXPECT_EQ(dir.read("lpt1.prn"), "") << "nothing went to the printer";
}

TEST(ChooseQsos, ResultsFileThatCannotBeCreatedPrintsNothing) {
  TempDir dir;
  prepare_print(dir);
  ASSERT_EQ(mkdir(dir.file("printss.dat").c_str(), 0755), 0);
  Keys keys = logged(kChooseLog);
  choose_line(keys, 5).key("F3");
  ScenarioResult r = run_print(dir, keys);
  EXPECT_TRUE(screen_has(r, "ERROR: PRINTSS.DAT")) << r.screen_text();
  EXPECT_EQ(r.attr_at(30, 12) >> 4, 4) << "the error box";
  EXPECT_EQ(dir.read("lpt1.prn"), "");
}

TEST(ChooseQsos, EscInTheListLeavesTheFormAsItWas) {
  TempDir dir;
  prepare_print(dir);
  Keys keys = logged(kChooseLog);
  keys.key("F9").key("Esc").text("P").text("C").key("Esc");  // the form blank before
  ScenarioResult r = run_print(dir, keys);
  EXPECT_EQ(r.row_text(kCallRow).substr(kYoursCol, 12), std::string(12, ' ')) << r.screen_text();
}

TEST(PrintAndChoose, TheFormShowsAfterwardsTheContactItShowedBefore) {
  // Before: K1ABC paged to (not the last the print reads), or a clean form. The QSO window
  // after the print is compared with a run that stops before it.
  struct Case {
    const char* what;
    Keys before;
    Keys print;  // ends back in QSO entry
  };
  auto paged = [] {
    Keys k = logged(kThreeCt);
    return k.key("PgUp");
  };
  auto clean = [] {
    Keys k = logged(kThreeCt);
    return k.key("F9");
  };
  auto print_all = [] {
    Keys k;
    all_qsos(k).key("Enter");  // "QSOs Printed: 3" stays over the form
    return k;
  };
  auto choose_ct = [] {
    Keys k;
    choose_line(k, 5).key("F2").key("Enter");
    fillers(k, 3).key("Space").key("Esc").key("Esc");  // the message, the list, the menu
    return k;
  };
  const Case cases[] = {
      {"All QSOs on a contact paged to", paged(), print_all()},
      {"All QSOs on a clean form", clean(), print_all()},
      {"Choose QSOs on a contact paged to", paged(), choose_ct()},
      {"Choose QSOs on a clean form", clean(), choose_ct()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir plain, printed;
    prepare_print(plain);
    prepare_print(printed);
    ScenarioResult want = run_print(plain, Keys(c.before).key("Esc").key("Esc"));
    Keys keys = c.before;
    ScenarioResult r = run_print(printed, keys.append(c.print));
    ASSERT_FALSE(printed.read("lpt1.prn").empty()) << r.screen_text();
    for (int row = kCallRow; row <= kBandRow; ++row)  // the Yours column, left of any box
      EXPECT_EQ(r.row_text(row).substr(0, 20), want.row_text(row).substr(0, 20))
          << "row " << row << "\n"
          << r.screen_text();
  }
}

}  // namespace

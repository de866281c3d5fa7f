// Randomized robustness runs: a few thousand keys of a hurried operator per seeded run (calls,
// numbers, sections good and bad, every key the console knows, menu letters and answers), on the
// whole program with its shipped data files and a moving clock. Each run must end through the
// quit path and leave sound files: both record files walk cleanly, every call is logged once,
// the numbers sent grow with the entry order, the points total agrees with the log, and a second
// run continues the log and numbers on from its last contact.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "app/app.h"
#include "random_keys.h"
#include "shell/message.h"
#include "shell/startup.h"
#include "ss_support.h"

namespace {

// How the operator's hands move: a mix of everything, a busy hour of contacts and corrections,
// or keys struck at random (named keys and raw codes) between the rest.
enum class Hands { kMixed, kBusy, kWild };

// One seeded run: the seed, the number of random keys, the clock's start and its step per key.
struct MonkeyRun {
  unsigned seed;
  int keys;
  std::int64_t start;  // local seconds
  int key_step_ms;
  Hands hands;
};

const MonkeyRun kRuns[] = {
    {1, 2500, 784069200, 1500, Hands::kMixed},      // Saturday 21:00, slow hands
    {7, 3000, 784074600, 4000, Hands::kMixed},      // 22:30, crosses midnight after 6000 s
    {42, 3000, 784079400, 700, Hands::kBusy},       // 23:50, crosses midnight quickly
    {1994, 2000, 784069200, 20, Hands::kWild},      // keys as fast as they come
    {31337, 3500, 784155000, 9000, Hands::kMixed},  // Sunday 20:50: into Monday, past the end
    {2718, 4000, 784072800, 300, Hands::kBusy},     // a busy hour around 22:00
    {4242, 3000, 788914800, 2000, Hands::kWild},    // 31 December 23:00: into a new year
    {8086, 3000, 784069200, 60000, Hands::kMixed},  // a minute a key: two days and more
    {6502, 3500, 784083000, 0, Hands::kBusy},       // Sunday 00:50, the clock standing still
    {1200, 2500, 784076400, 900, Hands::kWild},     // 23:00, crossing midnight
    {1225, 100000, 784069200, 150, Hands::kMixed},  // a storm of 100,000 keys (also ASan)
};

const char* const kKeyNames[] = {
    "F1",        "F2",     "F3",         "F4",    "F5",       "F6",        "F7",  "F8",
    "F9",        "F10",    "Esc",        "Enter", "Tab",      "Shift+Tab", "Up",  "Down",
    "Left",      "Right",  "Home",       "End",   "PgUp",     "PgDn",      "Ins", "Del",
    "Backspace", "Alt+F4", "Ctrl+Enter", "Space", "Shift+F1",
};
const char* const kSections[] = {"CT",  "ema", "ME", "nh",  "WMA", "eny", "SNJ", "wny", "EPA",
                                 "mdc", "NFL", "pr", "STX", "lax", "SCV", "ewa", "OR",  "wv",
                                 "IL",  "co",  "NE", "ab",  "ONS", "ter", "XX",  "zz",  "on",
                                 "n",   "E",   "S",  "QQQ", "1",   "w"};
const char kMenuLetters[] = "WTPFLOQNEDBMCVARUwtpflo";

constexpr int kAltX = 173;
constexpr int kEnter = 13;

class Monkey : public RandomKeys {
 public:
  Monkey(unsigned seed, Hands hands) : RandomKeys(seed), hands_(hands) {}

 private:
  // A call sign: now and then one already typed, as when a station is worked twice.
  std::string call() {
    if (!calls_.empty() && chance(30)) return calls_[pick(static_cast<int>(calls_.size()))];
    calls_.push_back(fresh_call());
    return calls_.back();
  }

  std::string fresh_call() {
    std::string s;
    for (int i = 0, n = 1 + pick(2); i < n; ++i) s += letter();
    s += digit();
    for (int i = 0, n = 1 + pick(3); i < n; ++i) s += letter();
    if (chance(5)) {
      s += '/';
      s += digit();
    }
    if (chance(3)) s = std::string(12 + pick(4), letter());  // over-long
    return s;
  }

  // A whole contact typed field by field, sometimes with a slip, then F3.
  void contact() {
    // Back to QSO entry from wherever the last keys left the program: from the form Esc opens
    // the menu and W, Q choose " QSO Entry "; from the menu Esc goes there and F9 clears W, Q.
    if (chance(70)) {
      key("Esc");
      text("WQ");
      key("F9");
    } else if (chance(60)) {
      key("F9");
    }
    text(call(), chance(20));
    key("Tab");
    std::string numb(1 + pick(4), '0');
    for (char& c : numb) c = digit();
    text(numb);
    if (numb.size() < 4) key("Tab");
    codes_.push_back("QABUMSqX"[pick(8)]);
    text(std::string(1, digit()) + digit());
    // Mostly the right section: the first entries of the table are all valid.
    const std::string sect = kSections[pick(chance(80) ? 24 : std::size(kSections))];
    text(sect);
    if (chance(15)) key(kKeyNames[pick(std::size(kKeyNames))]);
    if (chance(20)) {
      if (sect.size() < 3) key("Tab");
      codes_.push_back("01 2"[pick(4)]);
    }
    key("F3");
    if (chance(30)) key("F9");
  }

  void to_entry() {
    key("Esc");
    text("WQ");
    key("F9");
  }

  // Through the log and at its contacts: browse, find, then change or erase what is shown.
  void edit() {
    if (chance(70)) to_entry();
    if (chance(20)) key("F7");
    if (chance(25)) {
      text(call());
      key("F5");
    } else {
      for (int i = 0, n = 1 + pick(6); i < n; ++i) key(chance(60) ? "PgUp" : "PgDn");
    }
    const int what = pick(10);
    if (what < 4) {
      // Change one field of the contact shown, and store it.
      for (int i = 0, n = pick(5); i < n; ++i) key("Tab");
      switch (pick(4)) {
        case 0:
          text(call());
          break;
        case 1:
          text(kSections[pick(std::size(kSections))]);
          break;
        case 2:
          codes_.push_back("01 "[pick(3)]);
          break;
        default:
          text(std::string(1, digit()) + digit());
          break;
      }
      key("F4");
    } else if (what < 7) {
      key("F6");
      codes_.push_back(chance(40) ? 'y' : 'n');
    } else if (what < 8) {
      key("Alt+F4");
      text(std::to_string(pick(24)) + ":" + std::to_string(pick(60)));
      key(chance(50) ? "Enter" : "Esc");
    } else {
      key("F8");
      text(call());
      key("Tab");
      text(std::to_string(pick(2000)));
      key(chance(50) ? "F2" : "F4");
      key("Esc");
    }
  }

  // The notepad: long lines, many lines, and its editing keys.
  void notepad() {
    key("F10");
    for (int i = 0, n = 1 + pick(12); i < n; ++i) {
      std::string line;
      for (int j = 0, m = pick(120); j < m; ++j) line += static_cast<char>(' ' + pick(95));
      text(line);
      const char* const edit_keys[] = {"Enter", "Enter", "Backspace", "Del",  "Ins",  "F6",
                                       "Home",  "End",   "Up",        "Down", "PgUp", "PgDn",
                                       "Tab",   "F9",    "Left",      "Right"};
      for (int j = 0, m = 1 + pick(4); j < m; ++j) key(edit_keys[pick(std::size(edit_keys))]);
    }
    key(chance(50) ? "F10" : "Esc");
  }

  // A menu item, then a few keys for whatever it opened.
  void menu_item() {
    key("Esc");
    const char* const items[] = {"TB", "TE", "PC", "PV", "PA", "FB", "FD", "FR", "FC", "FA",
                                 "LE", "OM", "OA", "OC", "OU", "OV", "TM", "TD", "WN"};
    text(items[pick(std::size(items))]);
    for (int i = 0, n = pick(8); i < n; ++i) {
      if (chance(50))
        key(kKeyNames[pick(std::size(kKeyNames))]);
      else
        codes_.push_back(chance(30) ? digit() : chance(50) ? 'y' : letter());
    }
  }

  void step() override {
    if (chance(1) && chance(20)) {  // now and then a new contest, the old log put away
      key("Esc");
      text("LN");
      codes_.push_back(chance(50) ? 'y' : 'n');
      return;
    }
    if (hands_ == Hands::kBusy && chance(60)) return chance(75) ? contact() : edit();
    if (chance(2)) return notepad();
    if (chance(4)) return menu_item();
    if (hands_ == Hands::kWild && chance(40)) {
      if (chance(50))
        codes_.push_back(1 + pick(255));
      else
        key(kKeyNames[pick(std::size(kKeyNames))]);
      return;
    }
    const int roll = pick(100);
    if (roll < 5) {
      edit();
    } else if (roll < 15) {
      contact();
    } else if (roll < 22) {
      text(call(), chance(30));
      if (chance(50)) key("Tab");
    } else if (roll < 32) {
      std::string s;
      for (int i = 0, n = 1 + pick(5); i < n; ++i) s += digit();
      text(s);
      if (chance(50)) key("Tab");
    } else if (roll < 40) {
      text(kSections[pick(std::size(kSections))]);
      if (chance(40)) key("Tab");
    } else if (roll < 45) {
      const char* prec = "QABUMSXqab&";
      codes_.push_back(prec[pick(static_cast<int>(std::strlen(prec)))]);
    } else if (roll < 75) {
      key(kKeyNames[pick(std::size(kKeyNames))]);
    } else if (roll < 80) {
      key("F3");  // add the contact
    } else if (roll < 83) {
      key("F9");
    } else if (roll < 87) {
      codes_.push_back(chance(50) ? 'y' : 'n');
    } else if (roll < 93) {
      codes_.push_back(kMenuLetters[pick(static_cast<int>(std::strlen(kMenuLetters)))]);
    } else if (roll < 95) {
      key("Esc");
      codes_.push_back(kMenuLetters[pick(static_cast<int>(std::strlen(kMenuLetters)))]);
    } else if (roll < 97) {
      key("Alt+X");  // the quit question, answered no
      codes_.push_back(chance(50) ? 'n' : 'N');
    } else {
      codes_.push_back(1 + pick(255));  // a raw code
    }
  }

  Hands hands_;
  std::vector<std::string> calls_;
};

// A key that may put the quit question: Alt+X, the " Exit/Quit " letter, or Enter (on that item).
bool may_ask_quit(int code) {
  return code == kAltX || code == 'E' || code == 'e' || code == kEnter || code == 10;
}

// The script with every yes that could answer a quit question turned into no.
std::vector<int> without_early_quit(std::vector<int> codes) {
  for (std::size_t i = 1; i < codes.size(); ++i)
    if ((codes[i] == 'y' || codes[i] == 'Y') && may_ask_quit(codes[i - 1])) codes[i] = 'n';
  return codes;
}

// The child's outside programs: a shell and a pager that return at once, no companion program.
void quiet_outside() {
  setenv("SHELL", "/bin/true", 1);
  setenv("PAGER", "true", 1);
  unsetenv("PELLOW_PRINTER");
}

ScenarioResult run_codes(const TempDir& dir, const std::vector<int>& codes, const MonkeyRun& run) {
  return run_scenario(
      dir.path(),
      [&](HeadlessConsole& con) {
        note_keys_left_at_exit(con);
        con.set_host_time(run.start);
        con.set_key_step_ms(run.key_step_ms);
        for (int c : codes) con.press_code(c);
      },
      [] {
        quiet_outside();
        static char arg0[] = "pellow-ss";
        static char arg1[] = "/@";
        char* argv[] = {arg0, arg1, nullptr};
        app_main(ss_rules(), 2, argv);
      });
}

bool sanitizer_report(const std::string& err) {
  return err.find("Sanitizer") != std::string::npos ||
         err.find("runtime error") != std::string::npos;
}

// Checks the files a finished run leaves; returns the log in entry order.
std::vector<LogRow> check_files(const TempDir& dir) {
  std::string out;
  EXPECT_EQ(run_command(bin_path("kfdump") + " --table ssmine '" + dir.file("rigss.dat") +
                            "' 2>&1 >/dev/null",
                        &out),
            0)
      << out;
  const std::vector<LogRow> rows = entry_order(dump_log(dir));
  std::set<std::string> calls;
  int points = 0;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    std::string upper = rows[i].call();
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_TRUE(calls.insert(upper).second) << "logged twice: " << rows[i].call();
    if (i > 0) {
      EXPECT_LT(rows[i - 1].fields[2], rows[i].fields[2]) << "entry numbers repeat";
      EXPECT_LT(std::atoi(rows[i - 1].number_sent().c_str()),
                std::atoi(rows[i].number_sent().c_str()))
          << rows[i - 1].call() << " then " << rows[i].call();
    }
    if (rows[i].points() != "0") points += 2;
  }
  const std::string options = dir.read("pelss.opt");
  EXPECT_EQ(options.size(), 25u);
  EXPECT_EQ(options_points(options), points) << "the points total disagrees with the log";
  EXPECT_FALSE(dir.exists("temp.$$$"));
  return rows;
}

TEST(Monkey, RandomOperatorsLeaveSoundLogsThatContinue) {
  // PELLOW_MONKEY_RUNS=N adds N more seeds (1000 on) to the table, for a longer hunt.
  std::vector<MonkeyRun> runs(std::begin(kRuns), std::end(kRuns));
  if (const char* more = std::getenv("PELLOW_MONKEY_RUNS"))
    for (int i = 0; i < std::atoi(more); ++i) {
      MonkeyRun run = kRuns[i % std::size(kRuns)];
      run.seed = 1000 + i;
      runs.push_back(run);
    }
  const auto failures = [] {
    return ::testing::UnitTest::GetInstance()->current_test_info()->result()->total_part_count();
  };
  for (const MonkeyRun& run : runs) {
    SCOPED_TRACE("seed " + std::to_string(run.seed));
    const int failures_before = failures();
    TempDir dir;
    prepare_contest(dir);
    std::vector<int> codes = without_early_quit(Monkey(run.seed, run.hands).script(run.keys));
    codes.insert(codes.begin(), 'y');  // start the contest
    for (const char* k : {"Esc", "Esc", "Alt+X"}) codes.push_back(headless_key_code(k));
    codes.push_back('y');

    ScenarioResult r = run_codes(dir, codes, run);
    EXPECT_FALSE(r.script_ended) << "the quit at the end was not reached:\n" << r.screen_text();
    EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
    EXPECT_FALSE(sanitizer_report(r.err)) << r.err;
    EXPECT_EQ(dir.read("keys.left"), "0") << "the program ended before its last keys";
    if (r.exit_code != 0) continue;
    const std::vector<LogRow> rows = check_files(dir);
    if (failures() != failures_before) continue;

    // A second start continues the log and numbers on from its last contact; when its keys
    // are done, the screen is kept and the program quits as Alt+X, y would.
    prepare_contest(dir);
    const int last = rows.empty() ? 0 : std::atoi(rows.back().number_sent().c_str());
    Keys again;
    again.text("y").contact("0ZZ0ZZ0", "5", "A", "77", "CT", "1");
    ScenarioResult second = run_ss_with(
        dir, again,
        [](HeadlessConsole& con) {
          con.on_script_end([&con] {
            if (std::FILE* f = std::fopen("screen.final", "wb")) {
              const std::string text = con.screen_text();
              std::fwrite(text.data(), 1, text.size(), f);
              std::fclose(f);
            }
            quit_steps();
          });
        },
        quiet_outside);
    EXPECT_EQ(second.exit_code, 0) << second.screen_text() << second.err;
    EXPECT_FALSE(sanitizer_report(second.err)) << second.err;
    const std::vector<LogRow> after = check_files(dir);
    ASSERT_EQ(after.size(), rows.size() + 1);
    EXPECT_EQ(after.back().call(), "0ZZ0ZZ0     ");
    EXPECT_EQ(std::atoi(after.back().number_sent().c_str()), last + 1);

    // The figures on the screen are those of the log: its counting contacts and sections.
    std::set<std::string> sections;
    int counting = 0;
    for (const LogRow& row : after)
      if (row.points() != "0") {
        ++counting;
        sections.insert(row.section());
      }
    const std::string screen = dir.read("screen.final");
    ASSERT_EQ(screen.size(), 25u * 81 - 1);
    auto figure = [&](int row, int col, int width) {
      return std::atol(screen.substr(row * 81 + col, width).c_str());
    };
    EXPECT_EQ(figure(kNumbRow, kMineCol, 4), last + 2) << "the number to send next";
    EXPECT_EQ(figure(kSectionsRow, 14, 8), static_cast<long>(sections.size())) << screen;
    EXPECT_EQ(figure(kScoreRow, 14, 8), static_cast<long>(sections.size()) * 2 * counting)
        << screen;
  }
}

}  // namespace

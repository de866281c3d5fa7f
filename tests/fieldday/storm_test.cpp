// A storm of 100,000 random keys on Pellow-FD (weighted towards the keys its screens use:
// contacts typed field by field, F3, paging, changes, erases, the stamped change, searching, the
// mine screen, the notepad and the menu), in the normal and the AddressSanitizer builds. The
// run must end through the quit path, and both record files must walk cleanly with kfdump.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "fd_support.h"
#include "platform/headless.h"
#include "random_keys.h"

namespace {

const char* const kKeyNames[] = {
    "F1",   "F2",   "F3",   "F4",        "F5",     "F6",         "F7",
    "F8",   "F9",   "F10",  "Esc",       "Enter",  "Tab",        "Shift+Tab",
    "Up",   "Down", "Left", "Right",     "Home",   "End",        "PgUp",
    "PgDn", "Ins",  "Del",  "Backspace", "Alt+F4", "Ctrl+Enter", "Space",
};
const char* const kSections[] = {"CT",  "EMA", "wma", "ENY", "nli",   "SNJ",     "EPA", "mdc",
                                 "NFL", "STX", "lax", "SCV", "ORG",   "ewa",     "OR",  "IL",
                                 "CO",  "ab",  "ONS", "DX",  "JAPAN", "GERMANY", "XYZ", "q"};
const char* const kBands[] = {"160", "80", "40", "20", "15", "10", "6", "2", "20m", "40M", "x"};
constexpr int kAltX = 173;
constexpr int kEnter = 13;

class Storm : public RandomKeys {
 public:
  explicit Storm(unsigned seed) : RandomKeys(seed) {}

 private:
  std::string call() {
    if (!calls_.empty() && chance(30)) return calls_[pick(static_cast<int>(calls_.size()))];
    std::string s(1, letter());
    if (chance(50)) s += letter();
    s += digit();
    for (int i = 0, n = 1 + pick(3); i < n; ++i) s += letter();
    if (chance(3)) s = std::string(12 + pick(4), letter());  // over-long
    calls_.push_back(s);
    return s;
  }

  // A contact from the Call field: Call, Exch, Sect, Freq, Band, Oper (Tab after each value
  // shorter than its field), then F3.
  void contact() {
    if (chance(40)) key("F9");
    field(call(), 12);
    field(std::string(1, static_cast<char>('1' + pick(9))) + "ABCDEFab"[pick(8)], 3);
    field(kSections[pick(std::size(kSections))], 25);
    field(chance(30) ? std::to_string(1800 + pick(50000)) : "", 8);
    field(kBands[pick(std::size(kBands))], 6);
    if (chance(30)) text(call());
    key("F3");
  }
  void field(const std::string& value, std::size_t width) {
    text(value);
    if (value.size() < width) key("Tab");
  }

  void edit() {
    for (int i = 0, n = 1 + pick(5); i < n; ++i) key(chance(60) ? "PgUp" : "PgDn");
    switch (pick(5)) {
      case 0:
        for (int i = 0, n = pick(4); i < n; ++i) key("Tab");
        text(chance(50) ? call() : kSections[pick(std::size(kSections))]);
        key("F4");
        break;
      case 1:
        key("F6");
        codes_.push_back(chance(40) ? 'y' : 'n');
        break;
      case 2:
        key("Alt+F4");
        text(std::to_string(pick(32)) + std::to_string(pick(13)) + std::to_string(pick(100)));
        key(chance(50) ? "F2" : "Esc");
        break;
      case 3:
        text(call());
        key("F5");
        break;
      default:
        key("F7");
        break;
    }
  }

  void step() override {
    const int roll = pick(100);
    if (roll < 25) {
      contact();
    } else if (roll < 35) {
      edit();
    } else if (roll < 37) {
      key("F10");  // the notepad
      for (int i = 0, n = pick(60); i < n; ++i) codes_.push_back(' ' + pick(95));
      key(chance(50) ? "F10" : "Esc");
    } else if (roll < 39) {
      key("F8");  // the mine screen
      text(call());
      key("Tab");
      text(std::to_string(pick(20)) + "A");
      key(chance(50) ? "F2" : "F4");
      key("Esc");
    } else if (roll < 45) {
      key("Esc");  // a menu item, then a few keys for it
      codes_.push_back("WTPFLOQwtpfl"[pick(12)]);
      codes_.push_back("BEQCVAMDNRU"[pick(11)]);
      for (int i = 0, n = pick(6); i < n; ++i) key(kKeyNames[pick(std::size(kKeyNames))]);
    } else if (roll < 75) {
      key(kKeyNames[pick(std::size(kKeyNames))]);
    } else if (roll < 85) {
      text(call());
    } else if (roll < 90) {
      codes_.push_back(chance(50) ? 'y' : 'n');
    } else if (roll < 92) {
      key("Alt+X");  // the quit question, answered no
      codes_.push_back('n');
    } else {
      codes_.push_back(1 + pick(255));  // a raw code
    }
  }

  std::vector<std::string> calls_;
};

// Every yes that could answer a quit question (after Alt+X, the Exit letter or Enter) made no.
std::vector<int> without_early_quit(std::vector<int> codes) {
  for (std::size_t i = 1; i < codes.size(); ++i) {
    const int before = codes[i - 1];
    const bool asks = before == kAltX || before == 'E' || before == 'e' || before == 'Q' ||
                      before == 'q' || before == kEnter || before == 10;
    if ((codes[i] == 'y' || codes[i] == 'Y') && asks) codes[i] = 'n';
  }
  return codes;
}

TEST(FdStorm, A100000KeyStormEndsThroughTheQuitAndLeavesSoundFiles) {
  TempDir dir;
  prepare_fd_contest(dir);
  std::vector<int> codes = without_early_quit(Storm(1225).script(100000));
  codes.insert(codes.begin(), 'y');  // start the contest
  for (const char* k : {"Esc", "Esc", "Esc", "Alt+X"}) codes.push_back(headless_key_code(k));
  codes.push_back('y');
  ScenarioResult r = run_fd(dir, FdKeys(), [&](HeadlessConsole& con) {
    setenv("SHELL", "/bin/true", 1);  // the DOS shell and the pager return at once
    setenv("PAGER", "true", 1);
    unsetenv("PELLOW_PRINTER");
    note_keys_left_at_exit(con);
    con.set_host_time(jun2026(27, 18, 0, 0));
    con.set_key_step_ms(150);
    for (int c : codes) con.press_code(c);
  });
  EXPECT_FALSE(r.script_ended) << "the quit at the end was not reached:\n" << r.screen_text();
  EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
  EXPECT_EQ(dir.read("keys.left"), "0") << "the program ended before its last keys:\n"
                                        << r.screen_text();
  EXPECT_EQ(r.err.find("Sanitizer"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("runtime error"), std::string::npos) << r.err;
  // kfdump walks both files, checking every invariant of each.
  const std::vector<FdRow> rows = dump_fd_log(dir);
  EXPECT_GT(rows.size(), 10u) << "the storm logged contacts";
  std::printf("storm: %zu keys, %zu contacts in the log\n", codes.size(), rows.size());
  std::string out;
  EXPECT_EQ(run_command(bin_path("kfdump") + " --table fdmine '" + dir.file("rigfd.dat") +
                            "' 2>&1 >/dev/null",
                        &out),
            0)
      << out;
  std::set<std::string> contacts;
  for (const FdRow& row : rows) {
    std::string key = row.call() + "/" + row.band();
    for (char& c : key) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_TRUE(contacts.insert(key).second) << "logged twice on a band: " << key;
  }
}

}  // namespace

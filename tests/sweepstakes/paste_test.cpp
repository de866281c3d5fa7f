// Junk pasted into QSO entry: every refused character still sounds the low beep, but a refusal
// box closes at the next key waiting instead of keeping the keys behind it for its whole
// time, so that Alt+X typed after the paste is answered at once. Measured on the headless
// console's clock (the time its delays let pass), never on a wall clock.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "ss_support.h"

namespace {

// `bytes` characters of seeded random text as a paste carries it: printable ASCII, with a
// tab or a line end now and then.
std::string pasted_junk(unsigned seed, int bytes) {
  std::mt19937 gen(seed);
  std::uniform_int_distribution<int> pick(0, 99);
  std::uniform_int_distribution<int> printable(0x20, 0x7E);
  std::string text;
  for (int i = 0; i < bytes; ++i) {
    const int p = pick(gen);
    text += p == 0 ? '\t' : p == 1 ? '\r' : static_cast<char>(printable(gen));
  }
  return text;
}

int low_beeps(const ScenarioResult& r) {
  int n = 0;
  for (const BeepRecord& b : r.beeps) n += b.freq == 150;
  return n;
}

TEST(Paste, RefusalsOfPastedJunkDoNotHoldUpTheQuit) {
  struct PasteCase {
    const char* what;
    std::string text;
  };
  const PasteCase cases[] = {
      {"10 KB of random text", pasted_junk(21, 10240)},
      {"letters into the number field", "\t" + std::string(2000, 'x')},
  };
  TempDir quiet;
  prepare_contest(quiet);
  const ScenarioResult without = run_ss(quiet, Keys().text("y").quit());
  ASSERT_EQ(without.exit_code, 0) << without.screen_text();
  for (const PasteCase& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    prepare_contest(dir);
    // Alt+X comes right behind the paste, while the boxes of its refusals are still due.
    const ScenarioResult r =
        run_ss(dir, Keys().text("y").ahead(c.text).ahead_key("Alt+X").text("y"));
    EXPECT_EQ(r.exit_code, 0) << "Alt+X after the paste was not answered\n" << r.screen_text();
    EXPECT_LT(r.delayed_ms - without.delayed_ms, 1000) << "time the boxes held the keys up";
    EXPECT_GE(low_beeps(r) - low_beeps(without), 100) << "each refusal keeps its low beep";
  }
}

}  // namespace

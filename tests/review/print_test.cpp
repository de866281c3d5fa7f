// Explore
#include <gtest/gtest.h>
#include <cstdio>
#include "ss_support.h"

namespace {
TEST(PrintExplore, Three) {
  TempDir dir;
  prepare_contest(dir);
  Keys keys;
  keys.text("y");
  keys.contact("W1AW", "12", "A", "99", "CT", "", "", "20");
  keys.contact("K1ABC", "120", "B", "98", "CT", "0", "", "20");
  keys.contact("N1XYZ", "5", "Q", "97", "ME", "", "", "20");
  keys.key("Esc").text("P").text("A").key("Enter").quit();
  ScenarioResult r = run_ss(dir, keys, [](HeadlessConsole& con) { con.set_host_time(nov1994(5, 21, 0, 0)); });
  std::fprintf(stderr, "%s\n", r.screen_text().c_str());
  std::FILE* f = std::fopen("/tmp/explore.prn", "wb");
  std::string s = dir.read("lpt1.prn");
  std::fwrite(s.data(), 1, s.size(), f);
  std::fclose(f);
}
}

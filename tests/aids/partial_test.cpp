// Check partial: reading a list of calls and finding those that hold what was typed.
#include "aids/partial.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Calls = std::vector<std::string>;

const char* const kList =
    "# contest calls\r\n"
    "W1AW\r\n"
    "k1abc\n"
    "K1ABD\n"
    "  N1ABC  \n"
    "W1AW\n"  // twice: kept once
    "\n"
    "W1 AW\n"    // a blank inside: no call
    "K1ABC-X\n"  // another character: no call
    "VE3/W1AW\n"
    "KB1ABCDEFGHIJKL\n"  // too long
    "W9XYZ";             // the last line without its end

TEST(CheckPartial, ReadsAListSkippingCommentsAndWhatIsNoCall) {
  aids::PartialIndex index;
  const aids::PartialLoad load = index.load_list(kList);
  EXPECT_EQ(load.calls, 6u);
  EXPECT_EQ(load.skipped, 3u);
  EXPECT_EQ(index.size(), 6u);
}

TEST(CheckPartial, FindsTheCallsHoldingTheTypedPartInOrder) {
  aids::PartialIndex index;
  index.load_list(kList);
  index.add_call("K1ABC       ");  // from the log, already listed
  index.add_call("AA1ABC");        // from the log only
  index.add_call("w9xy");
  const struct {
    const char* typed;
    std::size_t max;
    Calls found;
    bool more;
  } cases[] = {
      {"ABC", 10, {"AA1ABC", "K1ABC", "N1ABC"}, false},
      {"abc  ", 10, {"AA1ABC", "K1ABC", "N1ABC"}, false},
      {"1AB", 10, {"AA1ABC", "K1ABC", "K1ABD", "N1ABC"}, false},
      {"1AB", 2, {"AA1ABC", "K1ABC"}, true},
      {"W1AW", 10, {"VE3/W1AW", "W1AW"}, false},
      {"W9XY", 10, {"W9XY", "W9XYZ"}, false},
      {"1AW", 1, {"VE3/W1AW"}, true},
      // Two characters: shown only when every match fits.
      {"W1", 10, {"VE3/W1AW", "W1AW"}, false},
      {"1A", 3, {}, true},
      {"1A", 6, {"AA1ABC", "K1ABC", "K1ABD", "N1ABC", "VE3/W1AW", "W1AW"}, false},
      // One character, nothing typed, nothing matching.
      {"W", 10, {}, false},
      {"", 10, {}, false},
      {"QQQ", 10, {}, false},
      // What follows a blank is not part of it.
      {"AB C", 10, {"AA1ABC", "K1ABC", "K1ABD", "N1ABC"}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    bool more = !c.more;
    EXPECT_EQ(index.matches(c.typed, c.max, &more), c.found);
    EXPECT_EQ(more, c.more);
  }
}

TEST(CheckPartial, ANewListKeepsTheLogsCallsOnceAndDropsTheOldList) {
  aids::PartialIndex index;
  index.add_call("W1AW");
  index.add_call("K1ABC");
  index.add_call("not a call");
  EXPECT_EQ(index.size(), 2u);
  index.load_list("W1AW\nN1ABC\n");
  EXPECT_EQ(index.size(), 3u);
  EXPECT_EQ(index.matches("1A", 10), (Calls{"K1ABC", "N1ABC", "W1AW"}));
  index.load_list("");
  EXPECT_EQ(index.matches("1A", 10), (Calls{"K1ABC", "W1AW"}));
}

TEST(CheckPartial, BinaryJunkIsNoCallAndNeverStopsTheReading) {
  std::string junk;
  for (int i = 0; i < 4096; ++i) junk += static_cast<char>((i * 37) & 0xFF);
  junk += "\nW1AW\n";
  aids::PartialIndex index;
  const aids::PartialLoad load = index.load_list(junk);
  EXPECT_GE(load.calls, 1u);
  EXPECT_EQ(index.matches("W1A", 5), (Calls{"W1AW"}));
}

}  // namespace

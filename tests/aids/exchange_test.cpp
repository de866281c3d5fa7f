// The Sweepstakes exchange as heard: the reading rules as a table of lines and what they give.
#include "aids/exchange.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

const std::set<std::string> kSections = {"CT", "ENY", "IL", "NH", "STX", "MI", "SB"};

aids::ExchangeLists lists() {
  return {"ABMQSU", [](std::string_view w) { return kSections.count(std::string(w)) != 0; }};
}

struct HeardCase {
  const char* line;
  const char* number;
  const char* precedence;
  const char* check;
  const char* section;
  const char* call;
  const char* unknown;  // the words not understood, joined by blanks
};

TEST(HeardExchange, ReadsEachWordByTheFirstRuleThatFits) {
  const HeardCase cases[] = {
      // The phrase as sent, and in other orders.
      {"123 A W1AW 83 CT", "123", "A", "83", "CT", "W1AW", ""},
      {"W1AW 83 CT 123 A", "123", "A", "83", "CT", "W1AW", ""},
      {"123A 83 CT", "123", "A", "83", "CT", "", ""},
      {"  5 b 74 ct  ", "5", "B", "74", "CT", "", ""},
      // A later word of a kind replaces an earlier one.
      {"83 CT 123 A 84", "123", "A", "84", "CT", "", ""},
      {"123 A 83 CT IL", "123", "A", "83", "IL", "", ""},
      {"12A 13U", "13", "U", "", "", "", ""},
      {"K9ZO W9XYZ 1 Q 99 IL", "1", "Q", "99", "IL", "W9XYZ", ""},
      // Two digits: the check first; once a check was heard, the number while none was.
      {"83", "", "", "83", "", "", ""},
      {"83 12", "12", "", "83", "", "", ""},
      {"83 12 84", "12", "", "84", "", "", ""},
      {"12 A 83", "12", "A", "83", "", "", ""},
      {"83 12 A", "12", "A", "83", "", "", ""},
      // One, three or four digits are the number; five are not understood.
      {"7", "7", "", "", "", "", ""},
      {"1234 M", "1234", "M", "", "", "", ""},
      {"12345", "", "", "", "", "", "12345"},
      {"12345A", "", "", "", "", "", "12345A"},
      // A lone letter that is no precedence, and words of no kind.
      {"123 X 83 CT", "123", "", "83", "CT", "", "X"},
      {"ABC 83 CT", "", "", "83", "CT", "", "ABC"},
      {"W1AW/ 83", "", "", "83", "", "", "W1AW/"},
      {"VE3/W1AW 83 ONE", "", "", "83", "", "VE3/W1AW", "ONE"},
      {"", "", "", "", "", "", ""},
  };
  for (const HeardCase& c : cases) {
    SCOPED_TRACE(c.line);
    const aids::HeardExchange h = aids::parse_heard_exchange(c.line, lists());
    EXPECT_EQ(h.number, c.number);
    EXPECT_EQ(h.precedence, c.precedence);
    EXPECT_EQ(h.check, c.check);
    EXPECT_EQ(h.section, c.section);
    EXPECT_EQ(h.call, c.call);
    std::string unknown;
    for (const std::string& w : h.unknown) unknown += (unknown.empty() ? "" : " ") + w;
    EXPECT_EQ(unknown, c.unknown);
  }
}

TEST(HeardExchange, PrecedenceLettersComeFromTheList) {
  aids::ExchangeLists only_a = lists();
  only_a.precedences = "A";
  const aids::HeardExchange h = aids::parse_heard_exchange("5B 6 A", only_a);
  EXPECT_EQ(h.number, "6");
  EXPECT_EQ(h.precedence, "A");
  ASSERT_EQ(h.unknown.size(), 1u);
  EXPECT_EQ(h.unknown[0], "5B");
}

TEST(HeardExchange, CallLikeWords) {
  const struct {
    const char* word;
    bool call;
  } cases[] = {{"W1AW", true},         {"K9ZO", true},    {"VE3/W1AW", true},
               {"W1AW/3", true},       {"2E0ABC", true},  {"W1", false},
               {"ABC", false},         {"123", false},    {"/W1AW", false},
               {"W1AW/", false},       {"W1-AW", false},  {"KB1ABCDEFGHIJ", false},
               {"KB1ABCDEFGHI", true}, {"12345A", false}, {"1AW", false},
               {"W1AW//3", false},     {"K1A", true}};
  for (const auto& c : cases) EXPECT_EQ(aids::call_like(c.word), c.call) << c.word;
}

}  // namespace

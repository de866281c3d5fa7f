// The Sweepstakes exchange as the operator hears it: one line of words separated by blanks
// ("123 A W1AW 83 CT", often in another order or corrected on the fly), read into the number
// received, the precedence, the call, the check and the section.
//
// Each word is upper-cased and read by the first rule that fits:
//   1. 1-4 digits directly followed by one precedence letter ("123A"): number and precedence.
//   2. 1-4 digits followed by a word that is a lone precedence letter ("123 A"): the number.
//   3. 2 digits: the check while the line has given no check yet; once it has, the number
//      while the line has given no number yet; else the check again.
//   4. 1, 3 or 4 digits: the number.
//   5. One precedence letter: the precedence.
//   6. A word of the section list: the section.
//   7. A call-like word (3-12 of A-Z 0-9 and '/', with a letter and a digit): the call.
//   8. Anything else is not understood; it is listed and changes nothing.
// A later word of a kind replaces an earlier one ("83 CT 123 A 84" ends with check 84). What the
// line does not give stays empty.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace aids {

// What one line gave; an empty member was not in the line.
struct HeardExchange {
  std::string number;                // 1-4 digits
  std::string precedence;            // one letter
  std::string check;                 // 2 digits
  std::string section;               // a word of the section list
  std::string call;                  // the last call-like word
  std::vector<std::string> unknown;  // the words no rule fits, upper-cased, in line order
};

// What the words are checked against.
struct ExchangeLists {
  std::string_view precedences;                      // the precedence letters, e.g. "ABMQSU"
  std::function<bool(std::string_view)> is_section;  // an upper-case word of the section list
};

// Reads one line as heard by the rules above.
HeardExchange parse_heard_exchange(std::string_view line, const ExchangeLists& lists);

// A word that can be a call sign: 3 to 12 of A-Z, 0-9 and '/', not beginning or ending with
// '/'; its longest part between strokes (the base call) has a letter before one of its digits
// and ends with a letter ("W1AW", "2E0ABC", "VE3/W1AW", "W1AW/3"; not "12345A" or "W1").
bool call_like(std::string_view word);

}  // namespace aids

// Check partial: the calls that contain what has been typed into the Call field so far, from a
// list of active contest calls (MASTER.SCP in the contest directory: one call per line, lines
// beginning with '#' are comments) and from the calls of the log (and, for a Field Day group,
// of the other stations). The list of calls is kept sorted in one buffer, one call per line,
// so that a search is one pass of a substring search over it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace aids {

// What reading a list of calls found.
struct PartialLoad {
  std::size_t calls = 0;    // distinct calls taken
  std::size_t skipped = 0;  // lines that are no call (too long, other characters), not comments
};

class PartialIndex {
 public:
  // Takes the calls of a list file's text (replacing an earlier list); CR LF and LF lines alike.
  PartialLoad load_list(std::string_view text);
  // Adds one call of the log or the group (upper-cased; ignored when it is no call or known).
  void add_call(std::string_view call);
  // The calls that contain `typed` (upper-cased, trailing blanks ignored), in alphabetical
  // order, at most `max`. Nothing for fewer than 2 characters; for 2 characters only when all
  // the matches fit in `max`. `more` (when given) is set when calls were left out.
  std::vector<std::string> matches(std::string_view typed, std::size_t max,
                                   bool* more = nullptr) const;
  // The number of distinct calls held.
  std::size_t size() const;

 private:
  // Whether the list holds `call` (a binary search over the line starts).
  bool in_list(std::string_view call) const;

  std::string list_;                   // "\nCALL1\nCALL2\n...\n", sorted, distinct
  std::vector<std::uint32_t> starts_;  // offset of each call in list_, and one past the last
  std::size_t list_calls_ = 0;         // calls in list_
  std::set<std::string> added_;        // calls of the log (some may be in list_ too)
};

// The call as the index keeps it: upper case, without blanks at either end; empty when it is
// no call (1 to 12 of A-Z, 0-9 and '/').
std::string partial_call(std::string_view text);

}  // namespace aids

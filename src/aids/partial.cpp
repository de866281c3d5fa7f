// Check partial: the sorted call buffer and its substring search.
#include "aids/partial.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace aids {

std::string partial_call(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() &&
         (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' || text.back() == '\0'))
    text.remove_suffix(1);
  // Length is measured after trimming, so padding does not count towards the 12 characters.
  if (text.empty() || text.size() > 12) return {};
  std::string call;
  call.reserve(text.size());
  for (char c : text) {
    const char u = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const bool ok = (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '/';
    // One bad character refuses the whole text, an inner blank as in "W1 AW" included. No digit or
    // letter is required, so this is looser than call_like.
    if (!ok) return {};
    call += u;
  }
  return call;
}

PartialLoad PartialIndex::load_list(std::string_view text) {
  PartialLoad result;
  std::vector<std::string> calls;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    pos = end + 1;
    std::size_t first = line.find_first_not_of(" \t\r");
    if (first == std::string_view::npos || line[first] == '#') continue;
    std::string call = partial_call(line);
    if (call.empty()) {
      ++result.skipped;
      continue;
    }
    calls.push_back(std::move(call));
  }
  // Sorting brings equal calls together, which std::unique needs, and gives the order that the
  // binary search in in_list and the merge in matches depend on.
  std::sort(calls.begin(), calls.end());
  calls.erase(std::unique(calls.begin(), calls.end()), calls.end());
  // The list is replaced but added_ is left alone, so the calls added one by one survive loading a
  // new list.
  list_.clear();
  std::size_t bytes = 1;
  for (const std::string& c : calls) bytes += c.size() + 1;
  list_.reserve(bytes);
  list_ += '\n';
  starts_.clear();
  starts_.reserve(calls.size() + 1);
  for (const std::string& c : calls) {
    // With K1A and W1AW the buffer is "\nK1A\nW1AW\n" and the offsets are 1, 5 and finally 10, the
    // buffer's size.
    starts_.push_back(static_cast<std::uint32_t>(list_.size()));
    list_ += c;
    list_ += '\n';
  }
  starts_.push_back(static_cast<std::uint32_t>(list_.size()));
  list_calls_ = calls.size();
  result.calls = calls.size();
  return result;
}

void PartialIndex::add_call(std::string_view text) {
  std::string call = partial_call(text);
  if (call.empty()) return;
  added_.insert(std::move(call));
}

std::size_t PartialIndex::size() const {
  std::size_t n = list_calls_;
  // A call that is in both places is counted once, under the list.
  for (const std::string& c : added_) n += in_list(c) ? 0 : 1;
  return n;
}

bool PartialIndex::in_list(std::string_view call) const {
  std::size_t lo = 0, hi = list_calls_;
  while (lo < hi) {
    const std::size_t mid = lo + (hi - lo) / 2;
    // The next offset less this one, less 1 for the newline, is the length: 5 - 1 - 1 = 3 for K1A
    // in the example above. The extra last offset makes this work for the last call too.
    const std::string_view c(list_.data() + starts_[mid], starts_[mid + 1] - starts_[mid] - 1);
    if (c == call) return true;
    if (c < call) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  return false;
}

std::vector<std::string> PartialIndex::matches(std::string_view typed, std::size_t max,
                                               bool* more) const {
  if (more) *more = false;
  std::string part;
  for (char c : typed) {
    // Reading stops at the first blank or NUL, so a leading blank leaves an empty fragment and no
    // matches.
    if (c == ' ' || c == '\0') break;
    part += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  std::vector<std::string> found;
  // A newline in the fragment could match across two neighbouring calls in the buffer, so it is
  // refused.
  if (part.size() < 2 || max == 0 || part.find('\n') != std::string::npos) return found;
  // A two-character fragment is shown only when every match fits: one more is looked for.
  const std::size_t limit = part.size() == 2 ? max + 1 : max;
  bool cut = false;
  // The list: every occurrence of the fragment, each call taken once, in buffer (sorted) order.
  std::vector<std::string> from_list;
  const char* base = list_.data();
  const char* end = base + list_.size();
  const char* at = base;
  while (at < end) {
    const void* hit = memmem(at, static_cast<std::size_t>(end - at), part.data(), part.size());
    if (!hit) break;
    const char* h = static_cast<const char*>(hit);
    const char* line_start = h;
    while (line_start > base && line_start[-1] != '\n') --line_start;
    const char* line_end =
        static_cast<const char*>(std::memchr(h, '\n', static_cast<std::size_t>(end - h)));
    if (!line_end) line_end = end;
    // The test comes before the call is added: a further hit with the limit already reached proves
    // that something is left out.
    if (from_list.size() == limit) {
      cut = true;
      break;
    }
    from_list.emplace_back(line_start, line_end);
    // The search goes on from the end of the line, so a call holding the fragment twice, such as
    // K1K1 for "K1", is taken once.
    at = line_end;
  }
  std::vector<std::string> from_log;
  for (const std::string& c : added_) {
    if (c.find(part) == std::string::npos) continue;
    if (from_log.size() == limit) {
      cut = true;
      break;
    }
    from_log.push_back(c);
  }
  // Both inputs are sorted, as std::merge requires, and a call present in both ends up side by
  // side for std::unique to drop. Each input holds its own first matches up to the limit, so the
  // first ones of the merged result are right even after a cut.
  std::merge(from_list.begin(), from_list.end(), from_log.begin(), from_log.end(),
             std::back_inserter(found));
  found.erase(std::unique(found.begin(), found.end()), found.end());
  if (found.size() > limit) {
    found.resize(limit);
    cut = true;
  }
  // With K1AA, K1AB and K1AC held and max 2, typing "K1" finds three and returns nothing, while
  // "K1A" returns the first two; `more` is set in both cases.
  if (part.size() == 2 && (cut || found.size() > max)) {
    if (more) *more = true;
    found.clear();
    return found;
  }
  if (found.size() > max) {
    found.resize(max);
    cut = true;
  }
  if (more) *more = cut;
  return found;
}

}  // namespace aids

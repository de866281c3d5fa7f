// Reading the Sweepstakes exchange as heard (the rules are listed in exchange.h).
#include "aids/exchange.h"

#include <cctype>

namespace aids {

namespace {

bool all_digits(std::string_view w) {
  if (w.empty()) return false;
  for (char c : w) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

bool precedence_letter(std::string_view w, std::string_view precedences) {
  return w.size() == 1 && w[0] >= 'A' && w[0] <= 'Z' &&
         precedences.find(w[0]) != std::string_view::npos;
}

std::vector<std::string> upper_words(std::string_view line) {
  std::vector<std::string> words;
  std::string word;
  for (char c : line) {
    if (c == ' ' || c == '\t') {
      if (!word.empty()) words.push_back(std::move(word));
      word.clear();
      continue;
    }
    // The cast to unsigned char is needed because std::toupper is undefined for negative values,
    // which a plain char can hold for bytes above 127.
    word += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  if (!word.empty()) words.push_back(std::move(word));
  return words;
}

}  // namespace

bool call_like(std::string_view w) {
  if (w.size() < 3 || w.size() > 12 || w.front() == '/' || w.back() == '/') return false;
  // The base call is the longest part between the strokes ("VE3/W1AW" gives W1AW): a letter
  // before one of its digits and a letter after its last digit.
  std::string_view base;
  std::size_t start = 0;
  while (start <= w.size()) {
    std::size_t stroke = w.find('/', start);
    if (stroke == std::string_view::npos) stroke = w.size();
    if (stroke == start) return false;  // two strokes in a row
    // Only a strictly longer part replaces the base, so the first of two equally long parts stays:
    // "W1A/K2B" is judged by W1A.
    if (stroke - start > base.size()) base = w.substr(start, stroke - start);
    start = stroke + 1;
  }
  bool letter_seen = false, letter_before_digit = false, letter_after_last_digit = false;
  for (char c : w) {
    const bool letter = c >= 'A' && c <= 'Z', digit = c >= '0' && c <= '9';
    // Lower case is refused here, so callers pass upper-cased words. After this loop the base can
    // hold nothing but letters and digits, which is why the else branch below may treat any
    // non-letter as a digit.
    if (!letter && !digit && c != '/') return false;
  }
  for (char c : base) {
    if (c >= 'A' && c <= 'Z') {
      letter_seen = true;
      letter_after_last_digit = true;
    } else {
      // For "2E0ABC" the 2 finds no letter before it, the 0 finds the E and sets the flag, and the
      // closing C leaves the other flag true.
      letter_before_digit |= letter_seen;
      letter_after_last_digit = false;
    }
  }
  return letter_before_digit && letter_after_last_digit;
}

HeardExchange parse_heard_exchange(std::string_view line, const ExchangeLists& lists) {
  HeardExchange out;
  const std::vector<std::string> words = upper_words(line);
  bool check_given = false, number_given = false;
  for (std::size_t i = 0; i < words.size(); ++i) {
    const std::string& w = words[i];
    // Looking one word ahead settles two-digit numbers. In "12 A W1AW 83 CT" the 12 is the number
    // because A follows; without this it would become the check and 83 the number.
    const bool next_is_precedence =
        i + 1 < words.size() && precedence_letter(words[i + 1], lists.precedences);
    if (all_digits(w) && w.size() <= 4) {
      // In "83 12 84" the 83 becomes the check, 12 the number since a check is already there, and
      // 84 replaces the check because both are then known.
      const bool as_check = w.size() == 2 && !next_is_precedence && (!check_given || number_given);
      if (as_check) {
        out.check = w;
        check_given = true;
      } else {
        out.number = w;
        number_given = true;
      }
    } else if (w.size() >= 2 && w.size() <= 5 &&
               all_digits(std::string_view(w).substr(0, w.size() - 1)) &&
               precedence_letter(std::string_view(w).substr(w.size() - 1), lists.precedences)) {
      out.number = w.substr(0, w.size() - 1);
      out.precedence = w.substr(w.size() - 1);
      number_given = true;
    } else if (precedence_letter(w, lists.precedences)) {
      out.precedence = w;
    } else if (lists.is_section && lists.is_section(w)) {
      // An unset is_section is passed over, since calling an empty std::function throws. Sections
      // are tried before calls, so a section word that also looks like a call stays a section.
      out.section = w;
    } else if (call_like(w)) {
      out.call = w;
    } else {
      out.unknown.push_back(w);
    }
  }
  return out;
}

}  // namespace aids

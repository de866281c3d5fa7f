// Field Day's part of search, Choose QSOs, change and erase: the search fields and hit lines,
// the six selection lines and their patterns, and the bookkeeping around a change or erase.
#include "fieldday/fd_review.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "fieldday/fd_counts.h"
#include "fieldday/fd_entry.h"
#include "log/lifecycle.h"
#include "log/qso_entry.h"
#include "net/net_hooks.h"
#include "shell/message.h"

namespace fieldday {

namespace {

void copy_chars(char* to, const char* from, std::size_t chars) {
  std::size_t i = 0;
  for (; i < chars && from[i] != '\0'; ++i) to[i] = from[i];
  to[i] = '\0';
}

}  // namespace

const ChooseLine choose_lines[kChooseLines] = {
    {"Call", 12, 12, false}, {"Exch", 3, 3, true},  {"Sect", 3, 3, false},
    {"Freq", 8, 8, false},   {"Band", 6, 6, false}, {"Oper", 12, 12, false},
};

const SearchField* search_field_at(int row) {
  for (const SearchField& f : kSearchFields)
    if (f.row == row) return &f;
  return nullptr;
}

SearchHit search_hit(const FieldDayQso& q) {
  SearchHit hit{};
  copy_chars(hit.call, q.call, kCallChars);
  copy_chars(hit.exchange, q.exchange, 3);
  copy_chars(hit.section, q.section, 3);
  copy_chars(hit.band, q.band, kBandChars);
  copy_chars(hit.date_time, q.date_time, kDateTimeChars);
  return hit;
}

std::string search_hit_line(const SearchHit& hit) {
  char line[64];
  std::snprintf(line, sizeof line, " %11.11s %c %4.4s %c %3.3s %c %4.4s", hit.call, 0xF9,
                hit.exchange, 0xF9, hit.section, 0xF9, hit.band);
  return line;
}

void pick_search_hit(const SearchHit& hit) {
  copy_chars(saved_date_time, hit.date_time, kDateTimeChars);
}

std::string choose_list_text() {
  std::string out;
  for (int i = 0; i < kChooseLines; ++i) {
    out += "  ";
    out += choose_lines[i].label;
    if (i + 1 < kChooseLines) out += "\n";
  }
  return out;
}

std::string choose_field_value(int line, const FieldDayQso& q) {
  const char* fields[kChooseLines] = {q.call,      q.exchange, q.section,
                                      q.frequency, q.band,     q.operator_};
  if (line < 1 || line > kChooseLines) return "";
  char value[32];
  copy_chars(value, fields[line - 1], static_cast<std::size_t>(choose_lines[line - 1].chars));
  return value;
}

std::string choose_pattern(int line, const std::string& typed) {
  const std::size_t blank = typed.find(' ');
  if (blank == std::string::npos) return typed;
  const bool keep = line >= 1 && line <= kChooseLines && choose_lines[line - 1].keeps_blank;
  return typed.substr(0, keep ? blank + 1 : blank);
}

bool choose_matches(int line, const FieldDayQso& q, const std::string& typed) {
  const std::string pattern = choose_pattern(line, typed);
  const std::string value = choose_field_value(line, q);
  // A text without a blank is compared with its end: the field must equal it.
  const std::size_t n = typed.find(' ') == std::string::npos ? pattern.size() + 1 : pattern.size();
  for (std::size_t i = 0; i < n; ++i) {
    const int a = i < pattern.size() ? std::toupper(static_cast<unsigned char>(pattern[i])) : 0;
    const int b = i < value.size() ? std::toupper(static_cast<unsigned char>(value[i])) : 0;
    if (a != b) return false;
  }
  return true;
}

int change_checks() {
  copy_chars(saved_date_time, qso.date_time, kDateTimeChars);
  if (validate_qso() < 0) return -1;
  return fd_duplicate_check(1);
}

void change_done(int result) {
  if (result == 0) net::net_contact_changed(saved_date_time, qso_table);  // network
  copy_chars(saved_date_time, qso.date_time, kDateTimeChars);
  if (result == 0) {
    show_message("QSO entry Changed.", 0, 0, kMessageShow);
    count_after_change();
    save_progress();
  } else {
    if (last_counted) uncount_new_section();  // the new text was counted for nothing
    if (result == KF_NO_CURRENT) {
      show_message("Use F3 to Add QSO.", kMessageError, 1, kMessageShow);
    } else {
      show_message(nullptr, 0, -1, kMessageShow);
      show_error_code(3);
    }
  }
}

void erase_prepare() {
  copy_but_on_off(record_shadow, qso);
}

void erase_done(int result) {
  if (result == 0) {
    net::net_contact_erased(record_shadow.date_time);  // network: the group forgets it
    show_message("QSO Erased.", 0, 2, kMessageShow);
    count_after_erase();
    clear_entry();
    save_progress();
  } else {
    show_error_code(result);  // "ERROR %i." with the engine's code
  }
  write_qso_count_text();
  redraw_entry_fields();
}

}  // namespace fieldday

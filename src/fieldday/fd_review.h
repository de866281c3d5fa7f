// What the shared review screens take from Field Day: the two search fields and the hit list
// line of F5, the six lines of Choose QSOs with their patterns, and the bookkeeping of change
// and erase around the shared store and delete.
#pragma once

#include <string>

#include "fieldday/fd_record.h"

namespace fieldday {

// A field F5 searches by: the form field on `row` of the QSO window and the key it looks in.
struct SearchField {
  int row;    // window row of the form field
  int key;    // key of the log
  int width;  // characters of the field (the search text is at most this long)
};
inline constexpr SearchField kSearchFields[] = {{2, 1, kCallChars}, {4, 2, kSectionChars}};

// One hit of a search: what the Find Results line shows and what brings the contact back.
struct SearchHit {
  char call[kCallChars + 1];
  char exchange[4];
  char section[4];
  char band[kBandChars + 1];
  char date_time[kDateTimeChars + 1];
};
// The search field on `row`, or nullptr ("Not a search field.").
const SearchField* search_field_at(int row);
// Takes a hit from the contact in `q`.
SearchHit search_hit(const FieldDayQso& q);
// The Find Results line of a hit: call, class, the first three characters of the section
// and the band, separated by middle dots.
std::string search_hit_line(const SearchHit& hit);
// Picking a hit: its date_time becomes saved_date_time (locate_saved_qso shows it).
void pick_search_hit(const SearchHit& hit);

// One line of Choose QSOs: label, mask width and the contact's field it selects by.
struct ChooseLine {
  const char* label;
  int mask_width;
  int chars;         // characters of the field taken
  bool keeps_blank;  // the pattern keeps its first blank (Exch)
};
inline constexpr int kChooseLines = 6;
inline constexpr int kChooseInputColumn = 9;  // input field column of every line
extern const ChooseLine choose_lines[kChooseLines];
// The labels as written in the field list ("  %s\n" for the first five, "  %s" for the last).
std::string choose_list_text();
// The field of line `line` (1..6) of contact `q`, its first chars characters.
std::string choose_field_value(int line, const FieldDayQso& q);
// The pattern of a typed text: cut at its first blank (Exch keeps that blank); a text without
// a blank is compared with its end.
std::string choose_pattern(int line, const std::string& typed);
// True when the contact's field begins with the pattern, upper and lower case alike.
bool choose_matches(int line, const FieldDayQso& q, const std::string& typed);

// Change (F4) before the store: saved_date_time from the contact, the checks and the duplicate
// rule for a changed contact. 0 to store, -1 after a message.
int change_checks();
// Change after the store (result of the rewrite, the contact read back): 0 shows
// "QSO entry Changed." and recounts; -16 "Use F3 to Add QSO."; any other the 150 Hz beep and
// error 3.
void change_done(int result);
// Erase before the delete: the contact is kept in the record shadow.
void erase_prepare();
// Erase after the delete: 0 shows "QSO Erased.", recounts and clears the form; any other
// result "ERROR %i."; the QSO count is rewritten in both cases.
void erase_done(int result);

}  // namespace fieldday

// The mine entry screen: the operator's own exchanges stored in the mine file, edited in a
// small window opened from the " Mine Entry " menu item, and F8 of QSO entry, which makes the
// next stored entry the current one. What differs between the programs (the fields, the
// window and the texts) comes from the running contest's MineScreen table.
#pragma once

// One field of the mine entry form.
struct MineField {
  int col, row;      // interior position in the mine window
  const char* mask;  // one '_' per character
  char* buffer;      // the mine variable the field edits in place
  int kind;          // 'A' text, 'N' digits
};

// The mine entry screen of one program.
struct MineScreen {
  int col, row, height, width;  // the mine window
  const char* title;            // " Mine Entry " (the menu item's own text)
  const char* labels;           // one text from interior column 1, row 1, "\n" between labels
  const MineField* fields;      // the form, in cursor order
  int field_count;
  const char* added;        // F2 stored a new entry: "Mine entry Added."
  const char* saved;        // F4 stored the changes: "Mine entry Saved."
  const char* no_entry;     // F4 without a current entry: "No entry to Save."
  const char* erased;       // F6 erased the entry: "Mine entry Erased."
  const char* setup_first;  // F8 with no entry stored: "Setup Mine Entry first."
};

// The " Mine Entry " menu handler (the arguments are not used): shows the first stored entry
// and runs the form; F2 adds, F4 saves, F6 erases, F9 blanks, PgUp/PgDn page, Esc closes.
void mine_entry_screen(int title, int item);
// F8 of QSO entry: the next stored entry (after the last one the first) becomes current and
// the QSO window shows it.
void next_mine_entry();

// A small contest of zones that exists only for the tests: its log and mine records, the
// figures of its QSO window and its one table. The exchange is the zone (1 to 40, the cells of
// its grid), the operator's name and the mode (CW or PH); the same call may be worked once per
// mode; the score is one point a contact times the zones worked.
#pragma once

#include <cstdint>

#include "log/contest.h"
#include "recfile/keyfile.h"

namespace tiny {

struct Contact {
  char call[13];       // key 1, duplicates
  char zone[3];        // key 2, duplicates: "5 ", "40"
  char number[6];      // key 3, unique: the entry number in five digits
  char name[11];       // the operator's name received
  char mode[3];        // "CW" or "PH"
  char band[4];        // free text
  char frequency[8];   // free text
  char date_time[26];  // the fixed time text
  char on_off[4];      // "ON ", "OFF" or blank
};

struct Mine {
  char my_call[13];  // key 1, duplicates
  char my_zone[3];
  char my_name[11];
};

extern Contact qso;                   // the contact in the form
extern Mine mine;                     // the current mine entry
extern const FieldDesc qso_table[];   // field table of zones.dat
extern const FieldDesc mine_table[];  // field table of rigzt.dat
extern int contacts;                  // contacts in the log
extern int next_number;               // entry number of the next contact
extern char saved_number[6];          // the shown contact's number before each key

// The figures of the QSO window, blank while the contest is stopped.
extern char score_text[8];
extern char zones_text[4];
extern char contacts_text[5];

extern const Contest contest;  // the contest's table

// Its grid: a heading line, then zones 1 to 40 ten to a line (the last cell ends in the line
// end).
inline constexpr int kGridLines = 5;
inline constexpr int kGridCols = 40;

// Writes the three figures.
void write_figures();
// F9: the exchange blanked; mode, band and frequency stay as the last contact left them.
void clear_entry();
// The grid cell of a zone text ("5 ", "40"), or -1.
int zone_position(const char* zone);

}  // namespace tiny

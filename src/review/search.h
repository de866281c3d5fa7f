// Searching the log from the QSO entry screen (F5): the first characters typed in a search
// field of the form (the call or the section) are looked up in that field's key; no hit clears
// the form, one hit is shown, several are listed in the " Find Results " window, from which
// the operator brings any of them into the form.
#pragma once

// A field of the QSO window that F5 searches.
struct SearchField {
  int row;       // window row of the field (form_last_field's row)
  char* buffer;  // the field's variable, blank-padded to its width
  int width;     // characters of the field
  int order;     // browse order (and key) the search uses and leaves set
};

// One column of the Find Results list: the variable it shows for a hit.
struct HitColumn {
  const char* value;  // the record variable
  int width;          // characters kept of it (at most 12)
};

// What the search needs to know about one contest's log (Contest::search).
struct SearchRules {
  SearchField search_fields[2];  // the fields F5 accepts
  HitColumn hit_columns[4];      // the four columns of a Find Results line
};

// The running contest's search rules (from current_contest).
const SearchRules& search_rules();

inline constexpr int kSearchTextMax = 12;  // characters of the search field taken
inline constexpr int kMaxHits = 19;        // hits collected and listed

// The F5 action.
void search_log();

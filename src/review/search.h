// Searching the log from the QSO entry screen (F5): the first characters typed in a search
// field of the form (the call or the section) are looked up in that field's key; no hit clears
// the form, one hit is shown, several are listed in the " Find Results " window, from which
// the operator brings any of them into the form.
#pragma once

inline constexpr int kSearchTextMax = 12;  // characters of the search field taken
inline constexpr int kMaxHits = 19;        // hits collected and listed

// The F5 action.
void search_log();

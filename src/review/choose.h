// Choose QSOs: printing the contacts whose chosen field begins with the characters typed, in
// order of entry, to the printer or to the results file; shared by both programs through the
// contest's PrintRules (Contest::print).
#pragma once

// The " Choose QSOs " menu handler: the field list, then for each field chosen the search
// characters and a print, until Esc in the list.
void choose_qsos(int title, int item);
// True when the first `taken` characters of `field` begin with `pattern` (upper and lower
// case alike); with `whole_text` the field must equal the pattern over its whole length.
bool choose_matches(const char* field, int taken, const char* pattern, bool whole_text);
// Cuts the typed text into the pattern: at its first blank, which stays as the pattern's last
// character when `keep_blank` is set; `whole_text` is set when the text holds no blank.
void choose_pattern(const char* typed, bool keep_blank, char* pattern, int size, bool* whole_text);

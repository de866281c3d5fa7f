// The Field Day sections: where a section text stands in the grid (a text that names no
// section is a country), and the section of the contact shown before each key, which the
// recount after a change compares.
#pragma once

#include "fieldday/fd_record.h"

namespace fieldday {

extern char saved_section[kSectionChars + 1];  // section before each key of the loop

// The cell position (44..524) of a section text, or -1 (a country, or blank), silently:
// modes 0 and 1 look at qso.section, 3 at saved_section, 4 at the record shadow's section.
int section_position(int mode);
// The cell position of the first five characters of `text` read as a section, or -1.
int section_text_position(const char* text);

}  // namespace fieldday

// The Sweepstakes sections: where a section name stands in the grid, and the points and
// section of the contact shown before each key, which the score's bookkeeping compares.
#pragma once

extern char saved_points[2];   // first character of points before each key
extern char saved_section[4];  // section before each key, when it was valid

// Position of `section` (modes 0-2) or of saved_section (mode 3) in section_table, or -1;
// mode 2 is silent, the others show "Invalid SECTION name." when it is not found.
int section_position(int mode);

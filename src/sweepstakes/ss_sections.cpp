// Looking a section name up in the sections grid.
#include "sweepstakes/ss_sections.h"

#include <cstring>

#include "log/log_files.h"
#include "shell/message.h"
#include "sweepstakes/qso_record.h"

// Finds the grid position of a section name, taken from the current contact or from the copy saved
// here.
char saved_points[2] = "";
char saved_section[4] = "";

int section_position(int mode) {
  const char* source = mode == 3 ? saved_section : qso.section;
  char name[4] = {};
  for (int i = 0; i < 3 && source[i] != '\0'; ++i) name[i] = source[i];
  if (name[0] == '\0' || (mode != 3 && name[0] == ' ')) {
    if (mode != 2) show_message("Invalid SECTION name.", kMessageError, 0, kMessageShow);
    return -1;
  }
  // Two letters count their terminator, so "CT" gives 3; "STX" would give 4 and is cut to 3.
  std::size_t n = std::strlen(name) + 1;
  if (n > 3) n = 3;
  const int p = find_section_cell(name, n);
  if (p >= 0) return p;
  if (mode != 2) show_message("Invalid SECTION name.", kMessageError, 0, kMessageShow);
  return -1;
}

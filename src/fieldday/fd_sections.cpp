// Looking a section text up in the sections grid.
#include "fieldday/fd_sections.h"

#include <cstring>

#include "log/log_files.h"

namespace fieldday {

char saved_section[kSectionChars + 1] = "";

namespace {
constexpr int kSectionProbe = 5;  // characters of a text looked at to tell a section
}  // namespace

int section_text_position(const char* text) {
  // The first five characters, a short text padded with blanks.
  char probe[kSectionProbe];
  bool ended = false;
  for (int i = 0; i < kSectionProbe; ++i) {
    if (!ended && text[i] == '\0') ended = true;
    probe[i] = ended ? ' ' : text[i];
  }
  if (probe[0] == ' ' || probe[3] != ' ' || probe[4] != ' ') return -1;
  return find_section_cell(probe, 3);
}

int section_position(int mode) {
  const char* text = mode == 3 ? saved_section : mode == 4 ? record_shadow.section : qso.section;
  return section_text_position(text);
}

}  // namespace fieldday

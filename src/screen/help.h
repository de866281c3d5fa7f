// Context help: the topic index of the help file, the topic each screen selects, and the
// help window shown on F1 from inside get_key.
#pragma once

// Loads the topic index of the help file (once per name) and installs F1 as the hot key.
void help_load(const char* file_name);
// Selects the topic with this 8-character key and the position of the next help window.
void help_select(const char* key, int col, int row);
// The topic selected and its window position, kept to be selected again after a box that
// selects its own.
struct HelpSelection {
  int topic, col, row;
};
HelpSelection help_selection();
void help_restore(const HelpSelection& selection);
// The F1 handler: shows the selected topic until Esc.
void help_show();
// Closes the help file and frees the index (at exit).
void help_unload();

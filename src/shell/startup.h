// The program state the driver sets up and the parts of start-up and of the main loop it calls:
// the command line, the call sign handed over in temp.$$$, the title line, the launcher's
// companion program, and the notepad activity.
#pragma once

#include <cstddef>
#include <cstdint>

#include "screen/notepad.h"
#include "shell/program.h"

// Examines the arguments (the second character of each: '@', 'm', 's'); sets
// launcher_variant and snow_check from the leading run of accepted ones; returns their count.
int parse_command_line(int argc, char** argv);
// Decodes the `count` bytes read from temp.$$$ into call_used (leading blanks, spacing).
void decode_call(const std::uint8_t* stored, std::size_t count);
// Draws screen row 0: date, and unless date_only also the program name and call sign.
void draw_title_line(int date_only);
// Runs the companion program "pel1.pgm" (kind 1 without arguments, other kinds with "/").
void run_outside_program(int kind);
// True while the contest runs (false when the program has no contest clock yet).
bool shell_contest_running();
// Runs the notepad until it sets screen_mode.
void run_notepad();

// --- The notepad as an activity of the main loop ---
// The notepad window's colours from the colour scheme.
NotepadLook notepad_look();
// Start-up step: reads the program's notepad file.
void load_notepad_file();
// Quit step: writes the program's notepad file (a message when that fails).
void save_notepad_file();
// The notepad activity: the editor, then screen_mode 0 (Esc) or 'N' (F10).
void notepad_activity();
// The printer check installed while the program names none: the printer's status; when it
// is not ready a message, and 27 (nothing is printed).
int printer_status_ready();

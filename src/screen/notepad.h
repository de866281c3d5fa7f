// The notepad: 80 lines of 44 characters of free text kept for the whole run, its file of
// 44-byte records, the window at the lower right of the main screen, and the editor with
// insert and overwrite typing, word wrap, line splitting, scrolling, deleting, clearing and
// printing.
#pragma once

#include <cstdint>

#include "screen/window.h"

inline constexpr int kNotepadLineChars = 44;                             // one line
inline constexpr int kNotepadLines = 80;                                 // lines in memory
inline constexpr int kNotepadBytes = kNotepadLineChars * kNotepadLines;  // 3520

extern char notepad_text[kNotepadBytes];  // line n is bytes 44n..44n+43, blank-padded
extern Window* notepad_window;            // the notepad's window; nullptr until first opened
extern bool notepad_insert;               // insert (cursor 0x0106) or overwrite (0x0607)

// Colours of the notepad window, taken from the colour scheme by the caller.
struct NotepadLook {
  int background, foreground, extra;  // all four colour slots of the window
  int active_title;                   // "Notepad" of the title while the editor has the keys
  int window;                         // ... and afterwards
};

// Blanks the notepad and reads the file `name`: 44-byte records into lines 0, 1, ... until
// a short read or 80 lines (CR LF read as LF; a byte that cannot be typed becomes a blank).
// A missing file leaves the notepad blank.
void notepad_load(const char* name);
// Writes lines 0 to the last line holding text (at least line 0) as 44-byte records into
// `name`, replacing the old file only once the new one is on the disk (pc_file_replace). 0,
// -1 when it could not be written, -2 when the disk is full, -3 when the name or its
// temporary is a link (the old file is then kept whole, the link left as it is).
int notepad_save(const char* name);
// First call: creates and shows notepad_window and draws the text (returns 0). Later calls:
// help topic "notepad ", key legend 0, the title marked active, the editor; returns the key
// that left it (KEY_ESC or KEY_F10).
int open_notepad(const NotepadLook& look);
// The editor on `text` (`size` bytes, whole lines of the window's interior width) in window
// `w`. With `display_only` it draws the text and returns 0; otherwise it runs until Esc or
// F10 and returns that key.
int notepad_edit(Window* w, char* text, int size, bool display_only);
// F2 of the editor: after the printer check, a carriage return and all 80 lines, each
// followed by "\n\r", to the printer.
void notepad_print();
// Closes notepad_window; the next open_notepad creates it afresh (after a colour change).
void notepad_close_window();

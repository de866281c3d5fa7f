// Forms of masked input fields attached to a window: drawing, the field editor with its key
// bindings, the form loop with skip fields and field checks, and the date check.
#pragma once

#include "screen/window.h"

// One input field of a window's form.
struct FormField {
  const char* mask = nullptr;  // picture: '_' is an input position, anything else a literal
  bool skip = false;           // display only: drawn, never edited
  char* buffer = nullptr;      // caller's text, one character per '_', zero-terminated
  int kind = 'A';        // 'A' text (upper case), 'T' text as typed, 'N' number, 'D' date, 'Z' time
  int row = 0, col = 0;  // interior position of the first mask character
  int (*validate_action)(char* buffer) = nullptr;  // non-zero keeps the cursor in the field
  // A value carried over that the operator types anew: the first character typed into the
  // field, before any key that moves the cursor or deletes, takes the place of the whole
  // content (typing 40 over 20CW gives 40, not 40CW).
  bool replace_on_typing = false;
  FormField* next = nullptr;
  FormField* prev = nullptr;
};

extern bool insert_mode;            // overwrite when false; cursor 0x0106 when set, 0x0607 clear
extern bool record_changed;         // a field was edited since the last save or leave
extern int form_resume;             // 1: the next form_run starts at form_last_field
extern FormField* form_last_field;  // field on which the last form_run ended
extern int form_last_col;           // its column
extern int form_last_row;           // its row

// Creates a field and appends it to the window's form; draws nothing.
FormField* form_add_field(Window* w, int col, int row, const char* mask, char* buffer, int kind);
// Frees every field of the window.
void form_clear_fields(Window* w);
// Draws one field from its mask and buffer in the window's text_color.
void form_draw_field(Window* w, FormField* f);
// Draws every field.
void form_draw_fields(Window* w);
// Fills every buffer with spaces (one per '_') and draws the fields.
void form_blank_fields(Window* w);
// Edits one field, storing only printable characters 32..126 (any other ordinary key is
// dropped with the low beep); insert mode ends with it. Returns the key that left the field,
// or -1 for a rejected date.
int field_edit(Window* w, FormField* f);
// Classifies a key: 0 ordinary, 1 ends editing, 3 dropped (changes kept on request).
int form_exit_key(int key);
// Runs the form until an ending key, which it returns.
int form_run(Window* w);
// Checks an MMDDYY buffer: 0 accepted (or blank), -1 rejected with a message.
int date_check(const char* buffer);
// True when the string holds only spaces (or nothing).
bool is_blank(const char* s);

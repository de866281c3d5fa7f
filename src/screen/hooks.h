// Services of the application that the toolkit calls upward (the toolkit knows nothing of
// contests): installed by the shell at start-up. Each is nullptr until installed.
#pragma once

// The quit operation, run by Alt+X in menus and fields; returns when the operator stays.
extern void (*quit_hook)();
// Item hot letters of the menu bar's current title; they take part in every win_menu_select.
extern const char* (*menu_item_letters_hook)();
// True while the contest runs: only then are form fields validated.
extern bool (*contest_running_hook)();
// The Verify setting: ask before discarding a changed record.
extern bool (*verify_hook)();
// The message box (kind, beep and mode as show_message takes them).
extern void (*message_hook)(const char* text, int kind, int beep, int mode);
// The yes/no question with this text (kind 1 red box, else blue); 1 for yes.
extern int (*confirm_hook)(const char* question, int kind);

// --- Services of the notepad ---
// The key-legend line `record` on the bottom row.
extern int (*key_legend_hook)(int record);
// The printer check before a print: 0 when the printer can take the output, 27 when the
// operator gave up (Esc).
extern int (*printer_ready_hook)();
// Ends the print job and delivers it, asking again while the printer cannot take it
// (nullptr: the job is closed on the platform printer and kept there when undelivered).
extern void (*printer_done_hook)();

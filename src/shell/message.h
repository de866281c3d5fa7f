// Message boxes, the yes/no confirmation, error codes, the key legend on the bottom line and
// the quit operation.
#pragma once

// Size of prompt_text: 34 characters and the terminator.
inline constexpr int kPromptBytes = 35;

extern char prompt_text[kPromptBytes];  // question for confirm_action, text of show_error_code
extern int message_time;                // 1..4: that many half seconds; 5: wait for a key

// Message box kinds and modes.
inline constexpr int kMessageError = 1;        // red box; any other kind is a blue box
inline constexpr int kMessageShow = 0;         // show, wait, close
inline constexpr int kMessageOpen = 1;         // show and leave open
inline constexpr int kMessageClose = 2;        // close the box left open by kMessageOpen
inline constexpr int kLegendRecordBytes = 83;  // one record of the key file
inline constexpr int kLegendLineBytes = 80;    // the screen line at the start of a record

// Shows `text` (at most 28 characters visible) in a box at column 25, row 10. kind 1 red,
// else blue; beep 1/-2 700 Hz, 0/-1 150 Hz, else silent, negative: beep only; mode as above.
// A red box with the low beep is a refusal: a key waiting (typed ahead) ends its time early.
void show_message(const char* text, int kind, int beep, int mode);
// Asks the question in prompt_text (kind 1 red box, else blue); 1 only for 'y' or 'Y'.
int confirm_action(int kind);
// Shows the program's error-code text for `code` in a red box with the high beep.
void show_error_code(int code);
// Tells each symbolic link met in place of a file the program writes ("sweep.jnl is a
// link."), once per name and run, in a red box with the high beep; the link is left as it is
// and nothing is written through it.
void report_planted_links();
// Draws record `n` of the key file on the bottom row; 0, or -1 (after a message) when the
// file is missing or too short.
int draw_key_legend(int n);
// The quit steps the driver installs: they close everything down and exit with 0.
extern void (*quit_steps_hook)();
// The quit operation: asks, then runs the quit steps. Returns only when the operator does not
// confirm.
void quit_program();
// The handler of a termination request (SIGHUP, SIGTERM): the quit steps without the question
// and without waiting for keys. A request noted while they run is ignored.
void quit_on_terminate();
// True once a termination request runs the quit steps: no box waits for a key then.
bool quit_requested();

// The PC stand-in seen by the screen toolkit: video page, cursor, keyboard, speaker, delays,
// the process-local clock and program exit. One back end is installed at a time: the terminal
// for a real run, the headless console for tests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <deque>

// Size of the text video page: 25 rows x 80 cells x (character, attribute).
inline constexpr int kScreenCols = 80;
inline constexpr int kScreenRows = 25;
inline constexpr std::size_t kVideoBytes = kScreenCols * kScreenRows * 2;

// What a back end does for the platform layer. Video memory and cursor state live in the
// platform layer; the back end shows them and supplies keys, time and sound.
class ConsoleBackend {
 public:
  virtual ~ConsoleBackend() = default;
  // Shows the page and the cursor (row 25 or 26 hides it). Called at every idle point.
  virtual void present(const std::uint8_t* page, int cursor_col, int cursor_row,
                       std::uint16_t cursor_shape) = 0;
  // Appends decoded BIOS key words (scan code << 8 | ASCII) to `keys`, waiting up to timeout_ms
  // (-1: until a key or a signal). Returns without keys when interrupted.
  virtual void wait_keys(int timeout_ms, std::deque<std::uint16_t>& keys) = 0;
  // Drops the keys the operator has typed ahead and the program has not read yet.
  virtual void discard_typeahead();
  // Sounds (or records) a beep of `freq` Hz for `ms` milliseconds.
  virtual void beep(int freq, int ms) = 0;
  // Lets `ms` milliseconds pass with the screen shown.
  virtual void delay(int ms) = 0;
  // As delay, but ends early, returning true, once a key has been typed (it stays to be read
  // by wait_keys). The default waits the whole time.
  virtual bool delay_unless_key(int ms) {
    delay(ms);
    return false;
  }
  // The host's UTC wall-clock time, microseconds since the epoch (no time zone applied).
  virtual std::int64_t host_time_us() = 0;
  // BIOS video mode: 3 colour, 7 monochrome.
  virtual int video_mode() = 0;
  // Hands the terminal to an outside program (true when there is a terminal to hand over).
  virtual void suspend() = 0;
  // Takes the terminal back and redraws everything.
  virtual void resume() = 0;
  // Called once by pc_exit before the process ends: restore the terminal, report results.
  virtual void shutdown(int exit_code) = 0;
};

// Installs the back end used from now on (not owned). Resets video page, cursor and key queue.
void pc_install_console(ConsoleBackend* backend);
// The installed back end, or nullptr.
ConsoleBackend* pc_console();

// The 4000-byte video page: cell (col,row) at offset row*160 + col*2, character then attribute.
std::uint8_t* pc_video_page();
// BIOS video mode of the installed console (3 when none is installed).
int pc_video_mode();

// Cursor position (column, row; rows 25 and 26 hide it) and shape (first<<8 | last scan line).
void pc_cursor_set(int col, int row);
void pc_cursor_get(int* col, int* row);
void pc_cursor_set_shape(std::uint16_t shape);
std::uint16_t pc_cursor_get_shape();

// Shows the current page and cursor now.
void pc_present();

// BIOS keyboard: true when a key is waiting (never blocks; polls the back end without waiting).
bool pc_key_waiting();
// Takes the next key word (scan << 8 | ASCII), waiting in pc_idle while there is none.
std::uint16_t pc_key_read();
// Empties the keyboard buffer: every key typed ahead and not read yet is dropped.
void pc_key_discard();
// The idle call: runs the idle work, shows the screen and sleeps until input, a signal or a
// wake from another thread arrives.
void pc_idle();

// --- Work handed in by other threads (the network link) ---
// The descriptor the key wait watches besides the keyboard (an eventfd): readable after
// pc_wake_from_thread. Created on first use; -1 when it cannot be made.
int pc_wake_fd();
// Wakes the key wait from any thread (async-signal-safe); the main thread then runs the idle
// work before it waits again.
void pc_wake_from_thread();
// Installs the routine the main thread runs at each idle point (nullptr: none). It must not
// wait for anything.
void pc_set_idle_work(void (*work)());
// Adds a routine run at each idle point after the one pc_set_idle_work installs (up to four;
// adding one twice runs it once). It must not wait for anything.
void pc_add_idle_work(void (*work)());
// Runs the idle work and the clock work now (main thread; the headless console's timed waits
// call it).
void pc_run_idle_work();
// Installs the routine the main thread runs at each idle point for what changes as the clock
// passes (figures on screen); it returns the milliseconds after which it wants to run again
// (-1: not before the next key), and the key wait ends then to run it. nullptr: none.
void pc_set_clock_work(int (*work)());
// Clears a pending wake (the key wait calls it when the descriptor was readable).
void pc_drain_wake();

// Speaker: a beep of `freq` Hz lasting `ms` milliseconds.
void pc_beep(int freq, int ms);
// Waits `ms` milliseconds with the screen shown.
void pc_delay_ms(int ms);
// Waits up to `ms` milliseconds with the screen shown, ending at once when a key is waiting
// or as soon as one is typed (the key is not taken). True when a key ended the wait.
bool pc_delay_unless_key(int ms);

// The process-local system clock: the host's UTC plus an offset that setting the time (and the
// UTC correction) changes. The machine's clock is never touched.
std::time_t pc_time();
// Same, with microseconds.
std::int64_t pc_time_us();
// Broken-down form of pc_time(); the platform clock is the PC's "local time" (no zone applied).
void pc_localtime(std::tm* out);
// Sets the process-local clock so that it now reads `when` (broken-down, fields as mktime takes).
void pc_set_time(const std::tm& when);
// Moves the process-local clock by `seconds` (positive: forward).
void pc_shift_time(std::int64_t seconds);
// BIOS timer tick count since midnight of the platform clock (18.2065 ticks per second).
std::uint32_t pc_timer_ticks();
// The word at 0000:046D: the upper 16 bits of the tick count.
std::uint16_t pc_timer_tick_high();

// A request to end the run (SIGHUP, SIGTERM) noted by a signal handler; 0 when none.
int pc_terminate_requested();
// Records a termination request (called from signal handlers: async-signal-safe).
void pc_request_terminate(int signo);

// Ends the program: lets the back end restore the terminal, then exits with `code`.
[[noreturn]] void pc_exit(int code);

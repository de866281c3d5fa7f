// End-to-end test harness: a program run in a detached tmux session of exactly 80 x 25 cells
// on a server of its own, driven with send-keys and read back with capture-pane.
#pragma once

#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

// One cell of a captured pane: its glyph (UTF-8) and the PC attribute the colours stand for.
struct PaneCell {
  std::string glyph = " ";
  int fg = 7;  // PC colour number 0-15 (bright colours 8-15); 7 for the default
  int bg = 0;  // PC colour number 0-15; 0 for the default
  bool bold = false, blink = false, reverse = false;
  // The PC attribute byte: foreground + 16 * background (+ 128 for blink).
  int attribute() const { return (fg & 15) | ((bg & 7) << 4) | (blink ? 0x80 : 0); }
};

// The environment a logger pane runs with: the shipped data files, a terminal type tmux
// knows, UTF-8 glyphs.
std::vector<std::string> logger_pane_env();

class TmuxSession {
 public:
  TmuxSession();
  ~TmuxSession();  // kills the session's server
  TmuxSession(const TmuxSession&) = delete;
  TmuxSession& operator=(const TmuxSession&) = delete;

  // Starts `command` (a /bin/sh command line) in `dir` with the "NAME=value" entries of `env`
  // added to the environment. The pane stays after the program ends so that its last screen
  // and exit status can be read. A watchdog process kills the server when the test process
  // dies or after `lifetime_s` seconds. False (with error() set) when tmux cannot start it.
  bool start(const std::string& command, const std::string& dir,
             const std::vector<std::string>& env = {}, int lifetime_s = 120);

  // Types `text` literally.
  bool send_text(std::string_view text);
  // Presses keys by tmux name: "Enter", "Escape", "Left", "F1", "M-x" (Alt+x), "C-c", "T".
  bool send_keys(std::initializer_list<std::string_view> keys);
  // Sends `bytes` to the program as they are, whatever they hold (control bytes, broken UTF-8).
  bool send_bytes(std::string_view bytes);
  // Makes the pane `cols` x `rows` cells; the program is told as on a terminal resize.
  bool resize(int cols, int rows);

  // The pane's rows joined by '\n' (trailing blanks kept); with `attributes`, the SGR
  // sequences of capture-pane -e are kept too.
  std::string capture(bool attributes = false) const;
  // The 25 rows of the pane as text (UTF-8).
  std::vector<std::string> rows() const;
  // The 25 x 80 cells of the pane with their attributes.
  std::vector<std::vector<PaneCell>> cells() const;

  // Polls the pane every 20 ms until `text` is shown (or, for wait_gone, no longer shown);
  // false after `timeout_ms`.
  bool wait_for(std::string_view text, int timeout_ms = 5000);
  bool wait_gone(std::string_view text, int timeout_ms = 5000);
  // Polls until `pred(screen text)` holds.
  bool wait_until(const std::function<bool(const std::string&)>& pred, int timeout_ms = 5000);

  // The cursor position of the pane (column, row) and whether it is shown.
  bool cursor(int* col, int* row, bool* visible = nullptr) const;
  // A tmux format evaluated for the pane, such as "#{pane_width}x#{pane_height}".
  std::string display(const std::string& format) const;

  // Waits until the pane's program has ended; `status` receives its exit status (128 + the
  // signal number when a signal ended it).
  bool wait_exit(int timeout_ms, int* status);

  // Ends the server now (also done by the destructor).
  void kill();

  // What went wrong last, and the screen, for a failure message.
  const std::string& error() const { return error_; }
  std::string describe() const;
  const std::string& socket_name() const { return socket_; }

 private:
  int tmux(const std::vector<std::string>& args, std::string* out) const;
  void start_watchdog(int lifetime_s);
  std::string socket_;
  int watchdog_pid_ = -1;  // kills the server when the test process ends or time runs out
  int watchdog_fd_ = -1;   // its pipe: closed when this process ends
  std::string conf_dir_;
  bool running_ = false;
  mutable std::string error_;
};

// Column (counted in cells, UTF-8 aware) at which `text` first starts in `row`; -1 if absent.
int text_column(const std::string& row, std::string_view text);
// The glyph of the cell at `col` of `row` (UTF-8); empty past the end.
std::string glyph_at(const std::string& row, int col);
// Parses the output of capture-pane -p -e into rows of cells.
std::vector<std::vector<PaneCell>> parse_capture(const std::string& captured);
// Single-quotes `s` for /bin/sh.
std::string shell_quote(const std::string& s);

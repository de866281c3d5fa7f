// The terminal console: the platform back end for a real run on a Linux terminal. It puts the
// terminal in raw mode on the alternate screen, shows the video page through the diffing
// renderer, decodes typed keys, and gives the terminal back in the state it found it: at exit,
// on every fatal signal, on SIGTSTP, and while an outside program runs.
//
// The program's main creates it and installs it:
//
//   TerminalConsole con;
//   std::string why;
//   if (!con.open(&why)) { std::fprintf(stderr, "%s\n", why.c_str()); return 255; }
//   pc_install_console(&con);
//
// Settings read from the environment when it opens:
//   TERM (unset or "dumb") or NO_COLOR (set, not empty)  no colour: video mode 7
//   COLORTERM = truecolor | 24bit                          the VGA palette in 24-bit colour
//   PELLOW_BELL = 1                                        ring the terminal bell for the high beep
//   PELLOW_ESC_TIMEOUT = milliseconds (0-1000)             quiet time before a lone ESC is Esc (50)
//
// Signals while it is open: SIGWINCH redraws at the new size; SIGHUP, SIGTERM and SIGINT are
// noted as a termination request (pc_request_terminate) and wake the key wait once, and one
// more coming 2 s or later after the first, with the program still running, ends it at once;
// SIGTSTP gives the terminal back and stops, SIGCONT takes it again and redraws everything; a fatal
// signal gives the terminal back and then takes its usual course. A terminal that has gone away is
// never written to again; the run is asked to end, and ends as a hang-up would if it goes on
// waiting for keys.
#pragma once

#include <cstdint>
#include <deque>
#include <string>

#include "platform/console.h"
#include "platform/keydecode.h"
#include "platform/render.h"

class TerminalConsole : public ConsoleBackend {
 public:
  TerminalConsole() = default;
  // Gives the terminal back if it is still held.
  ~TerminalConsole() override;
  TerminalConsole(const TerminalConsole&) = delete;
  TerminalConsole& operator=(const TerminalConsole&) = delete;

  // Takes the terminal on standard input and output. False, with the reason in `why` when
  // given, when either is not a terminal or another terminal console is open.
  bool open(std::string* why = nullptr);
  // True between a successful open and shutdown.
  bool is_open() const { return open_; }
  // True once the terminal has gone away (hang-up, write error).
  bool terminal_gone() const;
  // Current terminal size as the renderer uses it.
  int term_cols() const { return renderer_.cols(); }
  int term_rows() const { return renderer_.rows(); }

  // ConsoleBackend
  void present(const std::uint8_t* page, int cursor_col, int cursor_row,
               std::uint16_t cursor_shape) override;
  void wait_keys(int timeout_ms, std::deque<std::uint16_t>& keys) override;
  void beep(int freq, int ms) override;
  void delay(int ms) override;
  bool delay_unless_key(int ms) override;
  std::int64_t host_time_us() override;
  int video_mode() override { return mono_ ? 7 : 3; }
  void suspend() override;
  void resume() override;
  void shutdown(int exit_code) override;

 private:
  void handle_events();
  void redraw();
  void draw(bool full);
  bool read_input(std::int64_t now_ms, std::deque<std::uint16_t>& keys);
  void close_down();
  bool new_terminate_request();

  // Lets up to `ms` pass with input read into early_keys_; with `until_key`, ends (true) as
  // soon as a key has come.
  bool wait_ms(int ms, bool until_key);

  bool open_ = false;
  bool mono_ = false;
  bool bell_ = false;
  int gone_waits_ = 0;              // key waits since the terminal went away
  bool terminate_noticed_ = false;  // a wait has ended early for the termination request
  KeyDecoder decoder_;
  Renderer renderer_;
  std::deque<std::uint16_t> early_keys_;  // keys read during a delay, handed out next wait
  std::string frame_;                     // output of the frame being written
  // The last page and cursor given to present, for redraws on resize and resume.
  std::uint8_t page_[kVideoBytes] = {};
  int cursor_col_ = 0, cursor_row_ = 26;
  std::uint16_t cursor_shape_ = 0x0607;
  bool have_page_ = false;
};

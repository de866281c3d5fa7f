// The headless console: the platform back end for tests. Keys come from a script, the screen
// stays in memory, beeps and the clock are recorded and set by the test.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "platform/console.h"

// One sounded beep.
struct BeepRecord {
  int freq;
  int ms;
  bool operator==(const BeepRecord&) const = default;
};

// The get_key code (ASCII, or scan code + 128) of a key name such as "F3", "Alt+X",
// "Shift+Tab", "Enter", "PgUp", "Ctrl+Enter", or "#200" for a raw code; -1 if unknown.
int headless_key_code(std::string_view name);

class HeadlessConsole : public ConsoleBackend {
 public:
  HeadlessConsole();

  // Script: each item is a key name (see headless_key_code), "#NNN" for a raw code, or text
  // typed one character at a time. Text that equals a key name must go through type().
  void script(std::initializer_list<std::string_view> items);
  void type(std::string_view text);
  void press(std::string_view key_name);
  void press_code(int code);  // a get_key code: 1-127 ASCII, 128-255 scan code + 128
  // Text the operator has typed ahead, before the program reads it: a discard of the keyboard
  // buffer drops it (other script keys count as typed when the program waits for them).
  void type_ahead(std::string_view text);
  void press_ahead(std::string_view key_name);  // a named key typed ahead
  // A pause in the script: when the program wants the next key there, it runs the idle work
  // (pc_run_idle_work) and waits on the wake descriptor, in real time, until `ready` is true or
  // timeout_ms have passed; then the script goes on. For programs fed by another thread.
  void wait_until(std::function<bool()> ready, int timeout_ms);
  std::size_t keys_left() const { return script_.size(); }
  // Called when a key is wanted and the script is empty; it must not return. The default
  // prints the screen to stderr and exits with code 86.
  void on_script_end(std::function<void()> handler) { on_end_ = std::move(handler); }
  // Called with each script key's get_key code just before the program gets it (tests set up
  // faults at a chosen key with it).
  void on_key(std::function<void(int)> handler) { on_key_ = std::move(handler); }

  // Screen as the program left it.
  std::string row_text(int row) const;  // 80 characters, CP437 bytes
  std::uint8_t char_at(int col, int row) const;
  std::uint8_t attr_at(int col, int row) const;
  std::string screen_text() const;  // 25 rows joined with '\n'
  void cursor(int* col, int* row) const { pc_cursor_get(col, row); }
  std::uint16_t cursor_shape() const { return pc_cursor_get_shape(); }

  // Sound, time and mode.
  const std::vector<BeepRecord>& beeps() const { return beeps_; }
  void clear_beeps() { beeps_.clear(); }
  void set_host_time(std::int64_t unix_seconds_local) { now_us_ = unix_seconds_local * 1000000; }
  void advance_ms(std::int64_t ms) { now_us_ += ms * 1000; }
  void set_key_step_ms(int ms) { key_step_ms_ = ms; }  // clock advance per key read
  void set_video_mode(int mode) { mode_ = mode; }
  std::int64_t delayed_ms() const { return delayed_ms_; }  // total of all delays
  int presents() const { return presents_; }
  // The characters of each page presented that differed from the one presented before it
  // (2000 bytes each, row by row), the last 64: what reached the terminal.
  const std::deque<std::string>& presented_pages() const { return presented_; }
  int suspends() const { return suspends_; }
  int exit_code() const { return exit_code_; }

  // ConsoleBackend
  void present(const std::uint8_t* page, int col, int row, std::uint16_t shape) override;
  void wait_keys(int timeout_ms, std::deque<std::uint16_t>& keys) override;
  void discard_typeahead() override;
  void beep(int freq, int ms) override { beeps_.push_back({freq, ms}); }
  void delay(int ms) override;
  // Keys typed ahead (type_ahead) are waiting at once: the wait ends without time passing.
  // Other script keys are typed only when the program waits for a key: the whole time passes.
  bool delay_unless_key(int ms) override;
  std::int64_t host_time_us() override { return now_us_; }
  int video_mode() override { return mode_; }
  void suspend() override { ++suspends_; }
  void resume() override {}
  void shutdown(int exit_code) override;
  // Called by shutdown; tests that fork use it to report the final state.
  void on_shutdown(std::function<void(int)> handler) { on_shutdown_ = std::move(handler); }

 private:
  std::deque<std::uint32_t> script_;  // BIOS key words; kTypedAhead marks typed-ahead keys
  std::deque<std::pair<std::function<bool()>, int>> gates_;  // pauses of wait_until, in order
  std::function<void()> on_end_;
  std::function<void(int)> on_key_;
  std::function<void(int)> on_shutdown_;
  std::vector<BeepRecord> beeps_;
  std::int64_t now_us_;
  std::int64_t delayed_ms_ = 0;
  int key_step_ms_ = 0;
  int mode_ = 3;
  int presents_ = 0;
  std::deque<std::string> presented_;
  int suspends_ = 0;
  int exit_code_ = -1;
};

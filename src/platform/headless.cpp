// Headless console: scripted keys, in-memory screen, recorded beeps, a clock set by the test.
#include "platform/headless.h"

#include <poll.h>
#include <time.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {
// Turns key names and plain text into a queue of BIOS key words, which wait_keys hands to the
// program one per call. The words share the queue with pause markers, and each marker is paired
// with the next entry of a second queue holding its condition and timeout. The program's clock is
// a plain counter moved by delays and key reads, while pauses run on real time. Presented pages
// are kept as characters only, and the screen readers look straight into the video page.
struct NamedKey {
  const char* name;
  int code;
};
// Key names to get_key codes (ASCII, or BIOS scan code + 128).
constexpr NamedKey kNamedKeys[] = {
    {"Backspace", 8}, {"Tab", 9},         {"Ctrl+Enter", 10}, {"Enter", 13},     {"Esc", 27},
    {"Space", 32},    {"Shift+Tab", 143}, {"Alt+X", 173},     {"F1", 187},       {"F2", 188},
    {"F3", 189},      {"F4", 190},        {"F5", 191},        {"F6", 192},       {"F7", 193},
    {"F8", 194},      {"F9", 195},        {"F10", 196},       {"Home", 199},     {"Up", 200},
    {"PgUp", 201},    {"Left", 203},      {"Right", 205},     {"End", 207},      {"Down", 208},
    {"PgDn", 209},    {"Ins", 210},       {"Del", 211},       {"Shift+F1", 212}, {"Alt+F4", 235},
    {"Alt+C", 174},   {"Alt+N", 177},
};

// Flag of a script key typed ahead (above the 16 bits of the key word).
constexpr std::uint32_t kTypedAhead = 0x10000;

// Codes 1 to 255 give words of at most 0x7F00, so no such key can be taken for a pause.
constexpr std::uint16_t kGateWord = 0xFFFF;  // a wait_until pause in the script

std::int64_t steady_ms() {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<std::int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// Runs the idle work until `ready` or the time is up, sleeping on the wake descriptor.
void run_gate(const std::function<bool()>& ready, int timeout_ms) {
  const std::int64_t end = steady_ms() + timeout_ms;
  for (;;) {
    pc_run_idle_work();
    if (ready()) return;
    const std::int64_t left = end - steady_ms();
    if (left <= 0) return;
    // Sleeps at most 20 ms at a time, so a condition that turns true without a wake-up is still
    // noticed.
    struct pollfd p = {pc_wake_fd(), POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(left < 20 ? left : 20)) > 0) pc_drain_wake();
  }
}

// A get_key code as the BIOS word the keyboard would give.
std::uint16_t bios_word(int code) {
  if (code >= 128) return static_cast<std::uint16_t>((code - 128) << 8);
  return static_cast<std::uint16_t>(code);
}
}  // namespace

// A lone "#" is looked up as a name and gives -1, as does "#0".
int headless_key_code(std::string_view name) {
  if (name.size() > 1 && name[0] == '#') {
    int v = 0;
    for (char c : name.substr(1)) {
      if (!std::isdigit(static_cast<unsigned char>(c))) return -1;
      v = v * 10 + (c - '0');
      // Checked at each digit, so a long number cannot overflow `v`.
      if (v > 255) return -1;
    }
    return v >= 1 ? v : -1;
  }
  for (const auto& k : kNamedKeys)
    if (name == k.name) return k.code;
  return -1;
}

HeadlessConsole::HeadlessConsole() {
  // Saturday 5 November 1994, 21:00:00 local time: a Sweepstakes weekend.
  now_us_ = 784069200LL * 1000000;
}

// A misspelt key name is typed as text here, whereas press() aborts on it.
void HeadlessConsole::script(std::initializer_list<std::string_view> items) {
  for (std::string_view item : items) {
    int code = headless_key_code(item);
    if (code > 0)
      press_code(code);
    else
      type(item);
  }
}

void HeadlessConsole::type(std::string_view text) {
  for (char c : text) press_code(static_cast<unsigned char>(c));
}

void HeadlessConsole::press(std::string_view key_name) {
  int code = headless_key_code(key_name);
  if (code <= 0) {
    std::fprintf(stderr, "headless console: unknown key name '%.*s'\n",
                 static_cast<int>(key_name.size()), key_name.data());
    std::abort();
  }
  press_code(code);
}

void HeadlessConsole::press_code(int code) {
  script_.push_back(bios_word(code));
}

void HeadlessConsole::type_ahead(std::string_view text) {
  for (char c : text) script_.push_back(bios_word(static_cast<unsigned char>(c)) | kTypedAhead);
}

// press() either appends exactly one word or aborts, so back() is the key just added.
void HeadlessConsole::press_ahead(std::string_view key_name) {
  press(key_name);
  script_.back() |= kTypedAhead;
}

// Stops at the first key or pause without the flag; typed-ahead keys behind it stay.
void HeadlessConsole::discard_typeahead() {
  while (!script_.empty() && (script_.front() & kTypedAhead)) script_.pop_front();
}

void HeadlessConsole::wait_until(std::function<bool()> ready, int timeout_ms) {
  gates_.emplace_back(std::move(ready), timeout_ms);
  script_.push_back(kGateWord);
}

// A row is 80 cells of character byte then attribute byte: column 2 of row 1 is at 160 + 4 = 164.
std::uint8_t HeadlessConsole::char_at(int col, int row) const {
  return pc_video_page()[row * 160 + col * 2];
}
std::uint8_t HeadlessConsole::attr_at(int col, int row) const {
  return pc_video_page()[row * 160 + col * 2 + 1];
}

std::string HeadlessConsole::row_text(int row) const {
  std::string s(kScreenCols, ' ');
  for (int c = 0; c < kScreenCols; ++c) s[c] = static_cast<char>(char_at(c, row));
  return s;
}

std::string HeadlessConsole::screen_text() const {
  std::string s;
  for (int r = 0; r < kScreenRows; ++r) {
    if (r) s += '\n';
    s += row_text(r);
  }
  return s;
}

void HeadlessConsole::present(const std::uint8_t* page, int, int, std::uint16_t) {
  ++presents_;
  std::string chars(kScreenCols * kScreenRows, ' ');
  for (std::size_t i = 0; i < chars.size(); ++i) chars[i] = static_cast<char>(page[2 * i]);
  // Attributes are not compared, so a page that changes only in colour adds no entry, though it
  // still counts in presents_.
  if (!presented_.empty() && presented_.back() == chars) return;
  if (presented_.size() == 64) presented_.pop_front();
  presented_.push_back(std::move(chars));
}

void HeadlessConsole::wait_keys(int timeout_ms, std::deque<std::uint16_t>& keys) {
  while (!script_.empty() && script_.front() == kGateWord) {
    if (timeout_ms == 0) return;  // a poll does not pass a pause
    // Marker and condition leave their queues together, which keeps the two in step.
    script_.pop_front();
    auto [ready, ms] = std::move(gates_.front());
    gates_.pop_front();
    run_gate(ready, ms);
  }
  if (script_.empty()) {
    if (timeout_ms == 0) return;  // a poll finds nothing
    if (on_end_) on_end_();
    std::fprintf(stderr, "headless console: key script exhausted; screen:\n%s\n",
                 screen_text().c_str());
    std::fflush(stderr);
    _exit(86);
  }
  if (timeout_ms != 0 || !script_.empty()) {
    // The cast drops the kTypedAhead bit, which lies above the key word.
    const auto word = static_cast<std::uint16_t>(script_.front());
    // Undoes bios_word: F3 is 0x3D00, its low byte is zero, so the code is 0x3D + 128 = 189.
    if (on_key_) on_key_((word & 0xFF) != 0 ? (word & 0xFF) : (word >> 8) + 128);
    keys.push_back(word);
    script_.pop_front();
    now_us_ += static_cast<std::int64_t>(key_step_ms_) * 1000;
  }
}

void HeadlessConsole::delay(int ms) {
  delayed_ms_ += ms;
  now_us_ += static_cast<std::int64_t>(ms) * 1000;
}

bool HeadlessConsole::delay_unless_key(int ms) {
  // The key stays in the script for the next wait_keys.
  if (!script_.empty() && (script_.front() & kTypedAhead)) return true;
  delay(ms);
  return false;
}

void HeadlessConsole::shutdown(int exit_code) {
  exit_code_ = exit_code;
  if (on_shutdown_) on_shutdown_(exit_code);
}

// The platform layer's own state: video page, cursor, key queue, clock offset, exit.
#include "platform/console.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <cstring>

namespace {
ConsoleBackend* backend = nullptr;            // installed back end
std::uint8_t video_page[kVideoBytes];         // the text page
int cursor_col = 0, cursor_row = 0;           // hardware cursor
std::uint16_t cursor_shape = 0x0607;          // hardware cursor shape
std::deque<std::uint16_t> key_queue;          // decoded keys not yet read
std::int64_t clock_offset_us = 0;             // "set the system time" moves this
volatile std::sig_atomic_t terminate_signal;  // SIGHUP/SIGTERM seen
std::atomic<int> wake_fd{-1};                 // eventfd other threads wake the key wait with
void (*idle_work)() = nullptr;                // run by the main thread at each idle point
bool in_idle_work = false;                    // the idle work is running (no re-entry)
int (*clock_work)() = nullptr;                // what changes as the clock passes
bool in_clock_work = false;                   // the clock work is running (no re-entry)
int clock_wait_ms = -1;                       // when the clock work wants to run again
void (*more_idle_work[4])() = {};             // routines of other parts, run after idle_work

void clear_page() {
  for (std::size_t i = 0; i < kVideoBytes; i += 2) {
    video_page[i] = ' ';
    video_page[i + 1] = 7;
  }
}
}  // namespace

void pc_install_console(ConsoleBackend* b) {
  backend = b;
  clear_page();
  cursor_col = cursor_row = 0;
  cursor_shape = 0x0607;
  key_queue.clear();
  clock_offset_us = 0;
  terminate_signal = 0;
}

ConsoleBackend* pc_console() {
  return backend;
}
std::uint8_t* pc_video_page() {
  return video_page;
}
int pc_video_mode() {
  return backend ? backend->video_mode() : 3;
}

void pc_cursor_set(int col, int row) {
  cursor_col = col;
  cursor_row = row;
}
void pc_cursor_get(int* col, int* row) {
  *col = cursor_col;
  *row = cursor_row;
}
void pc_cursor_set_shape(std::uint16_t shape) {
  cursor_shape = shape;
}
std::uint16_t pc_cursor_get_shape() {
  return cursor_shape;
}

void pc_present() {
  if (backend) backend->present(video_page, cursor_col, cursor_row, cursor_shape);
}

bool pc_key_waiting() {
  if (key_queue.empty() && backend) backend->wait_keys(0, key_queue);
  return !key_queue.empty();
}

int pc_wake_fd() {
  int fd = wake_fd.load();
  if (fd >= 0) return fd;
  const int made = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  if (made < 0) return -1;
  int expected = -1;
  if (!wake_fd.compare_exchange_strong(expected, made)) {
    ::close(made);
    return expected;
  }
  return made;
}

void pc_wake_from_thread() {
  const int fd = wake_fd.load();
  if (fd < 0) return;
  const std::uint64_t one = 1;
  [[maybe_unused]] ssize_t r = ::write(fd, &one, sizeof one);
}

void pc_drain_wake() {
  const int fd = wake_fd.load();
  if (fd < 0) return;
  std::uint64_t count = 0;
  [[maybe_unused]] ssize_t r = ::read(fd, &count, sizeof count);
}

void pc_set_idle_work(void (*work)()) {
  idle_work = work;
}

void pc_add_idle_work(void (*work)()) {
  for (auto& slot : more_idle_work) {
    if (slot == work) return;
    if (!slot) {
      slot = work;
      return;
    }
  }
}

void pc_run_idle_work() {
  if (!in_idle_work) {
    in_idle_work = true;
    if (idle_work) idle_work();
    for (auto* work : more_idle_work)
      if (work) work();
    in_idle_work = false;
  }
  if (clock_work && !in_clock_work) {
    in_clock_work = true;
    clock_wait_ms = clock_work();
    in_clock_work = false;
  }
}

void pc_set_clock_work(int (*work)()) {
  clock_work = work;
}

void pc_idle() {
  if (!backend) return;
  clock_wait_ms = -1;
  pc_run_idle_work();
  pc_present();
  // A wait that ends without a key comes back here through the caller's loop.
  if (key_queue.empty()) backend->wait_keys(clock_wait_ms < 0 ? -1 : clock_wait_ms, key_queue);
}

void ConsoleBackend::discard_typeahead() {
  // Whatever a poll finds now was typed before the program asked; a bound keeps a stream of
  // keys (a stuck key) from holding the program here.
  std::deque<std::uint16_t> keys;
  for (int polls = 0; polls < 256; ++polls) {
    keys.clear();
    wait_keys(0, keys);
    if (keys.empty()) return;
  }
}

void pc_key_discard() {
  key_queue.clear();
  if (backend) backend->discard_typeahead();
}

std::uint16_t pc_key_read() {
  while (key_queue.empty()) pc_idle();
  std::uint16_t k = key_queue.front();
  key_queue.pop_front();
  return k;
}

void pc_beep(int freq, int ms) {
  if (backend) backend->beep(freq, ms);
}

void pc_delay_ms(int ms) {
  if (!backend || ms <= 0) return;
  pc_present();
  backend->delay(ms);
}

bool pc_delay_unless_key(int ms) {
  if (!key_queue.empty()) return true;
  if (!backend || ms <= 0) return false;
  pc_present();
  return backend->delay_unless_key(ms);
}

std::int64_t pc_time_us() {
  return (backend ? backend->host_time_us() : 0) + clock_offset_us;
}
std::time_t pc_time() {
  std::int64_t us = pc_time_us();
  return static_cast<std::time_t>(us >= 0 ? us / 1000000 : (us - 999999) / 1000000);
}

void pc_localtime(std::tm* out) {
  std::time_t t = pc_time();
  gmtime_r(&t, out);
}

void pc_set_time(const std::tm& when) {
  std::tm copy = when;
  std::int64_t target = static_cast<std::int64_t>(timegm(&copy)) * 1000000;
  std::int64_t host = backend ? backend->host_time_us() : 0;
  clock_offset_us = target - host;
}

void pc_shift_time(std::int64_t seconds) {
  clock_offset_us += seconds * 1000000;
}

std::uint32_t pc_timer_ticks() {
  std::int64_t us = pc_time_us() % (86400LL * 1000000);
  if (us < 0) us += 86400LL * 1000000;
  // 1193180 / 65536 ticks per second.
  return static_cast<std::uint32_t>(us * 1193180 / 65536 / 1000000);
}

std::uint16_t pc_timer_tick_high() {
  return static_cast<std::uint16_t>(pc_timer_ticks() >> 16);
}

int pc_terminate_requested() {
  return terminate_signal;
}
void pc_request_terminate(int signo) {
  terminate_signal = signo;
}

void pc_exit(int code) {
  if (backend) backend->shutdown(code);
  std::exit(code);
}

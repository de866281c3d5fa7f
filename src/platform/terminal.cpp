// Terminal console: raw termios, the alternate screen, signals, and the key wait over poll().
#include "platform/terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {
// State shared with the signal handlers; only one terminal console is open at a time.
TerminalConsole* active = nullptr;         // the open console
volatile sig_atomic_t in_raw = 0;          // terminal in raw mode on the alternate screen
volatile sig_atomic_t gone = 0;            // terminal gone away: never write again
volatile sig_atomic_t handed_over = 0;     // an outside program has the terminal
volatile sig_atomic_t resized = 0;         // SIGWINCH seen
volatile sig_atomic_t need_redraw = 0;     // terminal taken back by a signal handler
volatile sig_atomic_t terminate_seen = 0;  // a SIGHUP/SIGTERM/SIGINT has come
std::int64_t first_terminate_ms = 0;       // when (steady clock; handler only)
constexpr std::int64_t kGraceMs = 2000;    // time to end by itself before a second one ends it
int wake_read = -1, wake_write = -1;       // self-pipe that wakes the key wait
struct termios saved_tio;                  // the terminal as we found it
struct termios raw_tio;                    // the terminal as we use it
bool atexit_done = false;                  // exit-time restore registered

constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS,  SIGFPE,  SIGILL,  SIGABRT, SIGQUIT, SIGTRAP,
                                 SIGSYS,  SIGXCPU, SIGXFSZ, SIGALRM, SIGUSR1, SIGUSR2, SIGPIPE};
constexpr int kTerminateSignals[] = {SIGHUP, SIGTERM, SIGINT};
constexpr int kOtherSignals[] = {SIGWINCH, SIGTSTP, SIGCONT};
constexpr int kMaxSignal = 65;
struct sigaction old_action[kMaxSignal];  // what each signal did before we took it
bool installed[kMaxSignal];

// Writes all of `s` to the terminal unless it has gone away. Async-signal-safe.
bool write_all(const char* s, std::size_t n) {
  while (n > 0 && !gone) {
    ssize_t w = ::write(STDOUT_FILENO, s, n);
    if (w > 0) {
      s += w;
      n -= static_cast<std::size_t>(w);
    } else if (w < 0 && errno == EINTR) {
      continue;
    } else if (w < 0 && errno == EAGAIN) {
      // Someone made the terminal non-blocking: wait until it takes more.
      struct pollfd p = {STDOUT_FILENO, POLLOUT, 0};
      int r = ::poll(&p, 1, 1000);
      if ((r < 0 && errno != EINTR) || (r > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL))))
        gone = 1;
    } else {
      gone = 1;  // EIO, EPIPE, ...: the terminal is no more
    }
  }
  return !gone;
}

void wake() {
  if (wake_write >= 0) {
    int saved = errno;
    char c = 1;
    [[maybe_unused]] ssize_t r = ::write(wake_write, &c, 1);
    errno = saved;
  }
}

// Gives the terminal back. `cancel` first ends any escape sequence cut short by the signal.
// Async-signal-safe.
void leave_terminal(bool cancel) {
  if (!in_raw) return;
  in_raw = 0;
  if (cancel) write_all("\x18", 1);
  write_all(kTermLeave.data(), kTermLeave.size());
  ::tcsetattr(STDIN_FILENO, TCSADRAIN, &saved_tio);
}

// Takes the terminal (again). Async-signal-safe.
void enter_terminal() {
  if (gone) return;
  ::tcsetattr(STDIN_FILENO, TCSADRAIN, &raw_tio);
  write_all(kTermEnter.data(), kTermEnter.size());
  in_raw = 1;
  need_redraw = 1;
}

bool in_foreground() {
  return ::tcgetpgrp(STDOUT_FILENO) == ::getpgrp();
}

void block_signals(sigset_t* old) {
  sigset_t set;
  sigemptyset(&set);
  for (int s : kFatalSignals) sigaddset(&set, s);
  for (int s : kTerminateSignals) sigaddset(&set, s);
  for (int s : kOtherSignals) sigaddset(&set, s);
  // Synchronous faults must stay deliverable.
  sigdelset(&set, SIGSEGV);
  sigdelset(&set, SIGBUS);
  sigdelset(&set, SIGFPE);
  sigdelset(&set, SIGILL);
  sigprocmask(SIG_BLOCK, &set, old);
}

void unblock_signals(const sigset_t* old) {
  sigprocmask(SIG_SETMASK, old, nullptr);
}

// Gives the terminal back, then lets the signal take its course with the handler that was there
// before (the default: end the process).
void on_fatal(int sig) {
  int saved = errno;
  if (!handed_over) leave_terminal(true);
  if (sig > 0 && sig < kMaxSignal && installed[sig]) {
    sigaction(sig, &old_action[sig], nullptr);
    installed[sig] = false;
  }
  raise(sig);  // delivered as soon as this handler returns
  errno = saved;
}

// A termination request is noted for the program to act on. One that comes after the program
// has had kGraceMs to end by itself ends it at once (a closing terminal window often sends two
// hang-ups together; those must not cut the orderly quit short).
void on_terminate(int sig) {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  const std::int64_t now = static_cast<std::int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
  if (terminate_seen) {
    if (now - first_terminate_ms >= kGraceMs) on_fatal(sig);
    return;
  }
  terminate_seen = 1;
  first_terminate_ms = now;
  pc_request_terminate(sig);
  wake();
}

void on_winch(int) {
  resized = 1;
  wake();
}

void on_tstp(int) {
  int saved = errno;
  if (!handed_over) leave_terminal(true);
  struct sigaction dfl {};
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  struct sigaction ours;
  sigaction(SIGTSTP, &dfl, &ours);
  sigset_t unblock;
  sigemptyset(&unblock);
  sigaddset(&unblock, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &unblock, nullptr);
  raise(SIGTSTP);  // stops here until SIGCONT
  sigaction(SIGTSTP, &ours, nullptr);
  // A process group without a parent shell (orphaned) is not allowed to stop: the signal was
  // discarded, so take the terminal straight back.
  if (!in_raw && !handed_over && active && !gone && in_foreground()) {
    enter_terminal();
    wake();
  }
  errno = saved;
}

void on_cont(int) {
  int saved = errno;
  // Take the terminal again when in the foreground; in the background the next read stops the
  // process (SIGTTIN) and the SIGCONT of "fg" brings us back here. Also after a SIGSTOP, which
  // gave no warning: the shell may have changed the modes meanwhile.
  if (!handed_over && active && !gone && in_foreground()) {
    in_raw = 0;
    enter_terminal();
    wake();
  }
  errno = saved;
}

void install(int sig, void (*handler)(int)) {
  struct sigaction sa {};
  sa.sa_handler = handler;
  sigemptyset(&sa.sa_mask);
  for (int s : kTerminateSignals) sigaddset(&sa.sa_mask, s);
  for (int s : kOtherSignals) sigaddset(&sa.sa_mask, s);
  sa.sa_flags = SA_RESTART;
  struct sigaction old {};
  sigaction(sig, nullptr, &old);
  if (old.sa_handler == SIG_IGN && !(old.sa_flags & SA_SIGINFO)) return;  // left ignored
  if (sigaction(sig, &sa, &old_action[sig]) == 0) installed[sig] = true;
}

void uninstall_all() {
  for (int s = 1; s < kMaxSignal; ++s)
    if (installed[s]) {
      sigaction(s, &old_action[s], nullptr);
      installed[s] = false;
    }
  if (gone || terminate_seen || pc_terminate_requested()) {
    // The program is ending because its terminal went away (or on a request): the hang-up
    // the kernel sends for it may come only now, once the handlers are gone, and must not kill
    // the program before it exits with its own code.
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    for (int s : kTerminateSignals) sigaction(s, &ignore, nullptr);
  }
}

void restore_at_exit() {
  if (active) leave_terminal(false);
}

std::int64_t steady_ms() {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<std::int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

void drain_wake() {
  char buf[64];
  while (::read(wake_read, buf, sizeof buf) > 0) {
  }
}

int env_int(const char* name, int lo, int hi, int fallback) {
  const char* v = std::getenv(name);
  if (!v || !*v) return fallback;
  char* end = nullptr;
  long n = std::strtol(v, &end, 10);
  if (*end || n < lo || n > hi) return fallback;
  return static_cast<int>(n);
}
}  // namespace

TerminalConsole::~TerminalConsole() {
  if (open_) close_down();
}

bool TerminalConsole::terminal_gone() const {
  return gone != 0;
}

bool TerminalConsole::open(std::string* why) {
  auto fail = [&](const char* reason) {
    if (why) *why = reason;
    return false;
  };
  if (open_ || active) return fail("the terminal is already in use by this program");
  if (!::isatty(STDIN_FILENO)) return fail("standard input is not a terminal");
  if (!::isatty(STDOUT_FILENO)) return fail("standard output is not a terminal");
  if (::tcgetattr(STDIN_FILENO, &saved_tio) != 0) return fail("cannot read the terminal settings");
  int fds[2];
  if (::pipe2(fds, O_NONBLOCK | O_CLOEXEC) != 0) return fail("cannot create a pipe");
  wake_read = fds[0];
  wake_write = fds[1];

  const char* term = std::getenv("TERM");
  const char* no_color = std::getenv("NO_COLOR");
  mono_ = !term || !*term || std::strcmp(term, "dumb") == 0 || (no_color && *no_color);
  const char* bell = std::getenv("PELLOW_BELL");
  bell_ = bell && std::strcmp(bell, "1") == 0;
  decoder_.set_esc_timeout(env_int("PELLOW_ESC_TIMEOUT", 0, 1000, kEscTimeoutMs));
  renderer_.set_colour_mode(colour_mode_for(mono_, std::getenv("COLORTERM")));

  raw_tio = saved_tio;
  cfmakeraw(&raw_tio);
  raw_tio.c_cc[VMIN] = 1;
  raw_tio.c_cc[VTIME] = 0;

  gone = 0;
  handed_over = 0;
  resized = 0;
  need_redraw = 0;
  terminate_seen = 0;
  active = this;
  open_ = true;
  gone_waits_ = 0;
  terminate_noticed_ = false;
  have_page_ = false;
  sigset_t old;
  block_signals(&old);
  for (int s : kFatalSignals) install(s, on_fatal);
  for (int s : kTerminateSignals) install(s, on_terminate);
  install(SIGWINCH, on_winch);
  install(SIGTSTP, on_tstp);
  install(SIGCONT, on_cont);
  enter_terminal();
  unblock_signals(&old);
  if (!atexit_done) {
    std::atexit(restore_at_exit);
    atexit_done = true;
  }
  struct winsize ws {};
  if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0) renderer_.set_size(ws.ws_col, ws.ws_row);
  renderer_.invalidate();
  return true;
}

void TerminalConsole::close_down() {
  sigset_t old;
  block_signals(&old);
  if (!handed_over) leave_terminal(false);
  uninstall_all();
  active = nullptr;
  open_ = false;
  unblock_signals(&old);
  ::close(wake_read);
  ::close(wake_write);
  wake_read = wake_write = -1;
}

// Acts on what the signal handlers noted: a new size, a terminal taken back.
void TerminalConsole::handle_events() {
  if (resized) {
    resized = 0;
    struct winsize ws {};
    if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0) renderer_.set_size(ws.ws_col, ws.ws_row);
    need_redraw = 1;  // some terminals reflow or clear what they show on a resize
  }
  if (need_redraw) {
    need_redraw = 0;
    if (have_page_) draw(true);
  }
}

void TerminalConsole::draw(bool full) {
  if (!in_raw || gone || handed_over) return;
  if (full) renderer_.invalidate();
  frame_.clear();
  renderer_.render(page_, cursor_col_, cursor_row_, cursor_shape_, frame_);
  if (!frame_.empty()) write_all(frame_.data(), frame_.size());
  if (gone) pc_request_terminate(SIGHUP);
}

void TerminalConsole::redraw() {
  draw(true);
}

void TerminalConsole::present(const std::uint8_t* page, int cursor_col, int cursor_row,
                              std::uint16_t cursor_shape) {
  std::memcpy(page_, page, kVideoBytes);
  cursor_col_ = cursor_col;
  cursor_row_ = cursor_row;
  cursor_shape_ = cursor_shape;
  have_page_ = true;
  if (!open_) return;
  if (resized) {
    resized = 0;
    struct winsize ws {};
    if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0) renderer_.set_size(ws.ws_col, ws.ws_row);
    need_redraw = 1;
  }
  const bool full = need_redraw;
  need_redraw = 0;
  draw(full);
}

// Reads what the terminal has for us and decodes it; false when the terminal has gone away.
bool TerminalConsole::read_input(std::int64_t now_ms, std::deque<std::uint16_t>& keys) {
  std::uint8_t buf[4096];
  ssize_t n = ::read(STDIN_FILENO, buf, sizeof buf);
  if (n > 0) {
    decoder_.feed(buf, static_cast<std::size_t>(n), now_ms, keys);
    return true;
  }
  if (n < 0 && (errno == EINTR || errno == EAGAIN)) return true;
  gone = 1;  // end of file or EIO: hung up
  return false;
}

// True the first time a termination request is seen: waits end early once for it, so that
// the program can act on it, and then wait as usual.
bool TerminalConsole::new_terminate_request() {
  if (!pc_terminate_requested() || terminate_noticed_) return false;
  terminate_noticed_ = true;
  return true;
}

void TerminalConsole::wait_keys(int timeout_ms, std::deque<std::uint16_t>& keys) {
  if (!open_) return;
  const std::int64_t start = steady_ms();
  const std::size_t had = keys.size();
  for (bool polled = false;; polled = true) {
    handle_events();
    while (!early_keys_.empty()) {
      keys.push_back(early_keys_.front());
      early_keys_.pop_front();
    }
    const std::int64_t now = steady_ms();
    decoder_.expire(now, keys);
    if (keys.size() > had) return;
    if (gone) {
      // Nothing will ever be typed again. The request to end is pending; if the program keeps
      // waiting for keys regardless, end it as a hang-up would.
      pc_request_terminate(SIGHUP);
      if (timeout_ms == 0 || gone_waits_++ == 0) return;
      if (gone_waits_ > 30) pc_exit(128 + SIGHUP);
      struct pollfd p = {wake_read, POLLIN, 0};
      ::poll(&p, 1, 100);
      drain_wake();
      return;
    }
    if (new_terminate_request()) return;  // wake the program once for it
    int wait = -1;
    if (timeout_ms >= 0) {
      const std::int64_t left = start + timeout_ms - now;
      if (left <= 0 && polled) return;
      wait = left > 0 ? static_cast<int>(left) : 0;
    }
    const int due = decoder_.ms_until_due(now);
    if (due >= 0 && (wait < 0 || due < wait)) wait = due;
    // The third descriptor: work handed in by another thread (pc_wake_from_thread).
    struct pollfd fds[3] = {
        {wake_read, POLLIN, 0}, {pc_wake_fd(), POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
    if (handed_over) fds[2].fd = -1;
    const int r = ::poll(fds, 3, wait);
    if (r < 0) continue;  // EINTR: a signal; look at what it noted
    if (fds[0].revents) drain_wake();
    if (fds[1].revents & POLLIN) {
      pc_drain_wake();
      if (keys.size() == had) return;  // the program runs its idle work, then waits again
    }
    fds[1] = fds[2];
    if (fds[1].revents & POLLIN) {
      read_input(steady_ms(), keys);
    } else if (fds[1].revents & (POLLHUP | POLLERR | POLLNVAL)) {
      gone = 1;
    }
    if (gone) pc_request_terminate(SIGHUP);
  }
}

void TerminalConsole::delay(int ms) {
  wait_ms(ms, false);
}

bool TerminalConsole::delay_unless_key(int ms) {
  return wait_ms(ms, true);
}

bool TerminalConsole::wait_ms(int ms, bool until_key) {
  if (!open_ || ms <= 0) return false;
  const std::int64_t end = steady_ms() + ms;
  for (;;) {
    handle_events();
    std::int64_t now = steady_ms();
    decoder_.expire(now, early_keys_);
    if (until_key && !early_keys_.empty()) return true;
    if (now >= end || new_terminate_request()) return false;
    int wait = static_cast<int>(end - now);
    int due = decoder_.ms_until_due(now);
    if (due >= 0 && due < wait) wait = due;
    struct pollfd fds[2] = {{wake_read, POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
    const bool watch_tty = !gone && !handed_over;
    const int r = ::poll(fds, watch_tty ? 2 : 1, wait);
    if (r < 0) continue;
    if (fds[0].revents) drain_wake();
    if (watch_tty) {
      if (fds[1].revents & POLLIN) {
        read_input(steady_ms(), early_keys_);
      } else if (fds[1].revents & (POLLHUP | POLLERR | POLLNVAL)) {
        gone = 1;
      }
      if (gone) pc_request_terminate(SIGHUP);
    }
  }
}

void TerminalConsole::beep(int freq, int) {
  // The high beep (700 Hz) rings the bell when asked for; the low one stays silent.
  if (!open_ || !bell_ || freq < 400 || !in_raw || handed_over) return;
  write_all("\a", 1);
}

std::int64_t TerminalConsole::host_time_us() {
  // The host's UTC, whatever its time zone: the log's time stamps are UTC.
  struct timespec ts;
  clock_gettime(CLOCK_REALTIME, &ts);
  return static_cast<std::int64_t>(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000;
}

void TerminalConsole::suspend() {
  if (!open_ || handed_over) return;
  sigset_t old;
  block_signals(&old);
  leave_terminal(false);
  handed_over = 1;
  unblock_signals(&old);
  decoder_.reset();
}

void TerminalConsole::resume() {
  if (!open_ || !handed_over) return;
  sigset_t old;
  block_signals(&old);
  handed_over = 0;
  in_raw = 0;
  enter_terminal();
  need_redraw = 0;
  unblock_signals(&old);
  struct winsize ws {};
  if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0) renderer_.set_size(ws.ws_col, ws.ws_row);
  resized = 0;
  decoder_.reset();
  if (have_page_) redraw();
}

void TerminalConsole::shutdown(int) {
  if (open_) close_down();
}

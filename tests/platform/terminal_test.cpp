// The terminal console on a real pseudo-terminal: raw mode taken and given back, keys read
// through the tty, signals (SIGTERM, SIGHUP, fatal ones, SIGTSTP/SIGCONT, SIGWINCH), outside
// programs, and the environment settings. Each program runs in a child on its own pty.
#include "platform/terminal.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/console.h"
#include "screen/video.h"

namespace {
using Clock = std::chrono::steady_clock;

// Runs inside the child: the console is open and installed, "HELLO" is on row 0.
using Body = std::function<void(TerminalConsole& con, int report_fd, int control_fd)>;

struct Options {
  int cols = 80, rows = 25;
  bool job_control = false;  // run under a small shell, in a process group of its own
  std::vector<std::pair<const char*, const char*>> env;
};

void report(int fd, int value) {
  std::string s = std::to_string(value) + "\n";
  [[maybe_unused]] ssize_t r = ::write(fd, s.data(), s.size());
}

// Waits for one byte from the test on `fd`.
void await_go(int fd) {
  char c;
  while (::read(fd, &c, 1) < 0 && errno == EINTR) {
  }
}

void show_hello() {
  std::uint8_t* page = pc_video_page();
  const char* text = "HELLO";
  for (int i = 0; text[i]; ++i) page[i * 2] = static_cast<std::uint8_t>(text[i]);
  pc_present();
}

[[noreturn]] void run_program(const Body& body, int report_fd, int control_fd) {
  struct rlimit no_core = {0, 0};
  setrlimit(RLIMIT_CORE, &no_core);
  TerminalConsole con;
  std::string why;
  if (!con.open(&why)) {
    std::fprintf(stderr, "open: %s\n", why.c_str());
    _exit(90);
  }
  pc_install_console(&con);
  show_hello();
  body(con, report_fd, control_fd);
  pc_exit(0);
}

// A program on a pseudo-terminal of its own, seen from the test's side of the pty.
class PtyChild {
 public:
  PtyChild(const Options& opt, const Body& body) {
    int rep[2], ctl[2], pidpipe[2];
    if (pipe(rep) || pipe(ctl) || pipe(pidpipe)) std::abort();
    struct winsize ws = {static_cast<unsigned short>(opt.rows),
                         static_cast<unsigned short>(opt.cols), 0, 0};
    std::fflush(nullptr);
    // Cooked modes as a fresh terminal has them: what the program must leave behind.
    int m, s;
    if (openpty(&m, &s, nullptr, nullptr, nullptr) != 0) std::abort();
    tcgetattr(s, &initial_);
    close(m);
    close(s);
    pid_ = forkpty(&master_, nullptr, &initial_, &ws);
    if (pid_ == 0) {
      close(rep[0]);
      close(ctl[1]);
      close(pidpipe[0]);
      for (auto& [k, v] : opt.env) {
        if (v)
          setenv(k, v, 1);
        else
          unsetenv(k);
      }
      if (!opt.job_control) run_program(body, rep[1], ctl[0]);
      // A small shell: the program in its own process group in the foreground.
      pid_t prog = fork();
      if (prog == 0) {
        setpgid(0, 0);
        for (int i = 0; i < 5000 && tcgetpgrp(STDIN_FILENO) != getpgrp(); ++i) usleep(1000);
        run_program(body, rep[1], ctl[0]);
      }
      setpgid(prog, prog);
      tcsetpgrp(STDIN_FILENO, prog);
      [[maybe_unused]] ssize_t w = ::write(pidpipe[1], &prog, sizeof prog);
      int status;
      for (;;) {
        pid_t r = waitpid(prog, &status, WUNTRACED);
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) _exit(99);
        if (WIFSTOPPED(status)) continue;
        break;
      }
      _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
    }
    close(rep[1]);
    close(ctl[0]);
    close(pidpipe[1]);
    report_fd_ = rep[0];
    control_fd_ = ctl[1];
    program_ = pid_;
    if (opt.job_control) {
      pid_t prog = -1;
      if (::read(pidpipe[0], &prog, sizeof prog) == sizeof prog) program_ = prog;
    }
    close(pidpipe[0]);
  }

  ~PtyChild() {
    if (pid_ > 0 && !reaped_) {
      if (program_ != pid_) kill(program_, SIGKILL);
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) close(master_);
    close(report_fd_);
    close(control_fd_);
  }

  // Reads the program's output until `needle` shows up at or after `from`; its position or
  // npos after `timeout_ms`.
  std::size_t wait_for(const std::string& needle, std::size_t from = 0, int timeout_ms = 10000) {
    auto end = Clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
      std::size_t at = out_.find(needle, from);
      if (at != std::string::npos) return at;
      int left = static_cast<int>(
          std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count());
      if (left <= 0 || !read_some(left)) return std::string::npos;
    }
  }

  // Reads whatever output comes within `ms`.
  void drain(int ms) {
    auto end = Clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
      int left = static_cast<int>(
          std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count());
      if (left <= 0 || !read_some(left)) return;
    }
  }

  // The next number the program reported, or -1 after `timeout_ms`.
  int next_report(int timeout_ms = 10000) {
    for (;;) {
      std::size_t nl = reports_.find('\n');
      if (nl != std::string::npos) {
        int v = std::atoi(reports_.substr(0, nl).c_str());
        reports_.erase(0, nl + 1);
        return v;
      }
      struct pollfd p = {report_fd_, POLLIN, 0};
      if (poll(&p, 1, timeout_ms) <= 0) return -1;
      char buf[256];
      ssize_t n = ::read(report_fd_, buf, sizeof buf);
      if (n <= 0) return -1;
      reports_.append(buf, static_cast<std::size_t>(n));
      drain(0);  // keep the pty from filling up
    }
  }

  void type(const std::string& bytes) {
    [[maybe_unused]] ssize_t w = ::write(master_, bytes.data(), bytes.size());
  }
  void go() { [[maybe_unused]] ssize_t w = ::write(control_fd_, "g", 1); }
  struct termios modes() const {
    struct termios t {};
    tcgetattr(master_, &t);
    return t;
  }
  // Waits for the program (or its small shell) to end; the wait status, or -1 on timeout.
  int finish(int timeout_ms = 10000) {
    auto end = Clock::now() + std::chrono::milliseconds(timeout_ms);
    while (Clock::now() < end) {
      drain(20);
      int status;
      pid_t r = waitpid(pid_, &status, WNOHANG);
      if (r == pid_) {
        reaped_ = true;
        drain(0);
        return status;
      }
    }
    return -1;
  }
  // Waits for the (direct child) program to stop.
  bool stopped(int timeout_ms = 10000) {
    auto end = Clock::now() + std::chrono::milliseconds(timeout_ms);
    while (Clock::now() < end) {
      drain(10);
      int status;
      if (waitpid(pid_, &status, WNOHANG | WUNTRACED) == pid_ && WIFSTOPPED(status)) return true;
    }
    return false;
  }
  // Waits until the terminal modes satisfy `ok`.
  template <typename Pred>
  bool wait_modes(Pred ok, int timeout_ms = 10000) {
    auto end = Clock::now() + std::chrono::milliseconds(timeout_ms);
    while (!ok(modes())) {
      if (Clock::now() >= end) return false;
      drain(10);
    }
    return true;
  }
  void hang_up() {
    close(master_);
    master_ = -1;
  }
  void resize(int cols, int rows) {
    struct winsize ws = {static_cast<unsigned short>(rows), static_cast<unsigned short>(cols), 0,
                         0};
    ioctl(master_, TIOCSWINSZ, &ws);
  }

  pid_t program() const { return program_; }
  const std::string& out() const { return out_; }
  const struct termios& initial() const { return initial_; }

 private:
  bool read_some(int timeout_ms) {
    if (master_ < 0) return false;
    struct pollfd p = {master_, POLLIN, 0};
    int r = poll(&p, 1, timeout_ms);
    if (r <= 0) return r == 0 ? timeout_ms > 0 && false : false;
    char buf[65536];
    ssize_t n = ::read(master_, buf, sizeof buf);
    if (n <= 0) return false;  // the program has closed its side
    out_.append(buf, static_cast<std::size_t>(n));
    return true;
  }

  pid_t pid_ = -1, program_ = -1;
  int master_ = -1, report_fd_ = -1, control_fd_ = -1;
  bool reaped_ = false;
  std::string out_, reports_;
  struct termios initial_ {};
};

bool is_raw(const struct termios& t) {
  return !(t.c_lflag & (ICANON | ECHO | ISIG | IEXTEN)) && !(t.c_iflag & (ICRNL | IXON)) &&
         !(t.c_oflag & OPOST);
}

// The modes the terminal had before the program: nothing for `stty sane` to do.
// Waits until the process is really stopped (state T in /proc), as a job-control shell waits
// for the stop before it ever sends SIGCONT.
bool wait_stopped(pid_t pid) {
  const std::string path = "/proc/" + std::to_string(pid) + "/stat";
  for (int i = 0; i < 500; ++i) {
    std::FILE* f = std::fopen(path.c_str(), "r");
    char state = 0;
    if (f) {
      int n = std::fscanf(f, "%*d (%*[^)]) %c", &state);
      std::fclose(f);
      if (n == 1 && (state == 'T' || state == 't')) return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

void expect_restored(const PtyChild& p, const std::string& where) {
  struct termios t = p.modes();
  EXPECT_EQ(t.c_lflag, p.initial().c_lflag) << where;
  EXPECT_EQ(t.c_iflag, p.initial().c_iflag) << where;
  EXPECT_EQ(t.c_oflag, p.initial().c_oflag) << where;
  EXPECT_EQ(t.c_cflag, p.initial().c_cflag) << where;
  EXPECT_EQ(t.c_cc[VMIN], p.initial().c_cc[VMIN]) << where;
}

// Reports each key code until 'q', which ends the run with pc_exit(7).
void echo_keys(TerminalConsole&, int report_fd, int) {
  for (;;) {
    int k = get_key();
    report(report_fd, k);
    if (k == 'q') pc_exit(7);
  }
}

TEST(TerminalConsole, OpenRefusesWhatIsNotATerminal) {
  struct T {
    const char* name;
    int fd;
    const char* reason;
  } table[] = {{"stdin", STDIN_FILENO, "standard input is not a terminal"},
               {"stdout", STDOUT_FILENO, "standard output is not a terminal"}};
  for (const T& t : table) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    std::fflush(nullptr);
    int master;
    pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
    if (pid == 0) {
      int null = open("/dev/null", O_RDWR);
      dup2(null, t.fd);
      TerminalConsole con;
      std::string why;
      bool ok = con.open(&why);
      [[maybe_unused]] ssize_t w = ::write(fds[1], why.data(), why.size());
      _exit(ok ? 1 : 0);
    }
    close(fds[1]);
    char buf[200] = {};
    ssize_t n = ::read(fds[0], buf, sizeof buf - 1);
    int status;
    waitpid(pid, &status, 0);
    close(fds[0]);
    close(master);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << t.name;
    EXPECT_EQ(std::string(buf, n > 0 ? static_cast<std::size_t>(n) : 0), t.reason);
  }
}

TEST(TerminalConsole, RawModeTakenAndGivenBack) {
  PtyChild p({}, echo_keys);
  std::size_t enter = p.wait_for(std::string(kTermEnter));
  ASSERT_NE(enter, std::string::npos);
  ASSERT_NE(p.wait_for("HELLO", enter), std::string::npos);
  EXPECT_TRUE(is_raw(p.modes()));
  p.type("q");
  EXPECT_EQ(p.next_report(), 'q');
  int status = p.finish();
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 7);
  EXPECT_NE(p.out().find(std::string(kTermLeave), enter), std::string::npos);
  expect_restored(p, "after pc_exit");
}

TEST(TerminalConsole, KeysThroughTheTty) {
  // A long quiet time, so the split sequence below is never taken apart under load.
  Options opt;
  opt.env = {{"PELLOW_ESC_TIMEOUT", "300"}};
  PtyChild p(opt, echo_keys);
  ASSERT_NE(p.wait_for("HELLO"), std::string::npos);
  p.type("W1\x1b[A\x1bOP\xc3\xa9\r");
  for (int want : {int{'W'}, int{'1'}, KEY_UP, KEY_F1, 0x82, KEY_ENTER})
    EXPECT_EQ(p.next_report(), want);
  p.type("\x1b");
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  p.type("[B");
  EXPECT_EQ(p.next_report(), KEY_DOWN);
  auto start = Clock::now();
  p.type("\x1b");
  EXPECT_EQ(p.next_report(), KEY_ESC);
  EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(250));  // waited for the quiet time
  p.type("\x1bx");
  EXPECT_EQ(p.next_report(), KEY_ALT_X);
  // Garbage does no harm.
  std::string junk;
  for (int i = 0; i < 2000; ++i)
    junk += static_cast<char>((i * 7919) % 256 == 'q' ? 'x' : (i * 7919) % 256);
  p.type(junk);
  p.type("\x1b[99~\x1b[?1;2c\x1b[M !!");
  std::this_thread::sleep_for(std::chrono::milliseconds(400));
  p.type("\x1b[Bq");
  int k, last = -1, before = -1;
  while ((k = p.next_report()) != -1) {
    before = last;
    last = k;
    if (k == 'q') break;
  }
  EXPECT_EQ(last, 'q');
  EXPECT_EQ(before, KEY_DOWN);
  int status = p.finish();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 7);
  expect_restored(p, "after keys");
}

TEST(TerminalConsole, AnotherThreadWakesTheKeyWaitForTheIdleWork) {
  // Without the wake the key wait would sleep until a key: the report comes with none typed.
  static std::atomic<bool> news{false};
  static int report_to = -1;
  PtyChild p({}, [](TerminalConsole& c, int fd, int ctl) {
    report_to = fd;
    pc_set_idle_work([] {
      if (news.exchange(false)) report(report_to, 500);
    });
    std::thread([] {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      news = true;
      pc_wake_from_thread();
    }).detach();
    echo_keys(c, fd, ctl);
  });
  ASSERT_NE(p.wait_for("HELLO"), std::string::npos);
  EXPECT_EQ(p.next_report(5000), 500);
  p.type("q");
  EXPECT_EQ(p.next_report(), 'q');
  int status = p.finish();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 7);
}

TEST(TerminalConsole, TheKeyWaitEndsWhenTheClockWorkWantsToRunAgain) {
  // The clock work asks to run again after 100 ms; no key is typed, and it runs the second
  // time all the same. Without a timed wait it would sleep until the key.
  static int report_to = -1;
  static int runs = 0;
  PtyChild p({}, [](TerminalConsole& c, int fd, int ctl) {
    report_to = fd;
    pc_set_clock_work([] {
      if (++runs == 2) report(report_to, 600);
      return runs < 2 ? 100 : -1;
    });
    echo_keys(c, fd, ctl);
  });
  ASSERT_NE(p.wait_for("HELLO"), std::string::npos);
  EXPECT_EQ(p.next_report(5000), 600);
  p.type("q");
  EXPECT_EQ(p.next_report(), 'q');
  int status = p.finish();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 7);
}

void quit_on_terminate() {
  pc_exit(3);
}

TEST(TerminalConsole, TerminationRequestEndsTheRunCleanly) {
  for (int sig : {SIGTERM, SIGHUP, SIGINT}) {
    PtyChild p({}, [](TerminalConsole& c, int fd, int ctl) {
      terminate_handler = quit_on_terminate;
      echo_keys(c, fd, ctl);
    });
    ASSERT_NE(p.wait_for("HELLO"), std::string::npos);
    kill(p.program(), sig);
    int status = p.finish();
    ASSERT_TRUE(WIFEXITED(status)) << sig;
    EXPECT_EQ(WEXITSTATUS(status), 3) << sig;
    EXPECT_NE(p.out().find(std::string(kTermLeave)), std::string::npos) << sig;
    expect_restored(p, "after signal " + std::to_string(sig));
  }
}

TEST(TerminalConsole, TerminationRequestWithoutHandlerKeepsWaiting) {
  // Nothing acts on the request: the key wait ends once for it and then waits as usual.
  PtyChild p({}, echo_keys);
  ASSERT_NE(p.wait_for("HELLO"), std::string::npos);
  kill(p.program(), SIGTERM);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  p.type("aq");
  EXPECT_EQ(p.next_report(), 'a');
  EXPECT_EQ(p.next_report(), 'q');
  EXPECT_EQ(p.finish(), 7 << 8);
}

TEST(TerminalConsole, LateSecondTerminationRequestEndsAtOnce) {
  // A program that never looks at the request.
  PtyChild p({}, [](TerminalConsole&, int fd, int) {
    report(fd, 1);
    bool seen = false;
    for (;;) {
      pc_delay_ms(50);
      if (pc_terminate_requested() && !seen) report(fd, 2);
      seen = pc_terminate_requested() != 0;
    }
  });
  ASSERT_EQ(p.next_report(), 1);
  kill(p.program(), SIGTERM);
  ASSERT_EQ(p.next_report(), 2);
  kill(p.program(), SIGTERM);  // at once: still the program's to handle
  EXPECT_EQ(p.finish(500), -1);
  std::this_thread::sleep_for(std::chrono::milliseconds(2000));
  kill(p.program(), SIGTERM);
  int status = p.finish();
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(WTERMSIG(status), SIGTERM);
  expect_restored(p, "after a late second SIGTERM");
}

void slow_quit() {
  usleep(300000);  // saving files, say
  pc_exit(3);
}

TEST(TerminalConsole, HangUpsTogetherLeaveTheQuitOrderly) {
  PtyChild p({}, [](TerminalConsole& c, int fd, int ctl) {
    terminate_handler = slow_quit;
    echo_keys(c, fd, ctl);
  });
  ASSERT_NE(p.wait_for("HELLO"), std::string::npos);
  kill(p.program(), SIGHUP);
  kill(p.program(), SIGHUP);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  kill(p.program(), SIGHUP);
  int status = p.finish();
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 3);
}

TEST(TerminalConsole, FatalSignalGivesTheTerminalBack) {
  struct T {
    int sig;
    bool by_abort;
  } table[] = {{SIGABRT, true}, {SIGQUIT, false}, {SIGUSR1, false}, {SIGPIPE, false}};
  for (const T& t : table) {
    PtyChild p({}, [&](TerminalConsole&, int fd, int ctl) {
      report(fd, 1);
      await_go(ctl);
      if (t.by_abort) std::abort();
      for (;;) pause();
    });
    ASSERT_EQ(p.next_report(), 1);
    if (t.by_abort)
      p.go();
    else
      kill(p.program(), t.sig);
    int status = p.finish();
    ASSERT_TRUE(WIFSIGNALED(status)) << t.sig;
    EXPECT_EQ(WTERMSIG(status), t.sig);
    EXPECT_NE(p.out().find("\x18" + std::string(kTermLeave)), std::string::npos) << t.sig;
    expect_restored(p, "after fatal signal " + std::to_string(t.sig));
  }
}

TEST(TerminalConsole, HangUpEndsTheRun) {
  // With the program's handler: it ends through it.
  {
    PtyChild p({}, [](TerminalConsole& c, int fd, int ctl) {
      terminate_handler = quit_on_terminate;
      echo_keys(c, fd, ctl);
    });
    ASSERT_NE(p.wait_for("HELLO"), std::string::npos);
    p.hang_up();
    int status = p.finish(20000);  // a loaded machine may take its time
    ASSERT_TRUE(status != -1 && WIFEXITED(status))
        << (status == -1 ? "still running" : "signal " + std::to_string(WTERMSIG(status)));
    EXPECT_EQ(WEXITSTATUS(status), 3);
  }
  // Without one, and with SIGHUP ignored: the wait for keys ends it as a hang-up would.
  {
    PtyChild p({}, [](TerminalConsole&, int fd, int) {
      signal(SIGHUP, SIG_IGN);
      report(fd, 1);
      for (;;) get_key();
    });
    ASSERT_EQ(p.next_report(), 1);
    p.hang_up();
    int status = p.finish(20000);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 128 + SIGHUP);
  }
}

// The program learns that its terminal went away from a failed read or write and ends; the
// hang-up signal the kernel sends for it may come only once the console has been closed: it
// must not kill the program before the program exits with its own code.
TEST(TerminalConsole, AHangUpAfterTheConsoleClosedOnARequestDoesNotKill) {
  PtyChild p({}, [](TerminalConsole& c, int fd, int) {
    pc_request_terminate(SIGHUP);  // as the key wait does when the terminal has gone
    c.shutdown(0);                 // the console closed, as at the end of the quit steps
    raise(SIGHUP);
    report(fd, 1);
    _exit(4);
  });
  ASSERT_EQ(p.next_report(), 1);
  int status = p.finish();
  ASSERT_TRUE(status != -1 && WIFEXITED(status))
      << (status == -1 ? "still running" : "signal " + std::to_string(WTERMSIG(status)));
  EXPECT_EQ(WEXITSTATUS(status), 4);
}

TEST(TerminalConsole, StopAndContinue) {
  Options opt;
  opt.job_control = true;
  PtyChild p(opt, echo_keys);
  std::size_t first = p.wait_for("HELLO");
  ASSERT_NE(first, std::string::npos);
  ASSERT_TRUE(is_raw(p.modes()));
  std::size_t mark = p.out().size();
  kill(p.program(), SIGTSTP);
  ASSERT_NE(p.wait_for(std::string(kTermLeave), mark), std::string::npos);
  EXPECT_TRUE(p.wait_modes([](const struct termios& t) { return !is_raw(t); }));
  expect_restored(p, "while stopped");
  ASSERT_TRUE(wait_stopped(p.program()));
  mark = p.out().size();
  kill(p.program(), SIGCONT);
  std::size_t enter = p.wait_for(std::string(kTermEnter), mark);
  ASSERT_NE(enter, std::string::npos);
  EXPECT_NE(p.wait_for("\x1b[2J", enter), std::string::npos);  // a full redraw
  EXPECT_NE(p.wait_for("HELLO", enter), std::string::npos);
  EXPECT_TRUE(is_raw(p.modes()));
  p.type("q");
  EXPECT_EQ(p.next_report(), 'q');
  int status = p.finish();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 7);
  expect_restored(p, "after stop and continue");
}

TEST(TerminalConsole, StopRefusedInOrphanedGroupKeepsTheTerminal) {
  // A session leader's group may not stop: the terminal must come straight back.
  PtyChild p({}, echo_keys);
  ASSERT_NE(p.wait_for("HELLO"), std::string::npos);
  std::size_t mark = p.out().size();
  kill(p.program(), SIGTSTP);
  std::size_t enter = p.wait_for(std::string(kTermEnter), mark);
  ASSERT_NE(enter, std::string::npos);
  EXPECT_NE(p.wait_for("HELLO", enter), std::string::npos);
  EXPECT_TRUE(is_raw(p.modes()));
  p.type("q");
  EXPECT_EQ(p.next_report(), 'q');
  EXPECT_EQ(p.finish(), 7 << 8);
}

TEST(TerminalConsole, ResizeRedrawsClipped) {
  PtyChild p({}, echo_keys);
  ASSERT_NE(p.wait_for("HELLO"), std::string::npos);
  std::size_t mark = p.out().size();
  p.resize(40, 10);
  std::size_t notice = p.wait_for(small_terminal_notice(40, 10).substr(0, 40), mark);
  EXPECT_NE(notice, std::string::npos);
  mark = p.out().size();
  p.resize(20, 10);
  EXPECT_NE(p.wait_for(small_terminal_notice(20, 10).substr(0, 20), mark), std::string::npos);
  mark = p.out().size();
  p.resize(80, 25);
  std::size_t clear = p.wait_for("\x1b[2J", mark);
  ASSERT_NE(clear, std::string::npos);
  EXPECT_NE(p.wait_for("HELLO", clear), std::string::npos);
  p.type("q");
  EXPECT_EQ(p.next_report(), 'q');
  EXPECT_EQ(p.finish(), 7 << 8);
}

TEST(TerminalConsole, OutsideProgramGetsACookedTerminal) {
  PtyChild p({}, [](TerminalConsole& con, int fd, int ctl) {
    con.suspend();
    std::printf("OUTSIDE\n");
    std::fflush(stdout);
    report(fd, 1);
    await_go(ctl);
    con.resume();
    report(fd, 2);
    await_go(ctl);
  });
  std::size_t hello = p.wait_for("HELLO");
  ASSERT_NE(hello, std::string::npos);
  ASSERT_EQ(p.next_report(), 1);
  std::size_t outside = p.wait_for("OUTSIDE", hello);
  ASSERT_NE(outside, std::string::npos);
  EXPECT_NE(p.out().rfind(std::string(kTermLeave), outside), std::string::npos);
  expect_restored(p, "during the outside program");
  p.go();
  ASSERT_EQ(p.next_report(), 2);
  std::size_t enter = p.wait_for(std::string(kTermEnter), outside);
  ASSERT_NE(enter, std::string::npos);
  EXPECT_NE(p.wait_for("HELLO", enter), std::string::npos);  // redrawn
  EXPECT_TRUE(is_raw(p.modes()));
  p.go();
  EXPECT_EQ(p.finish(), 0);
  expect_restored(p, "at exit");
}

TEST(TerminalConsole, VideoModeAndBellFromTheEnvironment) {
  struct T {
    const char* term;
    const char* no_color;
    const char* bell;
    int mode;
    int bells;  // for one high and one low beep
  } table[] = {
      {"xterm-256color", nullptr, nullptr, 3, 0},
      {"dumb", nullptr, nullptr, 7, 0},
      {nullptr, nullptr, nullptr, 7, 0},
      {"xterm", "1", nullptr, 7, 0},
      {"xterm", "", "1", 3, 1},
      {"xterm", nullptr, "0", 3, 0},
  };
  for (const T& t : table) {
    Options opt;
    opt.env = {{"TERM", t.term}, {"NO_COLOR", t.no_color}, {"PELLOW_BELL", t.bell}};
    PtyChild p(opt, [](TerminalConsole& con, int fd, int) {
      report(fd, con.video_mode());
      pc_beep(700, 100);
      pc_beep(150, 100);
      std::uint8_t* page = pc_video_page();
      page[160] = 'D';
      pc_present();
    });
    EXPECT_EQ(p.next_report(), t.mode) << (t.term ? t.term : "(unset)");
    EXPECT_EQ(p.finish(), 0);
    std::size_t bells = 0;
    for (char c : p.out()) bells += c == '\a';
    EXPECT_EQ(bells, static_cast<std::size_t>(t.bells)) << (t.term ? t.term : "(unset)");
  }
}

TEST(TerminalConsole, HostTimeIsUtcWhateverTheTimeZone) {
  TerminalConsole con;  // not opened: the clock needs no terminal
  const char* old = std::getenv("TZ");
  std::string saved = old ? old : "";
  // A zone west of Greenwich in summer time, one east with half an hour, and UTC itself.
  for (const char* zone : {"America/New_York", "Asia/Kolkata", "UTC", "EST5EDT,M3.2.0,M11.1.0"}) {
    setenv("TZ", zone, 1);
    tzset();
    // The bounds from the clock the console reads: time() may take a coarser one that lags it
    // by a tick at a second's turn.
    const auto now = [] {
      struct timespec ts;
      clock_gettime(CLOCK_REALTIME, &ts);
      return static_cast<std::int64_t>(ts.tv_sec);
    };
    const std::int64_t before = now();
    const std::int64_t host = con.host_time_us() / 1000000;
    const std::int64_t after = now();
    EXPECT_GE(host, before) << zone;
    EXPECT_LE(host, after) << zone;
  }
  if (old)
    setenv("TZ", saved.c_str(), 1);
  else
    unsetenv("TZ");
  tzset();
}
}  // namespace

// The printer device. Without a setting the raw byte stream is appended to lpt1.prn in the
// current directory; when PELLOW_PRINTER names a command line, the stream is piped into it
// (run by /bin/sh -c, its output discarded so that it cannot disturb the screen). The device
// is opened on first use and stays open until pc_printer_close, which ends a print job.
// A failure is reported through the results and keeps the device "not ready" until the job
// is closed; a printer command that goes away never kills the program with SIGPIPE.
#include "platform/printer.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

namespace {

constexpr const char* kPrinterFile = "lpt1.prn";
constexpr const char* kPrinterSetting = "PELLOW_PRINTER";
// A printer command that takes no byte for this long counts as failed.
constexpr int kStallMs = 15000;

int device_fd = -1;          // open device, -1 when closed
pid_t command_pid = -1;      // the printer command of a pipe device, -1 for the file
bool device_failed = false;  // a write failed or the command ended: not ready until closed
bool exit_hook_set = false;  // pc_printer_close runs at exit

void close_at_exit() {
  pc_printer_close();
}

bool open_file() {
  device_fd = open(kPrinterFile, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  return device_fd >= 0;
}

bool open_pipe(const char* command) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return false;
  int devnull = open("/dev/null", O_RDWR | O_CLOEXEC);
  std::fflush(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    dup2(fds[0], STDIN_FILENO);
    if (devnull >= 0) {
      dup2(devnull, STDOUT_FILENO);
      dup2(devnull, STDERR_FILENO);
    }
    struct sigaction dfl;
    std::memset(&dfl, 0, sizeof dfl);
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    for (int s : {SIGPIPE, SIGINT, SIGQUIT, SIGCHLD, SIGTSTP, SIGTTIN, SIGTTOU, SIGWINCH})
      sigaction(s, &dfl, nullptr);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    execl("/bin/sh", "sh", "-c", command, static_cast<char*>(nullptr));
    _exit(127);
  }
  close(fds[0]);
  if (devnull >= 0) close(devnull);
  if (pid < 0) {
    close(fds[1]);
    return false;
  }
  // Non-blocking, so that a command that stops reading cannot hang the program for ever.
  fcntl(fds[1], F_SETFL, fcntl(fds[1], F_GETFL) | O_NONBLOCK);
  device_fd = fds[1];
  command_pid = pid;
  return true;
}

// Opens the device when it is closed; true when it is open.
bool open_device() {
  if (device_fd >= 0) return true;
  const char* command = std::getenv(kPrinterSetting);
  bool ok = command && *command ? open_pipe(command) : open_file();
  if (ok && !exit_hook_set) {
    std::atexit(close_at_exit);
    exit_hook_set = true;
  }
  return ok;
}

// True while the printer command of a pipe device is still there to read.
bool command_alive() {
  if (command_pid < 0) return true;
  int status;
  if (waitpid(command_pid, &status, WNOHANG) == command_pid) {
    command_pid = -1;
    device_failed = true;  // it ended before the job was closed
    return false;
  }
  struct pollfd p = {device_fd, POLLOUT, 0};
  if (poll(&p, 1, 0) == 1 && (p.revents & POLLERR)) return false;
  return true;
}

// Writes with SIGPIPE held back; a SIGPIPE caused here is taken off again.
bool device_write(const char* p, std::size_t n) {
  sigset_t pipe_set, old_mask, pending;
  sigemptyset(&pipe_set);
  sigaddset(&pipe_set, SIGPIPE);
  sigprocmask(SIG_BLOCK, &pipe_set, &old_mask);
  sigpending(&pending);
  const bool was_pending = sigismember(&pending, SIGPIPE);
  bool ok = true;
  bool broken = false;
  while (n > 0) {
    ssize_t w = write(device_fd, p, n);
    if (w > 0) {
      p += w;
      n -= static_cast<std::size_t>(w);
      continue;
    }
    if (w < 0 && errno == EINTR) continue;
    if (w < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      struct pollfd pfd = {device_fd, POLLOUT, 0};
      int r = poll(&pfd, 1, kStallMs);
      if (r < 0 && errno == EINTR) continue;
      if (r == 1 && !(pfd.revents & POLLERR)) continue;
    }
    if (w < 0 && errno == EPIPE) broken = true;
    ok = false;
    break;
  }
  if (broken && !was_pending) {
    struct timespec zero = {0, 0};
    sigtimedwait(&pipe_set, nullptr, &zero);
  }
  sigprocmask(SIG_SETMASK, &old_mask, nullptr);
  return ok;
}

}  // namespace

std::size_t pc_printer_write(const void* bytes, std::size_t count) {
  if (count == 0) return 0;
  if (device_failed || !open_device()) return 0;
  if (!command_alive()) {
    device_failed = true;
    return 0;
  }
  if (!device_write(static_cast<const char*>(bytes), count)) {
    device_failed = true;
    return 0;
  }
  return count;
}

int pc_printer_puts(const char* text) {
  std::size_t n = std::strlen(text);
  if (n == 0) return pc_printer_ready() ? 0 : -1;
  return pc_printer_write(text, n) == n ? 0 : -1;
}

bool pc_printer_ready() {
  if (device_failed || !open_device()) return false;
  if (!command_alive()) {
    device_failed = true;
    return false;
  }
  return true;
}

int pc_printer_close() {
  bool ok = !device_failed;
  if (device_fd >= 0) {
    if (close(device_fd) != 0) ok = false;
    device_fd = -1;
  }
  if (command_pid >= 0) {
    int status = 0;
    pid_t w;
    do w = waitpid(command_pid, &status, 0);
    while (w < 0 && errno == EINTR);
    if (w != command_pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) ok = false;
    command_pid = -1;
  }
  device_failed = false;
  return ok ? 0 : -1;
}

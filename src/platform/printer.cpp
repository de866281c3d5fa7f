// The printer device. The bytes of a print job are kept in memory and passed on to the sink:
// lpt1.prn opened for appending, or the printer command named by PELLOW_PRINTER, started with
// fork and execv on its words (no shell; its output discarded, so that it cannot disturb the
// screen; a failed start is reported back through a close-on-exec pipe). A sink that fails is
// replaced at the next status check: the file continues where it stood (or takes the whole
// job again when it was changed meanwhile), a new command gets the whole job. A command that
// goes away never kills the program with SIGPIPE; one that stalls counts as failed.
#include "platform/printer.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "platform/programs.h"

namespace {

constexpr const char* kPrinterSetting = "PELLOW_PRINTER";
// A printer command that takes no byte, or does not end after its input, for this long fails.
constexpr int kStallMs = 15000;
// A command told to stop gets this long before it is killed.
constexpr int kStopMs = 1000;

std::string job;             // every byte of the current job
std::size_t sent = 0;        // bytes of the job the current sink has taken
int sink_fd = -1;            // the open sink, -1 when none
pid_t command_pid = -1;      // the printer command feeding on sink_fd, -1 for the file
bool sink_failed = false;    // the sink failed: it is replaced at the next status check
bool job_ended = false;      // pc_printer_close ended the job, which is not delivered yet
bool exit_hook_set = false;  // an undelivered job is kept in lpt1.prn at exit

// Identity of lpt1.prn and where our bytes end in it, to continue a job in the same file.
dev_t file_dev = 0;
ino_t file_ino = 0;
off_t file_end = -1;

void keep_at_exit() {
  if (pc_printer_close() != 0) pc_printer_keep_job(kPrinterFileName);
}

void sleep_ms(int ms) {
  struct timespec t = {ms / 1000, (ms % 1000) * 1000000L};
  while (nanosleep(&t, &t) != 0 && errno == EINTR) {
  }
}

// Waits up to `ms` for the command to end; true with its status when it did.
bool wait_command(int ms, int* status) {
  for (int waited = 0;; waited += 10) {
    pid_t w = waitpid(command_pid, status, WNOHANG);
    if (w == command_pid) return true;
    if (w < 0 && errno != EINTR) {
      *status = 1;  // already gone: nothing to wait for
      return true;
    }
    if (waited >= ms) return false;
    sleep_ms(10);
  }
}

// Ends the command of a failed sink: it is told to stop, then killed.
void stop_command() {
  if (command_pid < 0) return;
  int status;
  if (!wait_command(0, &status)) {
    kill(command_pid, SIGTERM);
    if (!wait_command(kStopMs, &status)) {
      kill(command_pid, SIGKILL);
      wait_command(kStopMs, &status);
    }
  }
  command_pid = -1;
}

void close_sink() {
  if (sink_fd >= 0) close(sink_fd);
  sink_fd = -1;
  stop_command();
}

bool open_file() {
  sink_fd = open(kPrinterFileName, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (sink_fd < 0) return false;
  struct stat st;
  if (fstat(sink_fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(sink_fd);
    sink_fd = -1;
    return false;
  }
  // The same file, as we left it: the job goes on from where it stood; else all of it again.
  if (st.st_dev != file_dev || st.st_ino != file_ino || st.st_size != file_end) sent = 0;
  file_dev = st.st_dev;
  file_ino = st.st_ino;
  file_end = st.st_size;
  return true;
}

bool open_command(std::vector<std::string> words) {
  std::string path = pc_find_program(words[0]);
  if (path.empty()) return false;
  std::vector<char*> argv;
  for (auto& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);

  int data[2], report[2];
  if (pipe2(data, O_CLOEXEC) != 0) return false;
  if (pipe2(report, O_CLOEXEC) != 0) {
    close(data[0]);
    close(data[1]);
    return false;
  }
  int devnull = open("/dev/null", O_RDWR | O_CLOEXEC);
  pid_t pid = fork();
  if (pid == 0) {
    dup2(data[0], STDIN_FILENO);
    if (devnull >= 0) {
      dup2(devnull, STDOUT_FILENO);
      dup2(devnull, STDERR_FILENO);
    }
    pc_child_default_signals();
    close_range(3, ~0U, CLOSE_RANGE_CLOEXEC);  // nothing of ours (record files) but its input
    execv(path.c_str(), argv.data());
    int e = errno;
    ssize_t ignored = write(report[1], &e, sizeof e);
    (void)ignored;
    _exit(127);
  }
  close(data[0]);
  close(report[1]);
  if (devnull >= 0) close(devnull);
  if (pid < 0) {
    close(data[1]);
    close(report[0]);
    return false;
  }
  // The report pipe closes at a successful exec; a number on it is the failed exec's errno.
  int child_errno = 0;
  ssize_t n;
  do n = read(report[0], &child_errno, sizeof child_errno);
  while (n < 0 && errno == EINTR);
  close(report[0]);
  command_pid = pid;
  if (n > 0) {
    close(data[1]);
    stop_command();
    return false;
  }
  // Non-blocking, so that a command that stops reading cannot hang the program for ever.
  fcntl(data[1], F_SETFL, fcntl(data[1], F_GETFL) | O_NONBLOCK);
  sink_fd = data[1];
  sent = 0;
  return true;
}

bool open_sink() {
  if (sink_fd >= 0) return true;
  // A setting without a word means the file.
  std::vector<std::string> words = pc_split_words(std::getenv(kPrinterSetting));
  const bool ok = words.empty() ? open_file() : open_command(std::move(words));
  if (ok && !exit_hook_set) {
    std::atexit(keep_at_exit);
    exit_hook_set = true;
  }
  return ok;
}

// True while the printer command is there to take bytes (always for the file).
bool command_alive() {
  if (command_pid < 0) return true;
  int status;
  if (waitpid(command_pid, &status, WNOHANG) == command_pid) {
    command_pid = -1;  // it ended before its input did: what it was given may be lost
    return false;
  }
  struct pollfd p = {sink_fd, POLLOUT, 0};
  return !(poll(&p, 1, 0) == 1 && (p.revents & POLLERR));
}

// Writes with SIGPIPE held back; a SIGPIPE caused here is taken off again.
bool sink_write(const char* p, std::size_t n) {
  sigset_t pipe_set, old_mask, pending;
  sigemptyset(&pipe_set);
  sigaddset(&pipe_set, SIGPIPE);
  sigprocmask(SIG_BLOCK, &pipe_set, &old_mask);
  sigpending(&pending);
  const bool was_pending = sigismember(&pending, SIGPIPE);
  bool ok = true;
  bool broken = false;
  while (n > 0) {
    ssize_t w = write(sink_fd, p, n);
    if (w > 0) {
      p += w;
      n -= static_cast<std::size_t>(w);
      sent += static_cast<std::size_t>(w);
      if (command_pid < 0) file_end += w;
      continue;
    }
    if (w < 0 && errno == EINTR) continue;
    if (w < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      struct pollfd pfd = {sink_fd, POLLOUT, 0};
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

// Passes the part of the job the sink has not taken yet; false (sink failed) when it fails.
bool pass_on() {
  if (sink_failed) return false;
  if (!open_sink() || !command_alive() ||
      (sent < job.size() && !sink_write(job.data() + sent, job.size() - sent))) {
    sink_failed = true;
    return false;
  }
  return true;
}

// A sink that failed is given up; the next use opens a fresh one.
void drop_failed_sink() {
  if (!sink_failed) return;
  close_sink();
  sink_failed = false;
}

void forget_job() {
  job.clear();
  job.shrink_to_fit();
  sent = 0;
  job_ended = false;
}

// Closes the sink of an ended job; true when the job has been delivered.
bool finish_job() {
  if (!pass_on()) return false;
  bool ok = close(sink_fd) == 0;
  sink_fd = -1;
  if (command_pid >= 0) {
    int status = 0;
    if (!wait_command(kStallMs, &status)) {
      stop_command();
      ok = false;
    } else {
      command_pid = -1;
      if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) ok = false;
    }
  }
  // A job without a byte has nothing to lose, whatever the command made of its empty input.
  if (!ok && !job.empty()) {
    sink_failed = true;
    return false;
  }
  forget_job();
  return true;
}

}  // namespace

std::size_t pc_printer_write(const void* bytes, std::size_t count) {
  if (count == 0) return 0;
  job_ended = false;  // a new job while the last one waits for delivery: both go out together
  try {
    job.append(static_cast<const char*>(bytes), count);
  } catch (const std::bad_alloc&) {
    return 0;
  }
  pass_on();
  return count;
}

int pc_printer_puts(const char* text) {
  const std::size_t n = std::strlen(text);
  if (n == 0) return 0;
  return pc_printer_write(text, n) == n ? 0 : -1;
}

std::uint8_t pc_printer_status() {
  drop_failed_sink();
  const bool ok = job_ended ? finish_job() : pass_on();
  if (!ok) close_sink();  // the failed sink goes now; a fresh one is tried at the next check
  return ok ? kPrinterSelected | kPrinterNotBusy : kPrinterIoError;
}

bool pc_printer_ready() {
  return (pc_printer_status() & kPrinterSelected) != 0;
}

int pc_printer_close() {
  if (sink_fd < 0 && job.empty()) {
    sink_failed = false;
    return 0;
  }
  job_ended = true;
  drop_failed_sink();
  if (finish_job()) return 0;
  close_sink();
  return -1;
}

bool pc_printer_job_pending() {
  return job_ended && !job.empty();
}

int pc_printer_keep_job(const char* name) {
  if (job.empty()) return 0;
  int fd = open(name, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return -1;
  const bool ok = pc_write_all(fd, job.data(), job.size());
  if (close(fd) != 0 || !ok) return -1;
  pc_printer_drop_job();
  return 0;
}

void pc_printer_drop_job() {
  close_sink();
  sink_failed = false;
  forget_job();
}

// The tmux harness: every session has a server of its own (tmux -L <unique name>) configured
// with escape-time 10, no status line and remain-on-exit, so that a test sees exactly the 80 x 25
// cells the program drew and can read its exit status afterwards.
#include "tmux.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <thread>

#include "scenario.h"

namespace {

// Tells apart the sessions of one process. It is atomic, so two sessions made at the same time in
// different threads still get different numbers.
std::atomic<int> session_counter{0};

// Makes a new directory and returns its path, or an empty string on failure, which start() checks.
// An empty TMPDIR counts as unset. mkdtemp writes over the X's, so it needs a writable buffer with
// a final zero. The directory is later removed by kill().
std::string temp_dir() {
  const char* t = std::getenv("TMPDIR");
  std::string templ = std::string(t && *t ? t : "/tmp") + "/pellow-tmux-XXXXXX";
  std::vector<char> buf(templ.begin(), templ.end());
  buf.push_back('\0');
  if (!mkdtemp(buf.data())) return {};
  return buf.data();
}

// Runs argv (searched along PATH) without a shell; stdout into *out, stderr appended to *err.
int run(const std::vector<std::string>& args, std::string* out, std::string* err) {
  // The result is the exit code, 127 if the program could not be executed, or -1 if a pipe or fork
  // failed or a signal ended the child. Close-on-exec keeps the pipe ends themselves out of the
  // new program.
  int po[2], pe[2];
  if (pipe2(po, O_CLOEXEC) != 0) return -1;
  if (pipe2(pe, O_CLOEXEC) != 0) {
    close(po[0]);
    close(po[1]);
    return -1;
  }
  std::vector<char*> argv;
  // The pointers refer to the strings in args, which outlive the call, and execvp needs the null
  // at the end.
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::fflush(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    // The copies made by dup2 do not inherit close-on-exec, so standard output and error stay open
    // in the new program.
    dup2(po[1], STDOUT_FILENO);
    dup2(pe[1], STDERR_FILENO);
    int devnull = open("/dev/null", O_RDONLY);
    if (devnull >= 0) dup2(devnull, STDIN_FILENO);
    unsetenv("TMUX");  // never talk to a tmux the tests themselves may run in
    execvp(argv[0], argv.data());
    // _exit leaves the parent's exit handlers and buffers, which the fork copied, alone.
    _exit(127);
  }
  // The parent must give up its write ends first, or the reads below would never see end of file.
  close(po[1]);
  close(pe[1]);
  std::string o, e;
  char buf[8192];
  for (int fd : {po[0], pe[0]}) {
    std::string& dst = fd == po[0] ? o : e;
    for (;;) {
      ssize_t n = read(fd, buf, sizeof buf);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      dst.append(buf, static_cast<std::size_t>(n));
    }
    close(fd);
  }
  int status = 0;
  // Tested only after the loop so that the read ends are closed after a failed fork too. In that
  // case no writer exists and both reads end at once.
  if (pid < 0) return -1;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // *out is replaced but *err is added to, and either pointer may be null.
  if (out) *out = o;
  if (err) *err += e;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void sleep_ms(int ms) {
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// Length of the UTF-8 sequence that starts with byte `c`.
std::size_t utf8_length(unsigned char c) {
  // The high bits of the first byte give the length, for example 0xE2 gives 3. A stray
  // continuation byte counts as 1, so a scan always moves forward.
  if (c < 0x80) return 1;
  if ((c & 0xE0) == 0xC0) return 2;
  if ((c & 0xF0) == 0xE0) return 3;
  if ((c & 0xF8) == 0xF0) return 4;
  return 1;
}

// ANSI colour order (red 1, green 2, blue 4) to the PC's (blue 1, green 2, red 4).
int pc_colour(int ansi) {
  // Red and blue change places while green and the bright bit 8 stay. Red 1 becomes 4, yellow 3
  // (red and green) becomes 6, and bright red 9 becomes 12.
  int low = ansi & 7;
  return ((low & 1) << 2) | (low & 2) | ((low & 4) >> 2) | (ansi & 8);
}

// Applies one colour sequence to the pen, which keeps whatever the sequence does not mention.
// Codes not handled here are passed over.
void apply_sgr(const std::vector<int>& params, PaneCell* pen) {
  // A sequence without numbers means the same as a single 0, a full reset.
  if (params.empty()) {
    *pen = PaneCell();
    return;
  }
  for (std::size_t i = 0; i < params.size(); ++i) {
    int p = params[i];
    if (p == 0) {
      *pen = PaneCell();
    } else if (p == 1) {
      pen->bold = true;
    } else if (p == 22) {
      pen->bold = false;
    } else if (p == 5 || p == 6) {
      pen->blink = true;
    } else if (p == 25) {
      pen->blink = false;
    } else if (p == 7) {
      pen->reverse = true;
    } else if (p == 27) {
      pen->reverse = false;
    } else if (p >= 30 && p <= 37) {
      pen->fg = pc_colour(p - 30);
    } else if (p >= 90 && p <= 97) {
      // The bright colours start at 90, so 91 gives 9 and then 12 in the PC's order.
      pen->fg = pc_colour(p - 90 + 8);
    } else if (p == 39) {
      // The default foreground counts as light grey 7, and below the default background counts as
      // black 0.
      pen->fg = 7;
    } else if (p >= 40 && p <= 47) {
      pen->bg = pc_colour(p - 40);
    } else if (p >= 100 && p <= 107) {
      pen->bg = pc_colour(p - 100 + 8);
    } else if (p == 49) {
      pen->bg = 0;
    } else if ((p == 38 || p == 48) && i + 1 < params.size()) {
      // The numbers after 38 or 48 belong to the colour and have to be skipped. Otherwise 38;5;1
      // would also switch on blink for the 5 and bold for the 1. Palette numbers from 16 up leave
      // the colour as it was.
      int* target = p == 38 ? &pen->fg : &pen->bg;
      if (params[i + 1] == 5 && i + 2 < params.size()) {
        int n = params[i + 2];
        if (n < 16) *target = pc_colour(n);
        i += 2;
      } else if (params[i + 1] == 2) {
        i += 4;  // truecolour: kept as it was; tests compare the 16-colour forms
      }
    }
  }
}

}  // namespace

// Inside single quotes the shell treats nothing as special except the quote itself. That one is
// written by closing, adding an escaped quote and opening again, so it's becomes 'it'\''s'. An
// empty string gives '' and remains a word.
std::string shell_quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) {
    if (c == '\'')
      q += "'\\''";
    else
      q += c;
  }
  return q + "'";
}

// find gives a byte offset, which is turned into a column by counting characters up to it. Text
// after one three-byte line-drawing character is at byte 3 but in column 1. The result is -1 if
// the text is absent.
int text_column(const std::string& row, std::string_view text) {
  std::size_t at = row.find(text);
  if (at == std::string::npos) return -1;
  int col = 0;
  for (std::size_t i = 0; i < at; i += utf8_length(static_cast<unsigned char>(row[i]))) ++col;
  return col;
}

// The counterpart of text_column: walks whole characters up to col. A column past the end of the
// row gives an empty string.
std::string glyph_at(const std::string& row, int col) {
  std::size_t i = 0;
  for (int c = 0; i < row.size(); ++c) {
    std::size_t n = utf8_length(static_cast<unsigned char>(row[i]));
    if (c == col) return row.substr(i, n);
    i += n;
  }
  return {};
}

// Turns the text of capture(true) into cells. The pen lives outside the rows, so a colour set on
// one row still holds on the next until a sequence changes it.
std::vector<std::vector<PaneCell>> parse_capture(const std::string& captured) {
  std::vector<std::vector<PaneCell>> grid(1);
  PaneCell pen;
  for (std::size_t i = 0; i < captured.size();) {
    unsigned char c = static_cast<unsigned char>(captured[i]);
    if (c == '\n') {
      grid.emplace_back();
      ++i;
    } else if (c == 0x1b && i + 1 < captured.size() && captured[i + 1] == '[') {
      std::size_t j = i + 2;
      std::vector<int> params;
      // -1 means that no digit has been seen since the last separator, so an omitted number counts
      // as 0: 1;;7 gives 1, 0, 7. A sequence with no numbers leaves the list empty, which
      // apply_sgr takes as a reset.
      int v = -1;
      while (j < captured.size() && (std::isdigit(static_cast<unsigned char>(captured[j])) ||
                                     captured[j] == ';' || captured[j] == ':')) {
        if (captured[j] == ';' || captured[j] == ':') {
          params.push_back(v < 0 ? 0 : v);
          v = -1;
        } else {
          v = (v < 0 ? 0 : v * 10) + (captured[j] - '0');
        }
        ++j;
      }
      if (v >= 0) params.push_back(v);
      // Only sequences ending in 'm' affect the pen. Others are skipped together with their final
      // byte and produce no cell.
      if (j < captured.size() && captured[j] == 'm') apply_sgr(params, &pen);
      i = j + 1;
    } else {
      std::size_t n = utf8_length(c);
      PaneCell cell = pen;
      cell.glyph = captured.substr(i, n);
      grid.back().push_back(cell);
      i += n;
    }
  }
  // A final line end opens a row that holds nothing, and it is dropped.
  if (!grid.empty() && grid.back().empty()) grid.pop_back();
  // Short rows are filled with default cells and long ones cut, and the next line does the same
  // for the rows. Callers can thus index rows 0 to 24 and columns 0 to 79 without checking.
  for (auto& row : grid) row.resize(80);
  grid.resize(25, std::vector<PaneCell>(80));
  return grid;
}

TmuxSession::TmuxSession() {
  // The process number separates test programs running at once, and the counter separates sessions
  // within one. The clock digits make it unlikely that a reused process number meets the name of a
  // server left behind.
  socket_ = "pellow-e2e-" + std::to_string(getpid()) + "-" +
            std::to_string(session_counter.fetch_add(1)) + "-" +
            std::to_string(std::chrono::steady_clock::now().time_since_epoch().count() % 1000000);
}

TmuxSession::~TmuxSession() {
  kill();
}

// Runs one tmux command on this session's own server. A failure is kept in error_ for describe(),
// while a success leaves the earlier text there.
int TmuxSession::tmux(const std::vector<std::string>& args, std::string* out) const {
  std::vector<std::string> argv = {"tmux", "-L", socket_};
  if (!conf_dir_.empty()) {
    argv.push_back("-f");
    argv.push_back(conf_dir_ + "/tmux.conf");
  }
  argv.insert(argv.end(), args.begin(), args.end());
  std::string err;
  int rc = run(argv, out, &err);
  if (rc != 0)
    error_ =
        "tmux " + (args.empty() ? "" : args[0]) + " failed (" + std::to_string(rc) + "): " + err;
  return rc;
}

// Makes the directory and configuration, starts the session detached, then the watchdog, and last
// checks the size. On false the reason is in error_, and whatever was already made is left for
// kill() to remove.
bool TmuxSession::start(const std::string& command, const std::string& dir,
                        const std::vector<std::string>& env, int lifetime_s) {
  if (running_) {
    error_ = "session already started";
    return false;
  }
  conf_dir_ = temp_dir();
  if (conf_dir_.empty()) {
    error_ = "cannot make a temporary directory";
    return false;
  }
  {
    // The inner block closes the stream, so the settings are written out before tmux reads them.
    std::ofstream conf(conf_dir_ + "/tmux.conf");
    conf << "set -s escape-time 10\n"
            "set -g status off\n"
            "set -g remain-on-exit on\n"
            "set -g default-size 80x25\n"
            "set -g history-limit 100\n"
            "set -g default-shell /bin/sh\n";
  }
  std::vector<std::string> args = {"new-session", "-d", "-s", "e2e", "-x",
                                   "80",          "-y", "25", "-c",  dir};
  for (const auto& e : env) {
    args.push_back("-e");
    args.push_back(e);
  }
  // The command runs in a shell of its own, and the pane's shell writes its exit status to a
  // file: tmux does not always learn the status of a program whose terminal closed first.
  const std::string status = shell_quote(conf_dir_ + "/status");
  // The status is written under another name and then renamed, so wait_exit() never finds a file
  // that exists but is still empty. The final exit hands the same code to tmux.
  args.push_back("/bin/sh -c " + shell_quote(command) + "; s=$?; printf '%s' $s > " + status +
                 ".new && mv " + status + ".new " + status + "; exit $s");
  if (tmux(args, nullptr) != 0) return false;
  // Set before the size check, so that kill() also ends the server when start() returns false
  // below.
  running_ = true;
  start_watchdog(lifetime_s);
  std::string size = display("#{pane_width}x#{pane_height}");
  if (size != "80x25") {
    error_ = "pane is " + size + ", not 80x25";
    return false;
  }
  return true;
}

// With -l tmux types the text as it stands: "Enter" becomes five letters. send_keys() leaves the
// option out, so there the same word is the key.
bool TmuxSession::send_text(std::string_view text) {
  return tmux({"send-keys", "-t", "e2e", "-l", std::string(text)}, nullptr) == 0;
}

bool TmuxSession::send_keys(std::initializer_list<std::string_view> keys) {
  std::vector<std::string> args = {"send-keys", "-t", "e2e"};
  for (auto k : keys) args.emplace_back(k);
  return tmux(args, nullptr) == 0;
}

// Sends each byte as two hex digits, Escape for example as 1b. The loop variable is unsigned
// because a negative char would print as more than two digits.
bool TmuxSession::send_bytes(std::string_view bytes) {
  std::vector<std::string> args = {"send-keys", "-t", "e2e", "-H"};
  for (unsigned char c : bytes) {
    char hex[3];
    std::snprintf(hex, sizeof hex, "%02x", c);
    args.emplace_back(hex);
  }
  return tmux(args, nullptr) == 0;
}

// Succeeds only if tmux, asked afterwards, reports the new size for the pane.
bool TmuxSession::resize(int cols, int rows) {
  return tmux(
             {"resize-window", "-t", "e2e", "-x", std::to_string(cols), "-y", std::to_string(rows)},
             nullptr) == 0 &&
         display("#{pane_width}x#{pane_height}") ==
             std::to_string(cols) + "x" + std::to_string(rows);
}

// -N keeps the blanks at the ends of rows, and -e adds the colour sequences that parse_capture()
// reads. Just one final line end is removed, since further ones stand for empty rows. A failed
// capture gives an empty string.
std::string TmuxSession::capture(bool attributes) const {
  std::vector<std::string> args = {"capture-pane", "-p", "-N", "-t", "e2e"};
  if (attributes) args.push_back("-e");
  std::string out;
  if (tmux(args, &out) != 0) return {};
  if (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

std::vector<std::string> TmuxSession::rows() const {
  std::vector<std::string> r;
  std::string s = capture();
  std::size_t start = 0;
  // The <= lets an empty last row count: "a" and a line end give "a" and "". Missing rows are
  // added below, so the result has 25 entries even after a failed capture.
  while (start <= s.size() && r.size() < 25) {
    std::size_t end = s.find('\n', start);
    if (end == std::string::npos) end = s.size();
    r.push_back(s.substr(start, end - start));
    start = end + 1;
  }
  r.resize(25);
  return r;
}

std::vector<std::vector<PaneCell>> TmuxSession::cells() const {
  return parse_capture(capture(true));
}

// Looks at the screen before the clock, so pred is called at least once even with a timeout of 0.
// A failed capture reaches it as an empty string.
bool TmuxSession::wait_until(const std::function<bool(const std::string&)>& pred, int timeout_ms) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  for (;;) {
    if (pred(capture())) return true;
    if (std::chrono::steady_clock::now() >= end) return false;
    sleep_ms(20);
  }
}

// Rows are joined by line ends in the capture, so text that runs over from one row to the next is
// not found.
bool TmuxSession::wait_for(std::string_view text, int timeout_ms) {
  bool ok = wait_until([&](const std::string& s) { return s.find(text) != std::string::npos; },
                       timeout_ms);
  if (!ok) error_ = "timed out waiting for \"" + std::string(text) + "\"";
  return ok;
}

bool TmuxSession::wait_gone(std::string_view text, int timeout_ms) {
  bool ok = wait_until([&](const std::string& s) { return s.find(text) == std::string::npos; },
                       timeout_ms);
  if (!ok) error_ = "timed out waiting for \"" + std::string(text) + "\" to go";
  return ok;
}

std::string TmuxSession::display(const std::string& format) const {
  std::string out;
  if (tmux({"display-message", "-p", "-t", "e2e", format}, &out) != 0) return {};
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  return out;
}

// col and row must not be null, but visible may be. If the three numbers cannot be read, nothing
// is stored.
bool TmuxSession::cursor(int* col, int* row, bool* visible) const {
  std::string s = display("#{cursor_x} #{cursor_y} #{cursor_flag}");
  int x, y, f;
  if (std::sscanf(s.c_str(), "%d %d %d", &x, &y, &f) != 3) return false;
  *col = x;
  *row = y;
  if (visible) *visible = f != 0;
  return true;
}

bool TmuxSession::wait_exit(int timeout_ms, int* status) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  for (;;) {
    // Opened anew on each round, because the file appears only when the command has ended. Until
    // then reading the number fails and the wait goes on.
    std::ifstream file(conf_dir_ + "/status");
    int code = -1;
    if (file >> code) {
      if (status) *status = code;
      return true;
    }
    // No status file: the pane's shell itself was ended by a signal.
    std::string s = display("#{pane_dead}:#{pane_dead_signal}");
    int dead = 0, sig = 0;
    // Both numbers must be present. A living pane gives "0:" and a normal exit has no signal, so
    // neither matches. "1:15" is reported as 128 + 15 = 143.
    if (std::sscanf(s.c_str(), "%d:%d", &dead, &sig) == 2 && dead && sig > 0) {
      if (status) *status = 128 + sig;
      return true;
    }
    if (std::chrono::steady_clock::now() >= end) {
      error_ = "timed out waiting for the program to end";
      return false;
    }
    sleep_ms(20);
  }
}

// Starts a child that ends the tmux server if the test process dies without calling kill(), or
// once the lifetime is over. The parent keeps the write end of a pipe, which the system closes
// when the process ends. If the pipe or fork fails, the session simply runs without this guard.
void TmuxSession::start_watchdog(int lifetime_s) {
  int p[2];
  // With close-on-exec, programs started later do not inherit the write end. A tmux server holding
  // it would keep the pipe open after the test process had gone.
  if (pipe2(p, O_CLOEXEC) != 0) return;
  std::fflush(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    // Only the read end stays open: it reports the end of the test process.
    dup2(p[0], STDIN_FILENO);
    // This also closes the child's own copy of the write end. Were it open, the pipe would never
    // report that the test process has ended.
    close_range(3, ~0U, 0);
    int devnull = open("/dev/null", O_WRONLY);
    if (devnull >= 0) {
      dup2(devnull, STDOUT_FILENO);
      dup2(devnull, STDERR_FILENO);
    }
    struct pollfd pfd = {STDIN_FILENO, POLLIN, 0};
    // Both results lead on to kill-server: 0 when the lifetime has run out, and more than 0 when
    // the other end was closed. Only an interrupted wait is repeated.
    while (poll(&pfd, 1, lifetime_s * 1000) < 0 && errno == EINTR) {
    }
    unsetenv("TMUX");
    execlp("tmux", "tmux", "-L", socket_.c_str(), "kill-server", static_cast<char*>(nullptr));
    _exit(127);
  }
  close(p[0]);
  if (pid < 0) {
    close(p[1]);
    return;
  }
  watchdog_pid_ = pid;
  watchdog_fd_ = p[1];
}

// May be called repeatedly, as each part is done only if its field is set and then resets it. The
// watchdog goes first: if the pipe were closed while it was alive, it would wake and run
// kill-server itself.
void TmuxSession::kill() {
  if (watchdog_pid_ > 0) {
    ::kill(watchdog_pid_, SIGKILL);
    // Collects the ended child so that no zombie process remains.
    while (waitpid(watchdog_pid_, nullptr, 0) < 0 && errno == EINTR) {
    }
    watchdog_pid_ = -1;
  }
  if (watchdog_fd_ >= 0) {
    close(watchdog_fd_);
    watchdog_fd_ = -1;
  }
  if (running_) {
    std::string ignored;
    // Calls run() directly, not tmux(), so a failure here does not replace the message in error_.
    run({"tmux", "-L", socket_, "kill-server"}, nullptr, &ignored);
    running_ = false;
  }
  if (!conf_dir_.empty()) {
    // rmdir removes only an empty directory, so the files have to go first. A file that was never
    // made is no problem, as the result is ignored.
    for (const char* f : {"/tmux.conf", "/status", "/status.new"})
      std::remove((conf_dir_ + f).c_str());
    rmdir(conf_dir_.c_str());
    conf_dir_.clear();
  }
}

std::string TmuxSession::describe() const {
  // error_ is copied before rows() is called, because a failing capture would put its own message
  // there.
  std::string s = error_ + "\n--- screen ---\n";
  auto r = rows();
  for (std::size_t i = 0; i < r.size(); ++i) {
    // Row numbers below 10 get a blank in front so that the screen's columns line up.
    if (i < 10) s.push_back(' ');
    s.append(std::to_string(i)).append("|").append(r[i]).push_back('\n');
  }
  return s;
}

// NAME=value strings for the env argument of start(), which passes each to tmux with -e. The UTF-8
// locale matters because the helpers above read the screen as UTF-8.
std::vector<std::string> logger_pane_env() {
  return {"PELLOW_DATA_DIR=" + data_dir(), "TERM=screen", "LANG=C.UTF-8", "LC_ALL=C.UTF-8"};
}

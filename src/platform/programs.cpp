// Starting outside programs and carrying out the program's DOS command lines on Linux.
// Programs are searched along PATH (and the current directory when asked) by this module, run
// with fork and execv while the console has handed the terminal over, and waited for. The DOS
// names stand for their Linux counterparts: "command.com" for the user's shell, "view.pgm" for
// a pager. The command lines "del", "copy" and "ren" are file operations, never a shell.
#include "platform/programs.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/pcfile.h"
#include "platform/prn_text.h"

namespace {

int saved_dir_fd = -1;  // the directory remembered by pc_dirs_remember (open handle)
std::string saved_dir;  // ... and its path, used when the handle cannot be used

// ---------------------------------------------------------------------------------------------
// Program search

bool is_executable_file(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

bool equals_ignore_case(const char* a, const char* b) {
  for (; *a && *b; ++a, ++b)
    if (std::tolower(static_cast<unsigned char>(*a)) !=
        std::tolower(static_cast<unsigned char>(*b)))
      return false;
  return *a == *b;
}

// True when `dir` is the current directory (the contest directory), by identity.
bool is_current_directory(const std::string& dir) {
  struct stat here, there;
  return stat(".", &here) == 0 && stat(dir.c_str(), &there) == 0 && here.st_dev == there.st_dev &&
         here.st_ino == there.st_ino;
}

// The directory of the running program, where the stand-ins are installed; empty if unknown.
std::string own_directory() {
  char buf[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return {};
  std::string path(buf, static_cast<std::size_t>(n));
  std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash == 0 ? 1 : slash);
}

// The executable for `name`: a name holding '/' is taken as it is; otherwise the directory of
// the running program, then every entry of PATH. A program planted in the current directory
// is never found: relative PATH entries (the empty one among them) are passed over, and so is
// any directory that is the current one. Empty when none is found.
std::string find_program(const std::string& name) {
  if (name.empty()) return {};
  if (name.find('/') != std::string::npos) return is_executable_file(name) ? name : std::string();
  std::vector<std::string> dirs;
  if (std::string own = own_directory(); !own.empty()) dirs.push_back(own);
  const char* env = std::getenv("PATH");
  std::string path = env ? env : "/usr/local/bin:/usr/bin:/bin";
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find(':', start);
    if (end == std::string::npos) end = path.size();
    if (end > start && path[start] == '/') dirs.push_back(path.substr(start, end - start));
    start = end + 1;
  }
  for (const std::string& dir : dirs) {
    std::string candidate = dir + "/" + name;
    if (is_executable_file(candidate) && !is_current_directory(dir)) return candidate;
  }
  return {};
}

std::vector<std::string> split_words(const char* text) {
  std::vector<std::string> words;
  std::string word;
  for (const char* p = text; p && *p; ++p) {
    if (*p == ' ' || *p == '\t') {
      if (!word.empty()) words.push_back(word);
      word.clear();
    } else {
      word += *p;
    }
  }
  if (!word.empty()) words.push_back(word);
  return words;
}

// What to execute: the file and its argument vector (argv[0] included).
struct Launch {
  std::string path;
  std::vector<std::string> argv;
  std::shared_ptr<PrnTextFile> printed;  // print results shown as text, kept while they show
};

std::string base_name(const std::string& path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The viewer's arguments: "1" stands for the manual (the print results, "4", are shown as
// text, above); other arguments are file names. A name that starts with '-' is given as "./name" so
// that the pager does not take it for an option.
std::string viewer_file(const char* arg) {
  std::string file = arg;
  if (file == "1") file = "manual.doc";
  if (!file.empty() && file[0] == '-') file = "./" + file;
  return file;
}

bool resolve(const char* name, const char* const* args, Launch* out) {
  if (!name || !*name) return false;
  std::vector<std::string> extra;
  for (const char* const* a = args; a && *a; ++a) extra.emplace_back(*a);

  if (equals_ignore_case(name, "command.com")) {
    // The user's interactive shell. A command line for it ("/c ...") is not carried out.
    if (!extra.empty()) return false;
    out->path = find_program(name);  // the stand-in, where it is installed
    if (!out->path.empty()) {
      out->argv = {base_name(name)};
      return true;
    }
    const char* shell = std::getenv("SHELL");
    std::string sh = shell && *shell ? shell : "/bin/sh";
    out->path = find_program(sh);
    if (out->path.empty()) return false;
    out->argv = {base_name(sh)};
    return true;
  }
  if (equals_ignore_case(name, "view.pgm")) {
    out->path = find_program(name);  // the stand-in, where it is installed
    if (!out->path.empty()) {
      out->argv = {base_name(name)};
      out->argv.insert(out->argv.end(), extra.begin(), extra.end());
      return true;
    }
    // The pager: $PAGER (words split at blanks, no shell), else less, else more.
    std::vector<std::string> words = split_words(std::getenv("PAGER"));
    if (words.empty()) {
      out->path = find_program("less");
      words = {"less"};
      if (out->path.empty()) {
        out->path = find_program("more");
        words = {"more"};
      }
    } else {
      out->path = find_program(words[0]);
    }
    if (out->path.empty()) return false;
    out->argv = words;
    // Print results ("4", "--printed FILE") are a printer stream: the pager gets them as text.
    const bool printed = extra.size() == 2 && extra[0] == "--printed";
    if (printed || (extra.size() == 1 && extra[0] == "4")) {
      out->printed = std::make_shared<PrnTextFile>(printed ? extra[1] : "printss.dat");
      if (out->printed->path().empty()) return false;
      out->argv.push_back(out->printed->path());
      return true;
    }
    for (const auto& a : extra) out->argv.push_back(viewer_file(a.c_str()));
    return true;
  }
  out->path = find_program(name);
  if (out->path.empty()) return false;
  out->argv = {base_name(name)};
  out->argv.insert(out->argv.end(), extra.begin(), extra.end());
  return true;
}

// In the child: the signals the logger (or its console) may have changed go back to their
// defaults, and nothing stays blocked. Only async-signal-safe calls.
void child_default_signals() {
  // (Caught signals go back to their defaults by themselves at exec; SIGHUP and SIGTERM keep an
  // ignoring disposition the logger was started with, as under nohup.)
  static const int kSignals[] = {SIGINT,  SIGQUIT, SIGPIPE, SIGTSTP,
                                 SIGTTIN, SIGTTOU, SIGCHLD, SIGWINCH};
  struct sigaction dfl;
  std::memset(&dfl, 0, sizeof dfl);
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  for (int s : kSignals) sigaction(s, &dfl, nullptr);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
}

// A line of its own on the terminal's normal screen, in bright white on blue on a terminal.
void write_note(const char* note) {
  const bool colour = isatty(STDOUT_FILENO);
  std::string line = "\r\n";
  if (colour) line += "\x1b[97;44m";
  line += note;
  if (colour) line += "\x1b[0m";
  line += "\r\n";
  pc_write_all(STDOUT_FILENO, line.data(), line.size());
}

std::vector<char*> c_argv(std::vector<std::string>& words) {
  std::vector<char*> v;
  for (auto& w : words) v.push_back(w.data());
  v.push_back(nullptr);
  return v;
}

// ---------------------------------------------------------------------------------------------
// DOS command lines

bool file_exists(const std::string& name) {
  struct stat st;
  return lstat(name.c_str(), &st) == 0;
}

int dos_del(const std::string& name) {
  struct stat st;
  if (lstat(name.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return kDosFailed;
  return pc_file_remove(name.c_str()) == 0 ? 0 : kDosFailed;  // a link is left as it is
}

// Copies through pc_file_replace, so that the target is either the old file or the complete
// copy, never a part, and a link under the target's name is left as it is.
int dos_copy(const std::string& from, const std::string& to) {
  int in = open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return kDosFailed;
  struct stat src, dst;
  if (fstat(in, &src) != 0 || !S_ISREG(src.st_mode)) {
    close(in);
    return kDosFailed;
  }
  // A file cannot be copied onto itself; nor over a directory.
  if (stat(to.c_str(), &dst) == 0 &&
      ((dst.st_dev == src.st_dev && dst.st_ino == src.st_ino) || S_ISDIR(dst.st_mode))) {
    close(in);
    return kDosFailed;
  }
  std::string bytes;
  char buf[65536];
  bool ok = true;
  for (;;) {
    ssize_t n = read(in, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) ok = false;
    if (n <= 0) break;
    bytes.append(buf, static_cast<std::size_t>(n));
  }
  close(in);
  if (!ok || bytes.size() > static_cast<std::size_t>(INT_MAX)) return kDosFailed;
  const int rc = pc_file_replace(to.c_str(), bytes.data(), static_cast<int>(bytes.size()),
                                 static_cast<int>(src.st_mode & 07777));
  return rc == 0 ? 0 : kDosFailed;
}

// Renames without ever replacing an existing file: DOS refuses a new name already in use.
int dos_ren(const std::string& from, const std::string& to) {
  if (!file_exists(from)) return kDosFailed;
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return kDosFailed;
  // File systems without the no-replace rename: a hard link fails when the name is taken.
  if (link(from.c_str(), to.c_str()) == 0) return unlink(from.c_str()) == 0 ? 0 : kDosFailed;
  if (errno == EEXIST) return kDosFailed;
  if (file_exists(to)) return kDosFailed;
  return rename(from.c_str(), to.c_str()) == 0 ? 0 : kDosFailed;
}

}  // namespace

// -------------------------------------------------------------------------------------------------

bool pc_write_all(int fd, const void* data, std::size_t n) {
  const char* p = static_cast<const char*>(data);
  while (n > 0) {
    ssize_t w = write(fd, p, n);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return false;
    p += w;
    n -= static_cast<std::size_t>(w);
  }
  return true;
}

bool pc_copy_stream(int in, int out) {
  char buf[65536];
  for (;;) {
    ssize_t n = read(in, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) return true;
    if (!pc_write_all(out, buf, static_cast<std::size_t>(n))) return false;
  }
}

int pc_run_program(const char* name, const char* const* args, const char* note) {
  Launch launch;
  if (!resolve(name, args, &launch)) return -1;
  std::vector<char*> argv = c_argv(launch.argv);

  int errpipe[2];
  if (pipe2(errpipe, O_CLOEXEC) != 0) return -1;

  // The logger ignores keyboard interrupts while it waits; the child gets the defaults.
  struct sigaction ignore, old_int, old_quit;
  std::memset(&ignore, 0, sizeof ignore);
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGINT, &ignore, &old_int);
  sigaction(SIGQUIT, &ignore, &old_quit);
  // SIGCHLD stays blocked so that no handler reaps the child before we do.
  sigset_t chld, old_mask;
  sigemptyset(&chld);
  sigaddset(&chld, SIGCHLD);
  sigprocmask(SIG_BLOCK, &chld, &old_mask);

  const bool tty = isatty(STDIN_FILENO);
  const bool foreground = tty && tcgetpgrp(STDIN_FILENO) == getpgrp();

  ConsoleBackend* console = pc_console();
  if (console) console->suspend();
  std::fflush(nullptr);
  if (note && *note) write_note(note);

  pid_t pid = fork();
  if (pid == 0) {
    close(errpipe[0]);
    child_default_signals();
    // The program gets the terminal and nothing else of ours (record files, printer pipe).
    close_range(3, ~0U, CLOSE_RANGE_CLOEXEC);
    // Never through a shell: a file the system cannot execute (no #! line) is not started.
    execv(launch.path.c_str(), argv.data());
    int e = errno;
    ssize_t ignored = write(errpipe[1], &e, sizeof e);
    (void)ignored;
    _exit(127);
  }
  close(errpipe[1]);

  int result = -1;
  if (pid > 0) {
    int child_errno = 0;
    ssize_t n;
    do n = read(errpipe[0], &child_errno, sizeof child_errno);
    while (n < 0 && errno == EINTR);
    int status = 0;
    pid_t w;
    do w = waitpid(pid, &status, 0);
    while (w < 0 && errno == EINTR);
    if (n <= 0 && w == pid) {
      if (WIFEXITED(status))
        result = WEXITSTATUS(status);
      else if (WIFSIGNALED(status))
        result = 128 + WTERMSIG(status);
    }
  }
  close(errpipe[0]);

  // A shell with job control may leave its own process group in the foreground.
  if (foreground && tcgetpgrp(STDIN_FILENO) != getpgrp()) {
    sigset_t ttou, before;
    sigemptyset(&ttou);
    sigaddset(&ttou, SIGTTOU);
    sigprocmask(SIG_BLOCK, &ttou, &before);
    tcsetpgrp(STDIN_FILENO, getpgrp());
    sigprocmask(SIG_SETMASK, &before, nullptr);
  }

  sigprocmask(SIG_SETMASK, &old_mask, nullptr);
  sigaction(SIGINT, &old_int, nullptr);
  sigaction(SIGQUIT, &old_quit, nullptr);

  if (console) {
    console->resume();
    pc_present();
  }
  return result;
}

std::string pc_find_program(const std::string& name) {
  return find_program(name);
}

std::vector<std::string> pc_split_words(const char* text) {
  return split_words(text);
}

bool pc_plain_file_name(const char* name) {
  if (!name || !*name) return false;
  std::size_t n = std::strlen(name);
  if (n > NAME_MAX) return false;
  if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) return false;
  static const char kExtra[] = "._-$~#@%^!+";
  for (const char* p = name; *p; ++p) {
    unsigned char c = static_cast<unsigned char>(*p);
    bool ok = (c < 0x80 && std::isalnum(c)) || std::strchr(kExtra, c) != nullptr;
    if (!ok) return false;
  }
  return true;
}

int pc_dos_command(const char* line) {
  if (!line) return kDosRefused;
  std::string text = line;
  // Output redirection: only ">NUL", which changes nothing here (no output is ever shown).
  std::size_t gt = text.find('>');
  if (gt != std::string::npos) {
    std::vector<std::string> target = split_words(text.c_str() + gt + 1);
    if (target.size() != 1 || !equals_ignore_case(target[0].c_str(), "NUL")) return kDosRefused;
    text.resize(gt);
  }
  std::vector<std::string> words = split_words(text.c_str());
  if (words.empty()) return kDosRefused;
  const char* verb = words[0].c_str();
  for (std::size_t i = 1; i < words.size(); ++i)
    if (!pc_plain_file_name(words[i].c_str())) return kDosRefused;
  if (equals_ignore_case(verb, "del") || equals_ignore_case(verb, "erase")) {
    if (words.size() != 2) return kDosRefused;
    return dos_del(words[1]);
  }
  if (equals_ignore_case(verb, "copy")) {
    if (words.size() != 3) return kDosRefused;
    return dos_copy(words[1], words[2]);
  }
  if (equals_ignore_case(verb, "ren") || equals_ignore_case(verb, "rename")) {
    if (words.size() != 3) return kDosRefused;
    return dos_ren(words[1], words[2]);
  }
  return kDosRefused;
}

void pc_dirs_remember() {
  if (saved_dir_fd >= 0) close(saved_dir_fd);
  saved_dir_fd = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  char buf[PATH_MAX];
  saved_dir = getcwd(buf, sizeof buf) ? buf : "";
}

bool pc_dirs_restore() {
  if (saved_dir_fd >= 0 && fchdir(saved_dir_fd) == 0) return true;
  return !saved_dir.empty() && chdir(saved_dir.c_str()) == 0;
}

void pc_child_default_signals() {
  child_default_signals();
}

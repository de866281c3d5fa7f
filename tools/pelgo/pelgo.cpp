// pelgo: the launcher of the loggers, installed as `pellow`. `pelgo LOGGER [CALL] [--dir DIR]
// [/s] [/m]` (LOGGER one of the table in loggers.h: ss or fd) enters the contest directory
// (DIR; else, installed, the user's own directory of that logger; else the current directory),
// asks for the station call sign when none is given, copies the shipped data files that are
// missing into it, leaves the call in temp.$$$, puts the directory of the programs first on
// PATH (where the companion programs and the loggers live) and runs the logger's program from
// there with the marker argument "/@" and the switches given. It waits for the logger and ends
// with its code.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <iostream>
#include <string>
#include <vector>

#include "loggers.h"
#include "places.h"
#include "platform/handover.h"
#include "platform/pcfile.h"
#include "platform/programs.h"

namespace {

constexpr int kUsageError = 2;
constexpr int kFailure = 1;

volatile sig_atomic_t logger_pid = 0;  // the running logger, for passing on SIGTERM and SIGHUP

std::string program_name = "pelgo";  // the name the launcher was started by
bool installed_launcher = false;     // started from an installation, not a build tree

// The names of the loggers (of those with a network only, when `network`), each with `before`
// and after it, joined by `between`.
std::string logger_list(const char* between, bool network = false,
                        const char* Logger::*field = &Logger::name, const char* before = "") {
  std::string list;
  for (const Logger& l : kLoggers) {
    if (network && !l.network) continue;
    if (!list.empty()) list += between;
    list += before;
    list += l.*field;
  }
  return list;
}

void usage(std::FILE* to) {
  // "  ss    Sweepstakes logger    fd    Field Day logger"
  std::string loggers;
  for (const Logger& l : kLoggers) {
    char line[80];
    std::snprintf(line, sizeof line, "%s%-6s%s", loggers.empty() ? "  " : "    ", l.name, l.title);
    loggers += line;
  }
  // Installed, the first logger's own directory and the others' after it.
  std::string own_dir = std::string("$XDG_DATA_HOME/pellow/") + kLoggers[0].dir + "\n";
  std::string others;
  for (const Logger& l : kLoggers) {
    if (&l == &kLoggers[0]) continue;
    others += others.empty() ? ".../" : ", .../";
    others += l.dir;
  }
  own_dir +=
      "             (or " + others + "; by default ~/.local/share/pellow/" + kLoggers[0].dir + ")";
  const std::string network = "(" + logger_list("|", true) + ")";
  std::fprintf(to,
               "usage: %s %s [CALL] [--dir DIR] [/s] [/m] [--net HOST[:PORT]] [--station NAME]\n"
               "             [--rig HOST[:PORT]]\n"
               "%s\n"
               "  CALL  station call sign (asked for when not given)\n"
               "  --dir DIR  the contest directory, made when missing; without it %s\n"
               "  /m    the loggers run the second companion program, pel2.pgm\n"
               "  /s    accepted as on the PC (its display retrace wait); no change on a terminal\n"
               "  --net HOST[:PORT]  %s share the contacts through this MQTT broker for this run\n"
               "  --station NAME     %s this station's name in the group (A-Z 0-9 -, up to 8)\n"
               "  --rig HOST[:PORT]  read and tune the rig through the rig server there (port\n"
               "                     4532 when none is given) for this run\n"
               "  --help  this text    --version  the version\n",
               program_name.c_str(), logger_list("|").c_str(), loggers.c_str(),
               installed_launcher ? own_dir.c_str() : "the current directory", network.c_str(),
               network.c_str());
}

[[noreturn]] void usage_error(const std::string& what) {
  std::fprintf(stderr, "%s: %s\n", program_name.c_str(), what.c_str());
  usage(stderr);
  std::exit(kUsageError);
}

// A call sign: 1 to 10 letters, digits and '/'. Returns it upper-cased, or empty when invalid.
std::string valid_call(const std::string& text) {
  if (text.empty() || text.size() > kHandoverBytes - 1) return {};
  std::string call;
  for (char c : text) {
    unsigned char u = static_cast<unsigned char>(c);
    if (!(u < 0x80 && (std::isalnum(u) || c == '/'))) return {};
    call += static_cast<char>(std::toupper(u));
  }
  return call;
}

std::string trim(const std::string& s) {
  std::size_t a = s.find_first_not_of(" \t\r\n");
  if (a == std::string::npos) return {};
  std::size_t b = s.find_last_not_of(" \t\r\n");
  return s.substr(a, b - a + 1);
}

constexpr const char* kCallRule = "A call sign is 1 to 10 letters, digits or '/' (e.g. W1AW).";

// Asks on the terminal until a valid call is typed; empty at the end of input.
std::string ask_call() {
  for (;;) {
    std::fputs("Station call sign: ", stdout);
    std::fflush(stdout);
    std::string line;
    if (!std::getline(std::cin, line)) {
      std::fputs("\n", stdout);
      return {};
    }
    std::string call = valid_call(trim(line));
    if (!call.empty()) return call;
    std::printf("%s\n", kCallRule);
  }
}

bool same_dir(const std::string& a, const std::string& b) {
  struct stat sa, sb;
  return stat(a.c_str(), &sa) == 0 && stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

// Copies `from` to the new file `to`; a file already there is never overwritten, and a link
// in the way (under the name of the copy's temporary) is left as it is, with a warning. False,
// with `error`, when the copy failed.
bool copy_new_file(const std::string& from, const std::string& to, std::string* error) {
  int in = open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) {
    *error = "cannot read " + from + ": " + std::strerror(errno);
    return false;
  }
  struct stat st;
  std::string bytes;
  char buf[65536];
  bool ok = fstat(in, &st) == 0;
  for (ssize_t n = 1; ok && n != 0;) {
    n = read(in, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) ok = false;
    if (n > 0) bytes.append(buf, static_cast<std::size_t>(n));
  }
  int e = errno;
  close(in);
  if (!ok || bytes.size() > static_cast<std::size_t>(INT_MAX)) {
    *error = "cannot read " + from + ": " + std::strerror(e);
    return false;
  }
  const int rc = pc_file_replace(to.c_str(), bytes.data(), static_cast<int>(bytes.size()),
                                 static_cast<int>(st.st_mode & 0777), ReplaceExisting::kKeep);
  if (rc == kReplaceLink) {
    char link[256];
    while (pc_file_take_link(link, sizeof link))
      std::fprintf(stderr, "%s: warning: %s is a link: left as it is\n", program_name.c_str(),
                   link);
    return true;
  }
  if (rc != 0) {
    *error = "cannot copy " + from + (rc == kReplaceFull ? ": the disk is full" : "");
    return false;
  }
  return true;
}

// The logger `name` chooses, or nullptr.
const Logger* logger_named(const std::string& name) {
  for (const Logger& l : kLoggers)
    if (name == l.name) return &l;
  return nullptr;
}

bool same_ignoring_case(const std::string& a, const char* b, std::size_t n) {
  if (a.size() < n || std::strlen(b) < n) return false;
  for (std::size_t i = 0; i < n; ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

// True when the data file `name` belongs to another logger alone, not to `logger`.
bool other_programs_file(const std::string& name, const Logger& logger) {
  for (const Logger& own : kLoggers) {
    if (&own == &logger) continue;
    if (same_ignoring_case(name, own.prefix, std::strlen(own.prefix))) return true;
    for (const char* only : own.only)
      if (name.size() == std::strlen(only) && same_ignoring_case(name, only, name.size()))
        return true;
  }
  return false;
}

// Copies every regular file of `dir` that `logger` uses and the current directory does not
// have yet.
bool copy_data_files(const std::string& dir, const Logger& logger, std::string* error) {
  DIR* d = opendir(dir.c_str());
  if (!d) {
    *error = "cannot read the data directory " + dir + ": " + std::strerror(errno);
    return false;
  }
  std::vector<std::string> names;
  while (dirent* e = readdir(d)) {
    std::string name = e->d_name;
    if (name == "." || name == ".." || other_programs_file(name, logger)) continue;
    struct stat st;
    std::string path = dir + "/" + name;
    if (stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) names.push_back(name);
  }
  closedir(d);
  std::sort(names.begin(), names.end());
  for (const auto& name : names) {
    struct stat st;
    if (lstat(name.c_str(), &st) == 0) continue;  // present: never overwritten
    if (!copy_new_file(dir + "/" + name, name, error)) return false;
  }
  return true;
}

void pass_on(int sig) {
  if (logger_pid > 0) kill(logger_pid, sig);
}

void set_handler(int sig, void (*handler)(int)) {
  struct sigaction sa;
  std::memset(&sa, 0, sizeof sa);
  sa.sa_handler = handler;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  sigaction(sig, &sa, nullptr);
}

// Runs the logger and waits for it; returns its exit code (128 + signal when killed).
int run_logger(const std::string& path, const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);

  termios saved{};
  const bool tty = isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &saved) == 0;

  int errpipe[2];
  if (pipe2(errpipe, O_CLOEXEC) != 0) {
    std::perror((program_name + ": pipe").c_str());
    return kFailure;
  }
  std::fflush(nullptr);
  pid_t pid = fork();
  if (pid < 0) {
    std::perror((program_name + ": fork").c_str());
    return kFailure;
  }
  if (pid == 0) {
    close(errpipe[0]);
    for (int s : {SIGINT, SIGQUIT, SIGTERM, SIGHUP}) set_handler(s, SIG_DFL);
    execv(path.c_str(), argv.data());
    int e = errno;
    ssize_t ignored = write(errpipe[1], &e, sizeof e);
    (void)ignored;
    _exit(127);
  }
  logger_pid = pid;
  // Keyboard interrupts belong to the logger; a request to end is passed on to it.
  set_handler(SIGINT, SIG_IGN);
  set_handler(SIGQUIT, SIG_IGN);
  set_handler(SIGTERM, pass_on);
  set_handler(SIGHUP, pass_on);
  close(errpipe[1]);
  int child_errno = 0;
  ssize_t n;
  do n = read(errpipe[0], &child_errno, sizeof child_errno);
  while (n < 0 && errno == EINTR);
  close(errpipe[0]);

  int status = 0;
  for (;;) {
    pid_t w = waitpid(pid, &status, WUNTRACED);
    if (w < 0 && errno == EINTR) continue;
    if (w < 0) {
      std::perror((program_name + ": wait").c_str());
      return kFailure;
    }
    if (WIFSTOPPED(status)) {
      // The logger suspended itself: stop with it so the shell gets the terminal, and let it
      // go on when we are continued.
      raise(SIGSTOP);
      kill(pid, SIGCONT);
      continue;
    }
    break;
  }
  logger_pid = 0;
  if (n > 0) {
    std::fprintf(stderr, "%s: cannot start %s: %s\n", program_name.c_str(), path.c_str(),
                 std::strerror(child_errno));
    return kFailure;
  }
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  int sig = WTERMSIG(status);
  // The logger could not restore the terminal itself: leave it usable.
  if (tty) {
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
    static const char kReset[] = "\033[0m\033[?25h\033[0 q\033[?7h\033[?1049l\r\n";
    if (isatty(STDOUT_FILENO)) pc_write_all(STDOUT_FILENO, kReset, sizeof kReset - 1);
  }
  std::fprintf(stderr, "%s: %s ended by signal %d (%s)\n", program_name.c_str(), path.c_str(), sig,
               strsignal(sig));
  return 128 + sig;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string dir = own_directory(argv[0]);
  Places places;
  std::string error;
  const bool places_found = find_places(dir, &places, &error);
  installed_launcher = places.installed;
  if (argc >= 1 && argv[0] && *argv[0]) {
    const char* slash = std::strrchr(argv[0], '/');
    program_name = slash ? slash + 1 : argv[0];
  }
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "-h") == 0 || std::strcmp(argv[i], "--help") == 0) {
      usage(stdout);
      return 0;
    }
    if (std::strcmp(argv[i], "--version") == 0) {
      std::printf("%s (Pellow) %s\n", program_name.c_str(), PELLOW_VERSION);
      return 0;
    }
  }
  if (argc < 2) usage_error("which logger: " + logger_list(" or ") + "?");
  std::string contest = argv[1];
  std::transform(contest.begin(), contest.end(), contest.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  const Logger* chosen = logger_named(contest);
  if (!chosen) usage_error("unknown logger '" + contest + "'");
  const Logger& logger = *chosen;

  std::string call, contest_dir;
  bool dir_given = false;
  std::vector<std::string> switches;
  unsetenv("PELLOW_NET");  // only the switches of this run turn the network on
  unsetenv("PELLOW_STATION");
  unsetenv("PELLOW_RIG");  // nor the rig server
  for (int i = 2; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--dir" || a.rfind("--dir=", 0) == 0) {
      if (dir_given) usage_error("more than one --dir given");
      if (a != "--dir") {
        contest_dir = a.substr(6);
      } else if (i + 1 < argc) {
        contest_dir = argv[++i];
      }
      if (contest_dir.empty()) usage_error("--dir needs a directory");
      dir_given = true;
      continue;
    }
    // The network of a Field Day group: handed to the logger in its environment.
    if (a == "--net" || a == "--station") {
      if (!logger.network)
        usage_error(a + " is for the " + logger_list(" or the ", true, &Logger::title));
      if (i + 1 >= argc || argv[i + 1][0] == '\0') usage_error(a + " needs a value");
      setenv(a == "--net" ? "PELLOW_NET" : "PELLOW_STATION", argv[++i], 1);
      continue;
    }
    // The rig server for this run, read by both loggers.
    if (a == "--rig") {
      if (i + 1 >= argc || argv[i + 1][0] == '\0') usage_error(a + " needs a value");
      setenv("PELLOW_RIG", argv[++i], 1);
      continue;
    }
    if (a.size() == 2 && (a[0] == '/' || a[0] == '-')) {
      char s = static_cast<char>(std::tolower(static_cast<unsigned char>(a[1])));
      if (s == 's' || s == 'm') {
        switches.push_back(std::string("/") + s);
        continue;
      }
    }
    if (!a.empty() && (a[0] == '/' || a[0] == '-')) usage_error("unknown switch '" + a + "'");
    if (!call.empty()) usage_error("more than one call sign given");
    call = valid_call(a);
    if (call.empty()) usage_error("invalid call sign '" + a + "'. " + kCallRule);
  }
  if (!places_found) {
    std::fprintf(stderr, "%s: %s\n", program_name.c_str(), error.c_str());
    return kFailure;
  }

  // The contest directory: the one given, else (installed) the user's own for this contest,
  // else the current directory. The user's own is private to the user; it is named when the
  // launcher makes it.
  if (!dir_given && places.installed) {
    contest_dir = user_contest_dir(logger.dir, &error);
    if (contest_dir.empty()) {
      std::fprintf(stderr, "%s: %s\n", program_name.c_str(), error.c_str());
      return kFailure;
    }
  }
  if (!contest_dir.empty()) {
    bool made = false;
    if (!make_directories(contest_dir, dir_given ? 0777 : 0700, &made, &error)) {
      std::fprintf(stderr, "%s: %s\n", program_name.c_str(), error.c_str());
      return kFailure;
    }
    if (chdir(contest_dir.c_str()) != 0) {
      std::fprintf(stderr, "%s: cannot enter %s: %s\n", program_name.c_str(), contest_dir.c_str(),
                   std::strerror(errno));
      return kFailure;
    }
    if (made && !dir_given)
      std::printf("%s: the contest is kept in %s (--dir DIR keeps one elsewhere)\n",
                  program_name.c_str(), contest_dir.c_str());
  }

  if (call.empty()) {
    call = ask_call();
    if (call.empty()) {
      std::fprintf(stderr, "%s: no call sign given\n", program_name.c_str());
      return kFailure;
    }
  }

  const std::string& data = places.data;
  if (data.empty()) {
    std::fprintf(stderr, "%s: warning: no data directory found (set PELLOW_DATA_DIR)\n",
                 program_name.c_str());
  } else if (!copy_data_files(data, logger, &error)) {
    std::fprintf(stderr, "%s: %s\n", program_name.c_str(), error.c_str());
    return kFailure;
  }
  // Data files made by the build (screens.scr) live beside the programs in the build tree.
  const std::string& built = places.built;
  if (!built.empty() && !same_dir(built, data) && !copy_data_files(built, logger, &error)) {
    std::fprintf(stderr, "%s: %s\n", program_name.c_str(), error.c_str());
    return kFailure;
  }

  const int handed = handover_write(call.c_str());
  if (handed == kReplaceLink) {
    std::fprintf(stderr,
                 "%s: %s (or %s.new) in the contest directory is a link: it is left as it "
                 "is and nothing is written through it; remove it and start again\n",
                 program_name.c_str(), kHandoverFile, kHandoverFile);
    return kFailure;
  }
  if (handed != 0) {
    std::fprintf(stderr, "%s: cannot write %s in the current directory%s\n", program_name.c_str(),
                 kHandoverFile, handed == kReplaceFull ? ": the disk is full" : "");
    return kFailure;
  }

  const char* path = std::getenv("PATH");
  std::string new_path =
      places.programs + ":" + (path && *path ? path : "/usr/local/bin:/usr/bin:/bin");
  setenv("PATH", new_path.c_str(), 1);

  const std::string name = logger.program;
  const std::string program = places.programs + "/" + name;
  if (access(program.c_str(), X_OK) != 0) {
    std::fprintf(stderr, "%s: cannot find the logger %s\n", program_name.c_str(), program.c_str());
    return kFailure;
  }
  std::vector<std::string> args = {name, "/@"};
  args.insert(args.end(), switches.begin(), switches.end());
  return run_logger(program, args);
}

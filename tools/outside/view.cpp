// Stand-in for the text viewer "view.pgm": the loggers run it with "1" for the manual
// (manual.doc) and "4" for the print results (printss.dat); "--printed FILE" names the print
// results of another program; any other argument names a file. Print results are a printer
// stream (carriage returns, tabs, printer codes, line characters): they are shown as the paper
// would show them, played back into a text file in a directory of its own under $TMPDIR (or
// /tmp) that goes when the viewer ends. It shows the file with $PAGER (its words split at
// blanks, never through a shell), else with less where it is installed, else with a plain
// pager of its own: a screen at a time, Enter or Space for the next one, b for the one
// before, q to end.
#include <fcntl.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/prn_text.h"
#include "platform/programs.h"

extern char** environ;  // the environment the pager is started with

namespace {

std::string document_for(const char* arg) {
  std::string file = arg;
  if (file == "1") return "manual.doc";
  if (!file.empty() && file[0] == '-') file.insert(0, "./");  // never taken for an option
  return file;
}

// Runs the pager's words with the file and waits for it; false when it cannot be started. A
// program named without a directory is looked up as the loggers look up theirs: never in the
// contest directory.
bool run(std::vector<std::string> words, const std::string& file) {
  if (words[0].find('/') == std::string::npos) {
    words[0] = pc_find_program(words[0].c_str());
    if (words[0].empty()) return false;
  }
  words.push_back(file);
  std::vector<char*> argv;
  for (auto& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return false;
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return true;
}

// Reads one key from the terminal without waiting for Enter; 'q' at the end of input.
int read_key(int tty) {
  termios saved{};
  const bool raw = tcgetattr(tty, &saved) == 0;
  if (raw) {
    termios t = saved;
    t.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
    tcsetattr(tty, TCSANOW, &t);
  }
  unsigned char c = 'q';
  if (read(tty, &c, 1) != 1) c = 'q';
  if (raw) tcsetattr(tty, TCSANOW, &saved);
  return c;
}

int plain_pager(const std::string& file) {
  std::FILE* f = std::fopen(file.c_str(), "rb");
  if (!f) {
    std::fprintf(stderr, "view.pgm: cannot open %s\n", file.c_str());
    return 1;
  }
  std::vector<std::string> lines;
  std::string line;
  for (int c; (c = std::fgetc(f)) != EOF;) {
    if (c == '\n') {
      lines.push_back(line);
      line.clear();
    } else if (c != '\r' && c != 0x1A) {
      line += static_cast<char>(c);
    }
  }
  if (!line.empty()) lines.push_back(line);
  std::fclose(f);

  int rows = 24;
  winsize ws{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 2) rows = ws.ws_row;
  const std::size_t page = static_cast<std::size_t>(rows - 1);
  int tty = open("/dev/tty", O_RDONLY);
  if (tty < 0) tty = STDIN_FILENO;
  std::size_t top = 0;
  for (;;) {
    for (std::size_t i = top; i < top + page && i < lines.size(); ++i)
      std::printf("%s\n", lines[i].c_str());
    if (top + page >= lines.size()) {
      std::printf("-- End of %s --  (any key to return)", file.c_str());
      std::fflush(stdout);
      read_key(tty);
      break;
    }
    std::printf("-- %s: line %zu of %zu --  Enter/Space: next  b: back  q: return", file.c_str(),
                top + page, lines.size());
    std::fflush(stdout);
    const int key = read_key(tty);
    std::printf("\r\x1b[K");
    if (key == 'q' || key == 'Q' || key == 27) break;
    if (key == 'b' || key == 'B')
      top = top > page ? top - page : 0;
    else
      top += page;
  }
  std::printf("\n");
  if (tty != STDIN_FILENO) close(tty);
  return 0;
}

// Shows `file` with the pager, less or the plain pager; the exit status.
int show(const std::string& file) {
  std::vector<std::string> pager = pc_split_words(std::getenv("PAGER"));
  if (!pager.empty() && run(pager, file)) return 0;
  if (run({"less"}, file)) return 0;
  return plain_pager(file);
}

}  // namespace

int main(int argc, char** argv) {
  const bool printed = argc == 3 && std::strcmp(argv[1], "--printed") == 0;
  if (argc != 2 && !printed) {
    std::fputs("usage: view.pgm 1|4|FILE|--printed FILE   (1: manual.doc, 4: printss.dat)\n",
               stderr);
    return 2;
  }
  if (printed || std::strcmp(argv[1], "4") == 0) {
    const PrnTextFile text(printed ? argv[2] : "printss.dat");
    if (text.path().empty()) {
      std::fprintf(stderr, "view.pgm: %s\n", text.error().c_str());
      return 1;
    }
    return show(text.path());
  }
  return show(document_for(argv[1]));
}

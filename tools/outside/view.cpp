// Stand-in for the text viewer "view.pgm": the loggers run it with "1" for the manual
// (manual.doc) and "4" for the print results (printss.dat); any other argument names a file.
// It shows the file with $PAGER (its words split at blanks, never through a shell), else with
// less where it is installed, else with a plain pager of its own: a screen at a time, Enter or
// Space for the next one, b for the one before, q to end.
#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/programs.h"

namespace {

std::string document_for(const char* arg) {
  std::string file = arg;
  if (file == "1") return "manual.doc";
  if (file == "4") return "printss.dat";
  if (!file.empty() && file[0] == '-') file.insert(0, "./");  // never taken for an option
  return file;
}

void run(std::vector<std::string> words, const std::string& file) {
  words.push_back(file);
  std::vector<char*> argv;
  for (auto& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  execvp(argv[0], argv.data());  // returns only when it cannot be started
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

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: view.pgm 1|4|FILE   (1: manual.doc, 4: printss.dat)\n", stderr);
    return 2;
  }
  const std::string file = document_for(argv[1]);
  std::vector<std::string> pager = pc_split_words(std::getenv("PAGER"));
  if (!pager.empty()) run(pager, file);
  if (!pc_find_program("less").empty()) run({"less"}, file);
  return plain_pager(file);
}

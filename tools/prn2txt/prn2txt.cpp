// prn2txt: turns a printer stream, such as the lpt1.prn the loggers print to, into plain text.
//   prn2txt [FILE]          (standard input without FILE; the text goes to standard output)
// The printer is played back line by line: ESC and the byte after it (emphasis, condensed
// print) and the other control codes are dropped; a line feed moves the paper on and leaves the
// head in its column; a carriage return takes it back to column 0, and what follows prints over
// the line (a blank leaves what is there); tabs stop every 8 columns; a form feed ends the page
// and is written as a line holding a form feed alone. The line
// character 0xC4 becomes '-', other code page 437 characters their UTF-8 form. Trailing
// blanks are cut. Exit status 0, 1 when a file cannot be read or written, 2 for a usage error.
// --help and --version print the usage and the version.
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/prn_text.h"

int main(int argc, char** argv) {
  constexpr const char* kUsage = "usage: prn2txt [FILE]   (a printer stream such as lpt1.prn)\n";
  if (argc == 2 && (std::strcmp(argv[1], "-h") == 0 || std::strcmp(argv[1], "--help") == 0)) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    std::puts("prn2txt (Pellow) " PELLOW_VERSION);
    return 0;
  }
  if (argc > 2) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  std::FILE* in = stdin;
  if (argc == 2 && std::strcmp(argv[1], "-") != 0) {
    in = std::fopen(argv[1], "rb");
    if (!in) {
      std::fprintf(stderr, "prn2txt: %s: %s\n", argv[1], std::strerror(errno));
      return 1;
    }
  }
  const bool written = prn_to_text(in, stdout);
  const bool read_ok = !std::ferror(in);
  if (in != stdin) std::fclose(in);
  if (std::fflush(stdout) != 0 || !written) {
    std::fprintf(stderr, "prn2txt: cannot write the text\n");
    return 1;
  }
  if (!read_ok) {
    std::fprintf(stderr, "prn2txt: read error\n");
    return 1;
  }
  return 0;
}

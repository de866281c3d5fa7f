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
#include <string>
#include <vector>

#include "platform/cp437.h"

namespace {

constexpr int kEsc = 0x1B;
constexpr int kTabStop = 8;
constexpr std::size_t kMaxColumns = 4096;  // a line longer than any paper is cut here

// One printed line: a column per character (UTF-8 text of each cell).
class Line {
 public:
  void put(unsigned char c) {
    if (col_ >= kMaxColumns) return;
    if (col_ >= cells_.size()) cells_.resize(col_ + 1, " ");
    if (c != ' ') cells_[col_] = glyph(c);
    ++col_;
  }
  void tab() {
    do put(' ');
    while (col_ % kTabStop != 0 && col_ < kMaxColumns);
  }
  void carriage_return() { col_ = 0; }
  bool empty() const { return cells_.empty(); }
  // The line's text without trailing blanks; the paper moves on and the head stays in its
  // column, as a line feed leaves it.
  std::string take() {
    while (!cells_.empty() && cells_.back() == " ") cells_.pop_back();
    std::string text;
    for (const auto& c : cells_) text += c;
    cells_.clear();
    return text;
  }

 private:
  static std::string glyph(unsigned char c) {
    if (c == 0xC4) return "-";
    if (c < 0x80) return std::string(1, static_cast<char>(c));
    return std::string(cp437_utf8(c));
  }
  std::vector<std::string> cells_;
  std::size_t col_ = 0;
};

bool emit(std::FILE* out, const std::string& text) {
  return std::fwrite(text.data(), 1, text.size(), out) == text.size() &&
         std::fputc('\n', out) != EOF;
}

// Plays the stream back; false when writing fails.
bool convert(std::FILE* in, std::FILE* out) {
  Line line;
  bool ok = true;
  for (int c; (c = std::fgetc(in)) != EOF;) {
    switch (c) {
      case kEsc:
        std::fgetc(in);  // the code that follows belongs to the sequence
        break;
      case '\n':
        ok = emit(out, line.take()) && ok;
        break;
      case '\r':
        line.carriage_return();
        break;
      case '\t':
        line.tab();
        break;
      case '\f':
        if (!line.empty()) ok = emit(out, line.take()) && ok;
        ok = emit(out, "\f") && ok;
        break;
      default:
        if (c >= 0x20 && c != 0x7F) line.put(static_cast<unsigned char>(c));
        break;  // other control codes (condensed print on and off, ...) are dropped
    }
  }
  if (!line.empty()) ok = emit(out, line.take()) && ok;
  return ok;
}

}  // namespace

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
  const bool written = convert(in, stdout);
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

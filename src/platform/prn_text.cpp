// The printer stream played back as text: one line at a time, a cell per column.
#include "platform/prn_text.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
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

}  // namespace

bool prn_to_text(std::FILE* in, std::FILE* out) {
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

PrnTextFile::PrnTextFile(const std::string& stream) {
  const char* tmp = std::getenv("TMPDIR");
  std::string templ = std::string(tmp && *tmp ? tmp : "/tmp") + "/pellow-view-XXXXXX";
  if (!mkdtemp(templ.data())) {
    error_ = std::string("cannot make a directory in ") + (tmp && *tmp ? tmp : "/tmp");
    return;
  }
  dir_ = templ;
  const std::size_t slash = stream.rfind('/');
  file_ = dir_ + "/" + (slash == std::string::npos ? stream : stream.substr(slash + 1));
  std::FILE* in = std::fopen(stream.c_str(), "rb");
  if (!in) {
    error_ = "cannot open " + stream;
    return;
  }
  const int fd = open(file_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  std::FILE* out = fd >= 0 ? fdopen(fd, "wb") : nullptr;
  if (!out && fd >= 0) close(fd);
  bool ok = out && prn_to_text(in, out) && !std::ferror(in);
  std::fclose(in);
  if (out) ok = std::fclose(out) == 0 && ok;
  if (ok)
    path_ = file_;
  else
    error_ = "cannot turn " + stream + " into text";
}

PrnTextFile::~PrnTextFile() {
  if (dir_.empty()) return;
  unlink(file_.c_str());
  rmdir(dir_.c_str());
}

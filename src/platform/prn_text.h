// A printer stream (what the loggers send to the printer: lpt1.prn, printss.dat) played back
// as plain text, as the paper would show it: ESC and the byte after it (emphasis, condensed
// print) and the other control codes are dropped; a line feed moves the paper on and leaves the
// head in its column; a carriage return takes it back to column 0, and what follows prints
// over the line (a blank leaves what is there); tabs stop every 8 columns; a form feed ends the
// page and is written as a line holding a form feed alone. The line character 0xC4 becomes
// '-', other code page 437 characters their UTF-8 form. Trailing blanks are cut.
#pragma once

#include <cstdio>
#include <string>

// Converts the stream `in` into text on `out`; false when writing fails.
bool prn_to_text(std::FILE* in, std::FILE* out);

// A printer stream played back as text into a file of the same name in a new directory under
// $TMPDIR (or /tmp), removed with it when this goes; path() is "" when it could not be made,
// and error() says why. The viewers show print results through it.
class PrnTextFile {
 public:
  explicit PrnTextFile(const std::string& stream);
  ~PrnTextFile();
  PrnTextFile(const PrnTextFile&) = delete;
  PrnTextFile& operator=(const PrnTextFile&) = delete;
  const std::string& path() const { return path_; }
  const std::string& error() const { return error_; }

 private:
  std::string dir_, file_, path_, error_;
};

// The CW messages file and the filling of its fields.
#include "radio/cw_messages.h"

#include <cstdio>
#include <fstream>

#include "platform/pcfile.h"

namespace radio {

// Slots in `m` are overwritten line by line, so a repeated key keeps its last good line. `problem`
// is appended to, not cleared.
bool cw_messages_read(const char* file, CwMessages* m, std::string* problem) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  std::string line;
  int lines = 0;
  auto bad = [problem](const std::string& what) {
    if (!problem) return;
    if (!problem->empty()) *problem += ", ";
    *problem += what;
  };
  // Blank and comment lines count towards the 64 too; whatever follows is ignored without a
  // report.
  while (std::getline(in, line) && ++lines <= 64) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    // The size test comes first so that the three index reads stay in range. "F3=" passes with
    // empty text and so blanks that message's default.
    const bool shaped = line.size() >= 3 && line[0] == 'F' && line[1] >= '1' &&
                        line[1] < '1' + kMessages && line[2] == '=';
    std::string text = shaped ? line.substr(3) : std::string();
    bool printable = true;
    for (char c : text) printable = printable && c >= 0x20 && c <= 0x7E;
    if (!shaped || !printable || text.size() > static_cast<std::size_t>(kMessageChars)) {
      bad("a damaged line");
      continue;
    }
    (*m)[static_cast<std::size_t>(line[1] - '1')] = text;
  }
  return true;
}

// The heading starts with '#', so cw_messages_read skips it when the file is read back.
std::string cw_messages_text(const CwMessages& m) {
  std::string t = "# CW messages of Ctrl+F1 ... Ctrl+F8 (Options, CW Keyer)\n";
  for (int i = 0; i < kMessages; ++i) {
    char key[8];
    std::snprintf(key, sizeof key, "F%d=", i + 1);
    t += key;
    t += m[static_cast<std::size_t>(i)];
    t += '\n';
  }
  return t;
}

bool cw_messages_write(const char* file, const CwMessages& m) {
  const std::string t = cw_messages_text(m);
  return pc_file_replace(file, t.data(), static_cast<int>(t.size()), 0644) == 0;
}

// Field values are copied without being scanned again, so a '$' inside one is sent as it stands.
std::string cw_expand(std::string_view text, const CwField& field, std::string* unknown) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '$') {
      out += text[i];
      continue;
    }
    if (i + 1 < text.size() && text[i + 1] == '$') {
      out += '$';
      ++i;
      continue;
    }
    std::size_t j = i + 1;
    std::string name;
    while (j < text.size() &&
           ((text[j] >= 'A' && text[j] <= 'Z') || (text[j] >= 'a' && text[j] <= 'z'))) {
      // Clearing bit 0x20 makes an ASCII letter upper case: 'c' (0x63) becomes 'C' (0x43).
      name += static_cast<char>(text[j] & ~0x20);
      ++j;
    }
    std::string value;
    // A lone '$' gives an empty name and an empty `field` can't be called; both count as unknown.
    if (!name.empty() && field && field(name, &value)) {
      while (!value.empty() && (value.back() == ' ' || value.back() == '\0')) value.pop_back();
      while (!value.empty() && value.front() == ' ') value.erase(0, 1);
      out += value;
    } else if (unknown) {
      if (!unknown->empty()) *unknown += ' ';
      *unknown += '$' + name;
    }
    // The loop's ++i then lands on j, the first character after the name: in "$NR/P" that is the
    // '/'.
    i = j - 1;
  }
  return out;
}

}  // namespace radio

// Helpers of the shell tests: directories, program runs and golden screen pictures.
#include "shell_support.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "app/app.h"
#include "log/lifecycle.h"
#include "platform/handover.h"
#include "shell/startup.h"
#include "sweepstakes/contest.h"

namespace {
// Pairs an attribute byte with the letter that shows it in attr_picture. Letters are case
// sensitive: 'Y' is 0x0E, 'y' is 0x1E. An attribute without a row here prints as '?', so two
// unlisted colours look the same in a golden block.
struct AttrLetter {
  char letter;
  int attr;
};
constexpr AttrLetter kAttrLetters[] = {{'.', 0x07}, {'W', 0x0F}, {'Y', 0x0E},
                                       {'R', 0x0C}, {'B', 0x1F}, {'r', 0x1C},
                                       {'H', 0x70}, {'E', 0x4F}, {'y', 0x1E}};

// Maps a screen code to UTF-8 text. row_picture looks here before it tries ASCII; code 0 becomes a
// blank, so rtrim can cut it at the end of a row.
struct Glyph {
  unsigned char code;
  const char* utf8;
};
constexpr Glyph kGlyphs[] = {{0xDA, "┌"}, {0xBF, "┐"}, {0xD9, "┘"}, {0xC0, "└"},
                             {0xB3, "│"}, {0xC4, "─"}, {0xC2, "┬"}, {0xF0, "≡"},
                             {0x10, "►"}, {0xF9, "∙"}, {0x00, " "}};

// Splits a raw string into rows. Blank rows inside the block are kept, while a final newline adds
// no extra row: "\nab\n\ncd\n" gives "ab", "" and "cd".
std::vector<std::string> block_lines(const char* block) {
  std::vector<std::string> lines;
  std::string s = block;
  // Only one newline goes, so a block whose first row is blank must start with two.
  if (!s.empty() && s[0] == '\n') s.erase(0, 1);
  std::size_t start = 0;
  while (start < s.size()) {
    std::size_t end = s.find('\n', start);
    if (end == std::string::npos) end = s.size();
    lines.push_back(s.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

std::string rtrim(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}
}  // namespace

std::string test_legend(int n) {
  return "Legend " + std::to_string(n) + "  F1-Help  Esc-Leave";
}

void write_key_records(const TempDir& dir, const std::string& name,
                       const std::vector<std::string>& records) {
  std::string bytes;
  for (std::string line : records) {
    // Pads short lines and also cuts longer ones: 80 characters plus the blank, CR and LF make the
    // 83-byte record.
    line.resize(80, ' ');
    bytes += line + " \r\n";
  }
  dir.write(name, bytes);
}

void write_key_file(const TempDir& dir, const std::string& name) {
  std::vector<std::string> records;
  for (int n = 0; n < 8; ++n) records.push_back(test_legend(n));
  write_key_records(dir, name, records);
}

void copy_program_data(const TempDir& dir, const std::string& key_file) {
  if (key_file == "pelfd.key")
    dir.copy_data({"section.dat", "pelfd.hlp"});
  else
    dir.copy_data({"section.dat", "prec.dat", "pelss.hlp"});
  write_key_file(dir, key_file);
}

void copy_screens(const TempDir& dir) {
  std::FILE* f = std::fopen(bin_path("data/screens.scr").c_str(), "rb");
  // A failed ASSERT leaves only this helper; the calling test runs on without the file.
  ASSERT_NE(f, nullptr) << "screens.scr is built into data/ of the build";
  std::string bytes;
  char buf[8192];
  for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) bytes.append(buf, n);
  std::fclose(f);
  dir.write("screens.scr", bytes);
}

void prepare_dir(const TempDir& dir, const std::string& call, const std::string& key_file) {
  write_handover(dir, call);
  copy_program_data(dir, key_file);
}

ScenarioResult run_program(const TempDir& dir, const std::vector<std::string>& args,
                           const std::function<void(HeadlessConsole&)>& setup,
                           const Contest* rules) {
  const Contest& chosen = rules ? *rules : sweepstakes::contest;
  auto prepared = [&](HeadlessConsole& con) {
    // Set before setup runs, so that values set there win; in the other order they would be
    // overwritten.
    setenv("SHELL", "/bin/true", 1);
    setenv("PAGER", "/bin/true", 1);
    setup(con);
  };
  ScenarioResult r = run_scenario(dir.path(), prepared, [&] {
    // The strings own the characters argv points to. Pointers are taken once the vector is
    // complete, because growing it could move them. For {"/@"} argc is 2 and argv holds three
    // pointers, the last null.
    std::vector<std::string> storage = {"pellow"};
    storage.insert(storage.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& s : storage) argv.push_back(s.data());
    argv.push_back(nullptr);
    app_main(chosen, static_cast<int>(storage.size()), argv.data());
  });
  expect_clean_run(r);
  return r;
}

void expect_clean_run(const ScenarioResult& r) {
  EXPECT_EQ(r.err.find("Sanitizer"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("runtime error"), std::string::npos) << r.err;
}

ScenarioResult run_with_keys(const TempDir& dir, std::initializer_list<std::string_view> keys,
                             const Contest* rules,
                             const std::function<void(HeadlessConsole&)>& setup,
                             std::string_view start_answer) {
  std::vector<std::string_view> list;
  list.reserve(keys.size() + 1);
  list.push_back(start_answer);
  for (std::string_view k : keys) list.push_back(k);
  return run_program(
      dir, {"/@"},
      [&list, &setup](HeadlessConsole& con) {
        // The default setup is an empty std::function, and calling that would throw.
        if (setup) setup(con);
        for (std::string_view k : list) {
          // Names with a positive key code are pressed as one key; anything else is typed as text.
          if (headless_key_code(k) > 0)
            con.press(k);
          else
            con.type(k);
        }
      },
      rules);
}

// Glyphs take several bytes each, so past the first one a byte index into the result is no longer
// a screen column.
std::string row_picture(const ScenarioResult& r, int row) {
  std::string s;
  for (int c = 0; c < 80; ++c) {
    unsigned char ch = r.char_at(c, row);
    const char* glyph = nullptr;
    for (const Glyph& g : kGlyphs)
      if (g.code == ch) glyph = g.utf8;
    if (glyph)
      s += glyph;
    else if (ch >= 0x20 && ch < 0x7F)
      s += static_cast<char>(ch);
    else
      s += '?';
  }
  return rtrim(s);
}

// Nothing is trimmed: the result has 80 letters, and golden attribute rows must be written out in
// full.
std::string attr_picture(const ScenarioResult& r, int row) {
  std::string s;
  for (int c = 0; c < 80; ++c) {
    char letter = '?';
    for (const AttrLetter& a : kAttrLetters)
      if (a.attr == r.attr_at(c, row)) letter = a.letter;
    s += letter;
  }
  return s;
}

void expect_screen(const ScenarioResult& r, int first_row, const char* text, const char* attrs) {
  const std::vector<std::string> want_text = block_lines(text);
  const std::vector<std::string> want_attrs = block_lines(attrs);
  // Stops here on unequal counts, since the loop below indexes both blocks by the text's row
  // count.
  ASSERT_EQ(want_text.size(), want_attrs.size()) << "text and attribute blocks differ in rows";
  bool same = true;
  for (std::size_t i = 0; i < want_text.size(); ++i) {
    const int row = first_row + static_cast<int>(i);
    // Trailing blanks are ignored in the text on both sides, but attributes must match in every
    // column.
    if (row_picture(r, row) != rtrim(want_text[i]) || attr_picture(r, row) != want_attrs[i])
      same = false;
  }
  if (same) return;
  std::string actual_text, actual_attrs;
  for (std::size_t i = 0; i < want_text.size(); ++i) {
    actual_text += row_picture(r, first_row + static_cast<int>(i)) + "\n";
    actual_attrs += attr_picture(r, first_row + static_cast<int>(i)) + "\n";
  }
  ADD_FAILURE() << "screen rows " << first_row << ".." << first_row + want_text.size() - 1
                << " differ; actual text:\n"
                << actual_text << "actual attributes:\n"
                << actual_attrs << "stderr of the run:\n"
                << r.err;
}

bool pull_down_open_at(const ScenarioResult& r, int col, const std::string& item) {
  if (r.char_at(col, 2) != 0xDA) return false;
  std::string line;
  // Reads only as many cells as item has, so a longer menu line starting with item also matches.
  // An item running past column 79 is read short and gives false.
  for (int c = col + 1; c < 80 && c < col + 1 + static_cast<int>(item.size()); ++c)
    line += static_cast<char>(r.char_at(c, 3));
  return line == item;
}

// Tests the first column inside the border, from row 3 to 23, and returns the topmost match.
int highlighted_row(const ScenarioResult& r, int col) {
  for (int row = 3; row < 24; ++row)
    if (r.attr_at(col + 1, row) == 0x70) return row;
  return -1;
}

void messages_wait_for_a_key(const TempDir& dir) {
  // A character list, because a string literal would end at its first zero byte.
  std::string opt = {0, 7, 0, 5, 0, 15, 18, 'E', 'F'};
  opt.resize(25, '\0');  // operating time and points 0.0
  dir.write("pelss.opt", opt);
}

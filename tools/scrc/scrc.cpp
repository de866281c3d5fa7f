// scrc: the compiler of the reference pages. `scrc LIST OUTPUT` reads the page list LIST (one
// subject a line: its source file, beside the list, and the number of images it fills, in
// image order) and writes OUTPUT: one 4000-byte text-page image per page, 25 rows x 80 cells
// x (CP437 character, attribute), with no header.
//
// A source file is UTF-8 text. "@page TITLE" starts a page; the title is centred on row 0, the
// next lines (at most 23, at most 78 characters each) fill rows 1 to 23 from column 1, and row
// 24 names the page ("Page n of m") and the keys. In a line, "{x}" switches the colour for the
// rest of the line, x one of: n normal, h heading, b bright, c cyan, g green, r red, y yellow,
// k inverse; "{{" is a brace. Lines starting with '#' before the first page are comments. A
// subject with fewer pages than images is completed with pages that say where it ends.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/cp437.h"

namespace {

constexpr int kCols = 80;
constexpr int kRows = 25;
constexpr int kBodyRows = 23;
constexpr int kBodyCols = 78;
constexpr int kImageBytes = kCols * kRows * 2;
constexpr int kImages = 70;

constexpr int kNormal = 0x17;  // light grey on blue
constexpr int kTitle = 0x1E;   // yellow on blue, bright
constexpr int kFooter = 0x70;  // black on light grey

struct Colour {
  char letter;
  int attr;
};
constexpr Colour kColours[] = {{'n', kNormal}, {'h', 0x1E}, {'b', 0x1F}, {'c', 0x1B},
                               {'g', 0x1A},    {'r', 0x1C}, {'y', 0x1E}, {'k', 0x71}};

struct Image {
  unsigned char bytes[kImageBytes];
  void put(int col, int row, unsigned char ch, int attr) {
    bytes[(row * kCols + col) * 2] = ch;
    bytes[(row * kCols + col) * 2 + 1] = static_cast<unsigned char>(attr);
  }
  void fill_row(int row, int attr) {
    for (int c = 0; c < kCols; ++c) put(c, row, ' ', attr);
  }
};

std::string where;  // "file:line" of the line being read, for messages

[[noreturn]] void fail(const std::string& what) {
  std::fprintf(stderr, "scrc: %s: %s\n", where.c_str(), what.c_str());
  std::exit(1);
}

// The CP437 bytes of a UTF-8 text; fails on a character the code page does not have.
std::string to_cp437(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    char32_t cp = c;
    int extra = 0;
    if (c >= 0xF0)
      cp = c & 0x07, extra = 3;
    else if (c >= 0xE0)
      cp = c & 0x0F, extra = 2;
    else if (c >= 0xC0)
      cp = c & 0x1F, extra = 1;
    else if (c >= 0x80)
      fail("the text is not UTF-8");
    if (extra > 0 && i + extra >= text.size()) fail("the text is not UTF-8");
    for (int k = 1; k <= extra; ++k) {
      const unsigned char n = static_cast<unsigned char>(text[i + k]);
      if ((n & 0xC0) != 0x80) fail("the text is not UTF-8");
      cp = (cp << 6) | (n & 0x3F);
    }
    i += 1 + extra;
    if (cp < 0x20 && cp != '\t') fail("a control character");
    const int b = cp == '\t' ? ' ' : cp437_from_codepoint(cp);
    if (b < 0) fail("a character that code page 437 does not have");
    out += static_cast<char>(b);
  }
  return out;
}

void write_text(Image& img, int col, int row, const std::string& cp437, int attr) {
  for (unsigned char ch : cp437) {
    if (col >= kCols) break;
    img.put(col++, row, ch, attr);
  }
}

// One body line with its colour marks, from column 1 of `row`.
void write_line(Image& img, int row, const std::string& line) {
  int attr = kNormal;
  int col = 1;
  std::string run;
  auto flush = [&] {
    const std::string text = to_cp437(run);
    if (col - 1 + static_cast<int>(text.size()) > kBodyCols) fail("a line longer than 78 columns");
    write_text(img, col, row, text, attr);
    col += static_cast<int>(text.size());
    run.clear();
  };
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line[i] != '{') {
      run += line[i];
      continue;
    }
    if (i + 1 < line.size() && line[i + 1] == '{') {
      run += '{';
      ++i;
      continue;
    }
    if (i + 2 >= line.size() || line[i + 2] != '}') fail("a colour mark is {x}");
    flush();
    bool known = false;
    for (const Colour& c : kColours)
      if (c.letter == line[i + 1]) attr = c.attr, known = true;
    if (!known) fail(std::string("unknown colour mark {") + line[i + 1] + "}");
    i += 2;
  }
  flush();
}

struct Page {
  std::string title;
  std::vector<std::string> lines;
  std::string at;    // "file:line" of its @page line
  std::string file;  // ... and the two parts
  int line = 0;
};

std::vector<Page> read_pages(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  where = path;
  if (!in) fail("cannot read the file");
  std::vector<Page> pages;
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    where = path + ":" + std::to_string(number);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.rfind("@page", 0) == 0) {
      std::string title = line.substr(5);
      while (!title.empty() && title.front() == ' ') title.erase(0, 1);
      pages.push_back({title, {}, where, path, number});
      continue;
    }
    if (pages.empty()) {
      if (line.empty() || line[0] == '#') continue;
      fail("text before the first @page");
    }
    pages.back().lines.push_back(line);
  }
  // Blank lines at the end of a page do not count.
  for (Page& p : pages) {
    while (!p.lines.empty() && p.lines.back().empty()) p.lines.pop_back();
    where = p.at;
    if (static_cast<int>(p.lines.size()) > kBodyRows) fail("a page of more than 23 lines");
  }
  return pages;
}

Image render(const Page& page, const std::string& subject, int number, int count) {
  Image img{};
  where = page.at;
  for (int r = 0; r < kRows; ++r) img.fill_row(r, kNormal);
  img.fill_row(0, kTitle);
  const std::string title = to_cp437(page.title.empty() ? subject : page.title);
  if (static_cast<int>(title.size()) > kCols) fail("a title longer than 80 columns");
  write_text(img, (kCols - static_cast<int>(title.size())) / 2, 0, title, kTitle);
  for (std::size_t i = 0; i < page.lines.size(); ++i) {
    where = page.file + ":" + std::to_string(page.line + 1 + static_cast<int>(i));
    write_line(img, static_cast<int>(i) + 1, page.lines[i]);
  }
  img.fill_row(kRows - 1, kFooter);
  char footer[kCols + 1];
  std::snprintf(footer, sizeof footer, " %.36s   Page %d of %d", subject.c_str(), number, count);
  write_text(img, 0, kRows - 1, to_cp437(footer), kFooter);
  const std::string keys = count > 1 ? "PgUp/PgDn: pages   Esc: back " : "Esc: back ";
  write_text(img, kCols - static_cast<int>(keys.size()), kRows - 1, keys, kFooter);
  return img;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fputs("usage: scrc PAGE-LIST OUTPUT\n", stderr);
    return 2;
  }
  const std::string list = argv[1];
  const std::size_t slash = list.rfind('/');
  const std::string dir = slash == std::string::npos ? "." : list.substr(0, slash);
  std::ifstream in(list, std::ios::binary);
  where = list;
  if (!in) fail("cannot read the page list");

  std::vector<Image> images;
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    where = list + ":" + std::to_string(number);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    std::istringstream words(line);
    std::string file;
    int count = 0;
    if (!(words >> file >> count) || count < 1) fail("expected: FILE IMAGES [SUBJECT]");
    std::string subject;
    std::getline(words, subject);
    while (!subject.empty() && subject.front() == ' ') subject.erase(0, 1);
    if (subject.empty()) subject = file;
    const std::string at = where;
    std::vector<Page> pages = read_pages(dir + "/" + file);
    where = at;
    if (pages.empty()) fail(file + " has no page");
    if (static_cast<int>(pages.size()) > count)
      fail(file + " has " + std::to_string(pages.size()) + " pages for " + std::to_string(count) +
           " images");
    for (int p = 0; p < count; ++p) {
      if (p < static_cast<int>(pages.size())) {
        images.push_back(render(pages[static_cast<std::size_t>(p)], subject, p + 1, count));
        continue;
      }
      Page end{pages.back().title, {}, at, list, number};
      end.lines = {"", "",
                   "", "",
                   "", "",
                   "", "                       {b}This is the end of " + subject + ".",
                   "", "            {n}PgUp goes back to its pages; Esc returns to the list."};
      images.push_back(render(end, subject, p + 1, count));
    }
  }
  where = list;
  if (static_cast<int>(images.size()) != kImages)
    fail("the list fills " + std::to_string(images.size()) + " images, not " +
         std::to_string(kImages));

  const std::string out = argv[2];
  const std::string temp = out + ".tmp";
  std::FILE* f = std::fopen(temp.c_str(), "wb");
  where = out;
  if (!f) fail("cannot create the output");
  bool ok = true;
  for (const Image& img : images)
    ok = ok && std::fwrite(img.bytes, 1, kImageBytes, f) == kImageBytes;
  ok = std::fclose(f) == 0 && ok;
  if (!ok || std::rename(temp.c_str(), out.c_str()) != 0) {
    std::remove(temp.c_str());
    fail("cannot write the output");
  }
  return 0;
}

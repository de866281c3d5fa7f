// The reference pages: screens.scr as the build compiles it (70 images of 4000 bytes, each a
// text page with its title, its body and a footer naming the page), the page sources it is
// made from, and the compiler's refusals of a damaged source.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "scenario.h"

namespace {

// 80 columns by 25 rows with two bytes a cell, the character and then its attribute; 70 such
// images make 280000 bytes.
constexpr int kImageBytes = 4000;
constexpr int kImages = 70;

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Row `row` of image `k` as text (the characters only).
std::string image_row(const std::string& scr, int k, int row) {
  // The cell index is doubled to step over the attributes: row 24 of image 1 starts at 4000 + 24 *
  // 80 * 2 = 7840. k and row are not checked, so the callers assert the file size first.
  std::string text;
  for (int col = 0; col < 80; ++col)
    text += scr[static_cast<std::size_t>(k * kImageBytes + (row * 80 + col) * 2)];
  return text;
}

// The + 1 picks the attribute byte of the cell; the cast keeps values from 0x80 up from turning
// negative.
int image_attr(const std::string& scr, int k, int col, int row) {
  return static_cast<unsigned char>(
      scr[static_cast<std::size_t>(k * kImageBytes + (row * 80 + col) * 2 + 1)]);
}

// Searches row by row, so text that runs on from one row to the next is not found.
bool image_has(const std::string& scr, int k, const std::string& text) {
  for (int row = 0; row < 25; ++row)
    if (image_row(scr, k, row).find(text) != std::string::npos) return true;
  return false;
}

TEST(ScreensFile, HoldsSeventyImagesEachNamingItsPage) {
  const std::string scr = read_file(bin_path("data/screens.scr"));
  ASSERT_EQ(scr.size(), static_cast<std::size_t>(kImages * kImageBytes));
  struct Subject {
    int first, pages;
    const char* name;
  };
  const Subject subjects[] = {{0, 18, "Band Layout"}, {18, 7, "Prefixes"},    {25, 1, "Continents"},
                              {26, 2, "Time Zones"},  {28, 1, "Distance"},    {29, 3, "Q-Signals"},
                              {32, 1, "Third-Party"}, {33, 4, "QSL Bureaus"}, {37, 1, "Contests"},
                              {38, 1, "RST"},         {39, 1, "SWR"},         {40, 2, "Packet"},
                              {42, 13, "Nets"},       {55, 6, "Transistors"}, {61, 3, "Tubes"},
                              {64, 1, "Coax"},        {65, 2, "Wire"},        {67, 1, "Resistor"},
                              {68, 1, "Conversions"}, {69, 1, "About"}};
  // The image number the next subject must start at. Prefixes start at 18 because Band Layout
  // fills images 0 to 17, so a gap or an overlap in the table shows up at once.
  int next = 0;
  for (const Subject& s : subjects) {
    EXPECT_EQ(s.first, next) << s.name;
    for (int p = 1; p <= s.pages; ++p) {
      const int k = s.first + p - 1;
      const std::string footer = image_row(scr, k, 24);
      EXPECT_NE(footer.find(s.name), std::string::npos) << "image " << k << ": " << footer;
      EXPECT_NE(footer.find("Page " + std::to_string(p) + " of " + std::to_string(s.pages)),
                std::string::npos)
          << "image " << k << ": " << footer;
      EXPECT_EQ(image_attr(scr, k, 0, 24), 0x70);
      EXPECT_EQ(image_attr(scr, k, 0, 0), 0x1E) << "the title row";
      EXPECT_NE(image_row(scr, k, 0).find_first_not_of(' '), std::string::npos) << "a title";
    }
    next = s.first + s.pages;
  }
  EXPECT_EQ(next, kImages);
}

TEST(ScreensFile, SamplePagesHoldWhatTheirSubjectPromises) {
  const std::string scr = read_file(bin_path("data/screens.scr"));
  ASSERT_EQ(scr.size(), static_cast<std::size_t>(kImages * kImageBytes));
  struct Sample {
    int image;
    const char* text;
  };
  const Sample samples[] = {
      {1, "1.800"},    {5, "14.074"}, {11, "146.520"},     {17, "VE"},    {18, "Monaco"},
      {25, "Oceania"}, {29, "QRZ"},   {38, "Readability"}, {39, "1.5:1"}, {64, "RG-213"},
      {67, "violet"},  {68, "468"},   {69, "Pellow-SS"},
  };
  for (const Sample& s : samples)
    EXPECT_TRUE(image_has(scr, s.image, s.text)) << "image " << s.image << " lacks " << s.text;
}

// Runs the compiler on one subject file of `pages` images, padded to 70 by a second subject.
int compile(const TempDir& dir, const std::string& source, int pages, std::string* out) {
  // The second subject tops the list up to 70: with pages 3 it gets 67. A refusal thus comes from
  // the source under test and not from the total.
  dir.write("one.txt", source);
  dir.write("rest.txt", "@page Rest\nthe rest\n");
  dir.write("pages.lst", "# test\none.txt " + std::to_string(pages) + " One\nrest.txt " +
                             std::to_string(kImages - pages) + " Rest\n");
  // 2>&1 puts error messages into out, where the tests look for them.
  return run_command("'" + bin_path("scrc") + "' '" + dir.file("pages.lst") + "' '" +
                         dir.file("screens.scr") + "' 2>&1",
                     out);
}

TEST(ScreensCompiler, WritesMarkupAsCellsAndCompletesShortSubjects) {
  TempDir dir;
  std::string out;
  ASSERT_EQ(compile(dir, "@page Heading\n{h}Yellow{n} and ┌─┐ {{x}\n", 3, &out), 0) << out;
  const std::string scr = dir.read("screens.scr");
  ASSERT_EQ(scr.size(), static_cast<std::size_t>(kImages * kImageBytes));
  // Seven letters centred in 80 columns start at (80 - 7) / 2 = 36.
  EXPECT_EQ(image_row(scr, 0, 0).substr(36, 7), "Heading");
  // The body starts at column 1, the colour marks take up no cells, "{{" gives one brace and each
  // box character becomes a single byte.
  EXPECT_EQ(image_row(scr, 0, 1).substr(0, 24), " Yellow and \xDA\xC4\xBF {x}     ");
  EXPECT_EQ(image_attr(scr, 0, 1, 1), 0x1E);
  // Column 7 is the blank after "Yellow", the first cell behind {n}.
  EXPECT_EQ(image_attr(scr, 0, 7, 1), 0x17);
  // The source has one page for three images, so the compiler itself makes images 1 and 2.
  EXPECT_NE(image_row(scr, 2, 24).find("Page 3 of 3"), std::string::npos);
  EXPECT_TRUE(image_has(scr, 2, "end of One")) << "the pages it lacks say where it ends";
}

TEST(ScreensCompiler, RefusesDamagedSources) {
  struct Case {
    std::string source;
    int pages;
    const char* message;
  };
  const Case cases[] = {
      {"@page A\n" + std::string(79, 'x') + "\n", 1, "one.txt:2"},
      {"@page A\n{q}bad\n", 1, "unknown colour mark"},
      {"@page A\n\xff\n", 1, "not UTF-8"},
      {"@page A\n€uro\n", 1, "code page 437"},
      {"@page A\n@page B\n", 1, "2 pages for 1"},
      {"text first\n", 1, "before the first @page"},
  };
  for (const Case& c : cases) {
    // A new directory for each case, so that a screens.scr from another case cannot spoil the
    // check that nothing was written.
    TempDir dir;
    std::string out;
    EXPECT_EQ(compile(dir, c.source, c.pages, &out), 1) << c.message;
    EXPECT_NE(out.find(c.message), std::string::npos) << out;
    EXPECT_FALSE(dir.exists("screens.scr")) << "nothing written";
  }
  std::string tall = "@page A\n";
  // 24 lines are one too many: title and footer take two of the 25 rows and leave 23.
  for (int i = 0; i < 24; ++i) tall += "line\n";
  TempDir dir;
  std::string out;
  EXPECT_NE(compile(dir, tall, 1, &out), 0);
  EXPECT_NE(out.find("more than 23 lines"), std::string::npos) << out;
  TempDir few;
  // Calls the compiler without compile(), which would fill the list up to 70; this list stops at
  // 69.
  few.write("one.txt", "@page A\nx\n");
  few.write("pages.lst", "one.txt 69 One\n");
  EXPECT_NE(run_command("'" + bin_path("scrc") + "' '" + few.file("pages.lst") + "' '" +
                            few.file("screens.scr") + "' 2>&1",
                        &out),
            0);
  EXPECT_NE(out.find("not 70"), std::string::npos) << out;
}

}  // namespace

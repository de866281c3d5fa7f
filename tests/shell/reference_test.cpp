// The reference screens as an operator pages through them: the four subject lists and the
// About page over a screens.scr whose every image names its own number, the beeps at either
// end of a subject and for other keys, the list bar after Band Layout, and screens.scr missing
// or damaged.
#include "shell/reference.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "shell_support.h"

namespace {

constexpr int kLow = 150;
constexpr int kHigh = 700;

// 70 images; image k shows its number as two digits in the top-left corner.
std::string numbered_images(int count = kScreenImages) {
  std::string bytes;
  for (int k = 0; k < count; ++k) {
    std::string image(kScreenImageBytes, '\0');
    for (int i = 0; i < kScreenImageBytes; i += 2) image[i] = '.', image[i + 1] = 0x17;
    image[0] = static_cast<char>('0' + k / 10);
    image[2] = static_cast<char>('0' + k % 10);
    bytes += image;
  }
  return bytes;
}

// The image shown, or -1 when the top-left corner holds no image number.
int image_shown(const ScenarioResult& r) {
  const int tens = r.char_at(0, 0) - '0', units = r.char_at(1, 0) - '0';
  if (tens < 0 || tens > 9 || units < 0 || units > 9 || r.char_at(2, 0) != '.') return -1;
  return tens * 10 + units;
}

ScenarioResult run_reference(std::initializer_list<std::string_view> keys,
                             const std::string& screens = numbered_images()) {
  TempDir dir;
  prepare_dir(dir);
  if (!screens.empty()) dir.write("screens.scr", screens);
  std::string opt = {0, 7, 0, 5, 0, 15, 18, 'E', 'F'};  // messages wait for a key
  opt.resize(25, '\0');
  dir.write("pelss.opt", opt);
  ScenarioResult r = run_with_keys(dir, keys);
  EXPECT_TRUE(r.script_ended) << r.err;
  return r;
}

TEST(ReferencePages, EachSubjectShowsItsImagesAndBeepsAtItsEnds) {
  struct Case {
    std::initializer_list<std::string_view> keys;
    int image;
    int high, low;  // beeps
  };
  const Case cases[] = {
      // Band Layout: line 3 is page 3 of the 18 band images; the set pages as one subject.
      {{"Esc", "F", "B", "Down", "Down", "Enter"}, 2, 0, 0},
      {{"Esc", "F", "B", "Down", "Down", "Enter", "PgUp", "PgUp"}, 0, 0, 0},
      {{"Esc", "F", "B", "Down", "Down", "Enter", "PgUp", "PgUp", "PgUp"}, 0, 1, 0},
      {{"Esc", "F", "B", "Up", "Enter", "PgDn"}, 17, 0, 1},
      // From image 0 seventeen PgDn walk through every band image without a beep.
      {{"Esc",  "F",    "B",    "Down", "Down", "Enter", "PgUp", "PgUp", "PgDn",
        "PgDn", "PgDn", "PgDn", "PgDn", "PgDn", "PgDn",  "PgDn", "PgDn", "PgDn",
        "PgDn", "PgDn", "PgDn", "PgDn", "PgDn", "PgDn",  "PgDn"},
       17,
       0,
       0},
      // Dist/Prefix: Prefix has 7 pages from image 18, Time 2 from 26.
      {{"Esc", "F", "D", "Enter", "PgDn", "PgDn", "PgDn", "PgDn", "PgDn", "PgDn"}, 24, 0, 0},
      {{"Esc", "F", "D", "Enter", "PgDn", "PgDn", "PgDn", "PgDn", "PgDn", "PgDn", "PgDn"},
       24,
       0,
       1},
      {{"Esc", "F", "D", "Down", "Down", "Enter", "PgDn"}, 27, 0, 0},
      // Reference: RST has one page: PgUp the high beep, PgDn and other keys the low one.
      {{"Esc", "F", "R", "Down", "Down", "Down", "Down", "Enter", "PgUp", "PgDn", "x", "F2"},
       38,
       1,
       3},
      {{"Esc", "F", "R", "Up", "Enter", "PgDn"}, 43, 0, 0},  // Nets, 13 pages from 42
      // Component: Conversion is the last line, image 68.
      {{"Esc", "F", "C", "Up", "Enter"}, 68, 0, 0},
      {{"Esc", "F", "C", "Enter", "PgDn", "PgDn", "PgDn", "PgDn", "PgDn"}, 60, 0, 0},
      // About: image 69 alone.
      {{"Esc", "F", "A", "PgDn"}, 69, 0, 1},
  };
  for (const Case& c : cases) {
    ScenarioResult r = run_reference(c.keys);
    EXPECT_EQ(image_shown(r), c.image) << r.screen_text();
    EXPECT_EQ(beeps_of(r, kHigh), c.high) << "image " << c.image;
    EXPECT_EQ(beeps_of(r, kLow), c.low) << "image " << c.image;
  }
}

TEST(ReferencePages, EscGivesTheListBackWithTheBarOnTheLastPage) {
  // From page 3 down four pages to page 7: the bar comes back on line 7, "  17 Meters".
  ScenarioResult paged = run_reference(
      {"Esc", "F", "B", "Down", "Down", "Enter", "PgDn", "PgDn", "PgDn", "PgDn", "Esc"});
  EXPECT_EQ(image_shown(paged), -1);
  EXPECT_EQ(paged.row_text(10).substr(35, 11), "  17 Meters");
  EXPECT_EQ(paged.attr_at(40, 10), 0x70) << paged.screen_text();
  // The list as it was before the page: the screen comes back cell for cell.
  ScenarioResult before =
      run_reference({"Esc", "F", "B", "Down", "Down", "Down", "Down", "Down", "Down"});
  EXPECT_TRUE(paged.screen.substr(0, 24 * 160) == before.screen.substr(0, 24 * 160))
      << paged.screen_text() << "\n\n"
      << before.screen_text();
  // Other lists keep the bar on the line chosen.
  ScenarioResult rst =
      run_reference({"Esc", "F", "R", "Down", "Down", "Down", "Down", "Enter", "Esc"});
  EXPECT_EQ(rst.row_text(8).substr(35, 5), "  RST");
  EXPECT_EQ(rst.attr_at(40, 8), 0x70);
  // Esc in a list closes it: back to the pull-down on its item.
  ScenarioResult closed = run_reference({"Esc", "F", "R", "Esc"});
  EXPECT_TRUE(pull_down_open_at(closed, 39, " Band Layout ")) << closed.screen_text();
  EXPECT_EQ(highlighted_row(closed, 39), 5);
}

TEST(ReferencePages, TheListWindowAndItsTitle) {
  ScenarioResult r = run_reference({"Esc", "F", "C"});
  EXPECT_EQ(r.char_at(34, 3), 0xDA) << r.screen_text();
  const char* lines[] = {"  Transistor", "  Xmit Tubes", "  Coax",
                         "  Wire",       "  Resistor",   "  Conversion"};
  for (int i = 0; i < 6; ++i)
    EXPECT_EQ(r.row_text(4 + i).substr(35, std::string(lines[i]).size()), lines[i]);
  EXPECT_EQ(r.char_at(34, 10), 0xC0) << "a window of 8 rows";
  const std::size_t title = r.row_text(3).find("Component");
  ASSERT_NE(title, std::string::npos);
  EXPECT_EQ(r.attr_at(static_cast<int>(title), 3), 0x1E);
  EXPECT_EQ(r.attr_at(40, 4), 0x70) << "the bar on the first line";
  EXPECT_EQ(r.attr_at(40, 5), 0x1F);
}

TEST(ReferencePages, MissingOrDamagedFileGivesAMessageAndTheListStays) {
  struct Case {
    std::string screens;
    const char* message;
  };
  const Case cases[] = {
      {"", "ERROR: SCREENS.SCR."},
      {numbered_images(69), "SCREENS.SCR is damaged."},                       // too short
      {numbered_images() + std::string(10, 'x'), "SCREENS.SCR is damaged."},  // not whole
  };
  for (const Case& c : cases) {
    ScenarioResult r = run_reference({"Esc", "F", "R", "Enter"}, c.screens);
    EXPECT_NE(r.screen_text().find(c.message), std::string::npos) << r.screen_text();
    EXPECT_EQ(image_shown(r), -1);
    // After the message the list is still there and usable.
    ScenarioResult again = run_reference({"Esc", "F", "R", "Enter", "x", "Down"}, c.screens);
    EXPECT_EQ(again.attr_at(40, 5), 0x70) << again.screen_text();
    EXPECT_EQ(again.row_text(5).substr(35, 11), "  3rd Party");
  }
  ScenarioResult about = run_reference({"Esc", "F", "A"}, "");
  EXPECT_NE(about.screen_text().find("ERROR: SCREENS.SCR."), std::string::npos);
}

TEST(ReferencePages, AFifoInPlaceOfTheFileIsRefusedWithoutWaiting) {
  TempDir dir;
  prepare_dir(dir);
  std::string opt = {0, 7, 0, 5, 0, 15, 18, 'E', 'F'};
  opt.resize(25, '\0');
  dir.write("pelss.opt", opt);
  ASSERT_EQ(mkfifo(dir.file("screens.scr").c_str(), 0644), 0);
  ScenarioResult r = run_with_keys(dir, {"Esc", "F", "A"});
  ASSERT_TRUE(r.script_ended) << r.err;
  EXPECT_NE(r.screen_text().find("SCREENS.SCR is damaged."), std::string::npos) << r.screen_text();
}

TEST(ReferencePages, TheShippedPagesAreShown) {
  TempDir dir;
  prepare_dir(dir);
  copy_screens(dir);
  ScenarioResult r = run_with_keys(dir, {"Esc", "F", "A"});
  ASSERT_TRUE(r.script_ended) << r.err;
  EXPECT_NE(r.row_text(0).find("About"), std::string::npos) << r.screen_text();
  EXPECT_NE(r.screen_text().find("Pellow-SS"), std::string::npos);
}

}  // namespace

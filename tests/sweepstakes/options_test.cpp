// The options file pelss.opt: its 25-byte layout, the first start without it, values read
// back, files of the wrong length or with values out of range; the derived attributes and
// the clock shift to UTC.
#include "shell/options.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <string>

#include "log/lifecycle.h"
#include "platform/headless.h"
#include "scenario.h"
#include "shell/message.h"
#include "ss_support.h"
#include "sweepstakes/score.h"
#include "sweepstakes/ss_log.h"

namespace {

// Runs each case in a fresh directory with the Sweepstakes layout and initial settings.
class OptionsFile : public ::testing::Test {
 protected:
  // The tests call options_file with nothing but a mode and then find pelss.opt in this directory,
  // so each test must run from inside its own one. The old directory is saved before the change
  // because TearDown needs it to get back.
  void SetUp() override {
    ASSERT_NE(getcwd(old_dir_, sizeof old_dir_), nullptr);
    ASSERT_EQ(chdir(dir_.path().c_str()), 0);
    options_layout = &sweepstakes_options;
    options_defaults();
    op_seconds = 0.0;
    points_total = 0.0;
  }
  // Runs before the member dir_ is destroyed, so the process has already left the temporary
  // directory by then.
  void TearDown() override {
    reset_program_state();
    ASSERT_EQ(chdir(old_dir_), 0);
  }

  std::string stored() { return dir_.read("pelss.opt"); }
  void store(const std::string& bytes) { dir_.write("pelss.opt", bytes); }

  // Takes ints so that a value such as 244 can be listed directly and becomes the byte with that
  // bit pattern. Zero bytes are kept, since they are appended one by one.
  static std::string bytes(std::initializer_list<int> values) {
    std::string s;
    for (int v : values) s += static_cast<char>(v);
    return s;
  }
  // Encodes with options_put_double itself, so comparing against the result checks where a total
  // stands in the file rather than proving the encoding separately.
  static std::string le_double(double v) {
    std::uint8_t b[8];
    options_put_double(b, v);
    return std::string(reinterpret_cast<char*>(b), 8);
  }

  TempDir dir_;
  char old_dir_[4096];
};

// A read with no file present succeeds and also writes one: nine setting bytes, then 16 zero
// bytes, which are two totals of 0.0.
TEST_F(OptionsFile, FirstStartCreatesTheFileWithTheInitialValues) {
  ASSERT_EQ(options_file(0), 0);
  EXPECT_EQ(stored(), bytes({0, 7, 0, 3, 0, 15, 18, 'E', 'F'}) + std::string(16, '\0'));
  EXPECT_EQ(message_time, 3);
  EXPECT_EQ(scheme_foreground, 7);
}

// The values set here differ from the initial ones, so a field that was not stored or not read
// back would show up after the reset in the middle.
TEST_F(OptionsFile, SettingsAndTotalsRoundTrip) {
  scheme_background = 7;
  scheme_foreground = 1;
  scheme_extra = 8;
  message_time = 5;
  utc_offset = -5;
  printer_codes[0][0] = 1;
  printer_codes[3][0] = 'Z';
  op_seconds = 5400.5;
  points_total = 840.0;
  ASSERT_EQ(options_file(1), 0);
  const std::string file = stored();
  ASSERT_EQ(file.size(), 25u);
  // The cast is needed because plain char may be signed, and would then compare as -5. The stored
  // byte is 256 - 5 = 251.
  EXPECT_EQ(static_cast<unsigned char>(file[4]), 251) << "-5 is stored as 251";
  // Nine setting bytes come first, so the operating seconds take bytes 9 to 16 and the points
  // total bytes 17 to 24, which makes 25 in all.
  EXPECT_EQ(file.substr(9, 8), le_double(5400.5));
  EXPECT_EQ(file.substr(17, 8), le_double(840.0));

  // Wipes the settings and totals in memory, so that what is checked below can only have come from
  // the file.
  options_defaults();
  op_seconds = points_total = 0.0;
  ASSERT_EQ(options_file(0), 0);
  EXPECT_EQ(scheme_background, 7);
  EXPECT_EQ(scheme_foreground, 1);
  EXPECT_EQ(scheme_extra, 8);
  EXPECT_EQ(message_time, 5);
  EXPECT_EQ(utc_offset, -5);
  EXPECT_EQ(printer_codes[0][0], 1);
  EXPECT_EQ(printer_codes[3][0], 'Z');
  EXPECT_EQ(printer_codes[1][0], 18);
  EXPECT_DOUBLE_EQ(op_seconds, 5400.5);
  EXPECT_DOUBLE_EQ(points_total, 840.0);
}

// One bad byte must cost only its own field: the neighbours and both totals keep what the file
// says.
TEST_F(OptionsFile, EachFieldOutOfRangeTakesItsInitialValue) {
  struct Case {
    const char* what;
    std::string head;  // bytes 0..8
    int background, foreground, extra, time, offset;
  };
  // The offset is a signed byte: 244 reads as -12 and is accepted, 243 reads as -13 and falls back
  // to 0. A bad message time becomes 3 and a bad foreground 7.
  const Case cases[] = {
      {"background 8", bytes({8, 1, 0, 2, 3, 15, 18, 'E', 'F'}), 0, 1, 0, 2, 3},
      {"foreground 9", bytes({7, 9, 8, 2, 3, 15, 18, 'E', 'F'}), 7, 7, 8, 2, 3},
      {"extra 7", bytes({1, 7, 7, 4, 0, 15, 18, 'E', 'F'}), 1, 7, 0, 4, 0},
      {"message time 0", bytes({3, 0, 0, 0, 12, 15, 18, 'E', 'F'}), 3, 0, 0, 3, 12},
      {"message time 9", bytes({3, 0, 0, 9, 244, 15, 18, 'E', 'F'}), 3, 0, 0, 3, -12},
      {"offset 13", bytes({0, 7, 0, 1, 13, 15, 18, 'E', 'F'}), 0, 7, 0, 1, 0},
      {"offset -13", bytes({0, 7, 0, 1, 243, 15, 18, 'E', 'F'}), 0, 7, 0, 1, 0},
  };
  for (const Case& c : cases) {
    store(c.head + le_double(60.0) + le_double(4.0));
    options_defaults();
    ASSERT_EQ(options_file(0), 0);
    SCOPED_TRACE(c.what);
    EXPECT_EQ(scheme_background, c.background);
    EXPECT_EQ(scheme_foreground, c.foreground);
    EXPECT_EQ(scheme_extra, c.extra);
    EXPECT_EQ(message_time, c.time);
    EXPECT_EQ(utc_offset, c.offset);
    EXPECT_DOUBLE_EQ(op_seconds, 60.0);
    EXPECT_DOUBLE_EQ(points_total, 4.0);
  }
}

// A negative number, a NaN and an infinity each become zero while the read still succeeds.
TEST_F(OptionsFile, TotalsThatAreNoCountsTakeZero) {
  const std::string head = bytes({0, 7, 0, 3, 0, 15, 18, 'E', 'F'});
  const double bad[] = {-1.0, std::nan(""), INFINITY};
  for (double v : bad) {
    store(head + le_double(v) + le_double(v));
    // 99 is neither the stored value nor the expected one, so a zero afterwards shows that the
    // read really assigned it.
    op_seconds = points_total = 99.0;
    ASSERT_EQ(options_file(0), 0);
    EXPECT_EQ(op_seconds, 0.0) << v;
    EXPECT_EQ(points_total, 0.0) << v;
  }
}

// Four bytes end just before the UTC offset. The offset and printer codes then hold their initial
// values and both totals become zero instead of keeping the 99 set here; the next write brings the
// file to full length.
TEST_F(OptionsFile, AShortFileKeepsWhatItHoldsAndIsWrittenWholeLater) {
  store(bytes({7, 0, 0, 2}));  // colours and message time only
  op_seconds = points_total = 99.0;
  ASSERT_EQ(options_file(0), 0);
  EXPECT_EQ(scheme_background, 7);
  EXPECT_EQ(message_time, 2);
  EXPECT_EQ(utc_offset, 0);
  EXPECT_EQ(printer_codes[2][0], 'E');
  EXPECT_EQ(op_seconds, 0.0);
  EXPECT_EQ(points_total, 0.0);
  ASSERT_EQ(options_file(1), 0);
  EXPECT_EQ(stored().size(), 25u);
}

// The file is 9 + 16 + 40 = 65 bytes long. Writing must truncate it, as overwriting only the start
// would leave the 40 extra bytes behind.
TEST_F(OptionsFile, ALongFileIsReadFromItsStartAndCutTo25BytesWhenWritten) {
  store(bytes({1, 7, 8, 4, 2, 15, 18, 'E', 'F'}) + le_double(30.0) + le_double(2.0) +
        std::string(40, 'x'));
  ASSERT_EQ(options_file(0), 0);
  EXPECT_EQ(scheme_background, 1);
  EXPECT_DOUBLE_EQ(points_total, 2.0);
  ASSERT_EQ(options_file(1), 0);
  EXPECT_EQ(stored().size(), 25u);
}

// The window attribute is the background in the high four bits with foreground and extra combined
// below: 1, 7 and 8 give 0x1F. The other three are picked by background.
TEST(DerivedAttributes, FollowTheSchemeBackground) {
  struct Case {
    int background, foreground, extra;
    int window, bright, dim, title;
  };
  const Case cases[] = {
      {7, 0, 0, 0x70, 0x7F, 0x71, 0x7E}, {0, 7, 0, 0x07, 0x0F, 0x03, 0x0E},
      {0, 7, 8, 0x0F, 0x0F, 0x03, 0x0E}, {0, 3, 8, 0x0B, 0x0F, 0x03, 0x0E},
      {3, 0, 0, 0x30, 0x3E, 0x3F, 0x3E}, {1, 7, 8, 0x1F, 0x1E, 0x1B, 0x1E},
      {6, 7, 0, 0x67, 0x6E, 0x63, 0x6E},
  };
  for (const Case& c : cases) {
    scheme_background = c.background;
    scheme_foreground = c.foreground;
    scheme_extra = c.extra;
    derive_attributes();
    EXPECT_EQ(attr_window, c.window) << c.background << "/" << c.foreground;
    EXPECT_EQ(attr_bright, c.bright);
    EXPECT_EQ(attr_dim, c.dim);
    EXPECT_EQ(attr_active_title, c.title);
  }
  // Another background keeps the three attributes from before.
  scheme_background = 2;
  scheme_foreground = 7;
  derive_attributes();
  // The extra value is still 0 from the last row of the table, so background 2 and foreground 7
  // give 0x27.
  EXPECT_EQ(attr_window, 0x27);
  // 0x6E was left by the last row, background 6. A new row added at the end of the table changes
  // what is expected here.
  EXPECT_EQ(attr_bright, 0x6E);
  // These are globals and this test has no fixture, so it puts the initial scheme back for
  // whatever runs next.
  options_defaults();
  derive_attributes();
}

// The shifts add up, so each expectation is measured from the same starting reading. Forward with
// offset 3 gives 10802 seconds, and going back leaves only the 2.
TEST(ClockShift, ForwardAddsTheOffsetAndTwoSecondsBackTakesTheOffset) {
  HeadlessConsole con;
  pc_install_console(&con);
  con.set_host_time(1000000);
  utc_offset = 3;
  const std::time_t before = pc_time();
  shift_clock(1);
  EXPECT_EQ(pc_time() - before, 3 * 3600 + 2);
  shift_clock(0);
  EXPECT_EQ(pc_time() - before, 2);
  // The offset may change here only because the previous shift has been taken back; shifting back
  // with another offset would not cancel it.
  utc_offset = -5;
  shift_clock(1);
  EXPECT_EQ(pc_time() - before, 2 - 5 * 3600 + 2);
  // The clock now stands 2 - 18000 + 2 = -17996 seconds from the start, and this adds exactly
  // 17996.
  pc_shift_time(5 * 3600 - 4);  // the clock as it was
  EXPECT_EQ(pc_time(), before);
  // The console is a local object, so it must be uninstalled before it goes out of scope, or the
  // platform layer would be left with a dangling pointer.
  pc_install_console(nullptr);
  utc_offset = 0;
}

}  // namespace

// tools/prn2txt: a printer stream played back as plain text (control sequences dropped, line
// feeds that keep the column, carriage returns that print over the line, form feeds as page
// breaks, 0xC4 as '-').
#include <gtest/gtest.h>

#include <string>

#include "scenario.h"

namespace {

// Plays byte streams through the prn2txt program by way of a file in a temporary directory. The
// helper returns exit status and printed text of the same run together, and the tests compare
// both.
struct Converted {
  int status;
  std::string text;
};

Converted prn2txt(const TempDir& dir, const std::string& stream) {
  dir.write("in.prn", stream);
  Converted c;
  c.status = run_command(bin_path("prn2txt") + " '" + dir.file("in.prn") + "'", &c.text);
  return c;
}

TEST(Prn2txt, PlaysTheStreamBackAsAPrinterWould) {
  struct Case {
    const char* what;
    std::string stream;
    std::string text;
  };
  // Literals are split after some hex escapes because \x takes every hex digit that follows, so
  // "\x0f" and "AB" must stay apart. In the overprint case the tab leads to column 8 and the
  // underscore lands in column 0, hence seven blanks between.
  const Case cases[] = {
      {"codes dropped",
       "\r\x1b\x0f"
       "AB\x1b\x12\n",
       "AB\n"},
      {"tabs, line characters, overprint", "\r\t\xC4\xC4 x\r_\n", "_       -- x\n"},
      {"a line feed keeps the column",
       "\r\t\t\t\t   \n\x1b"
       "EPage 1\x1b"
       "F",
       "\n" + std::string(35, ' ') + "Page 1\n"},
      {"a form feed is a page break", "one\f\rtwo", "one\n\f\ntwo\n"},
      {"condensed codes alone and code page 437", "\r* \x0fsee\x12 \xF9\x81\n",
       "* see \u2219\u00fc\n"},
      {"ESC at the very end", "end\x1b", "end\n"},
      {"an empty stream", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const Converted out = prn2txt(dir, c.stream);
    EXPECT_EQ(out.status, 0);
    EXPECT_EQ(out.text, c.text);
  }
}

TEST(Prn2txt, AnyBytesGiveTextAndAMissingFileAnError) {
  TempDir dir;
  std::string noise;
  // The i / 7 term shifts the pattern so that it does not repeat every 256 bytes; i = 7 gives 917
  // + 1 = 918, cut to 0x96.
  for (int i = 0; i < 70000; ++i) noise += static_cast<char>((i * 131 + i / 7) & 0xFF);
  const Converted out = prn2txt(dir, noise);
  EXPECT_EQ(out.status, 0);
  EXPECT_EQ(out.text.find('\x1b'), std::string::npos);
  EXPECT_EQ(out.text.find('\r'), std::string::npos);
  std::string err;
  // 2>&1 brings the error text into the captured output, where the file name is looked for.
  EXPECT_EQ(run_command(bin_path("prn2txt") + " '" + dir.file("missing.prn") + "' 2>&1", &err), 1);
  EXPECT_NE(err.find("missing.prn"), std::string::npos) << err;
  EXPECT_EQ(run_command(bin_path("prn2txt") + " a b 2>/dev/null"), 2);
}

}  // namespace

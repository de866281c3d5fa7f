// The operator's manual as the viewer shows it: plain ASCII text that fits the screen, and
// naming what an operator looks up in it: every menu item, every key of QSO entry and every
// file the two programs keep.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "scenario.h"

namespace {

std::string manual() {
  std::ifstream in(data_path("manual.doc"), std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

TEST(ManualFile, IsPlainTextThatFitsTheScreen) {
  const std::string text = manual();
  ASSERT_GT(text.size(), 10000u);
  int line = 1;
  std::size_t width = 0;
  for (char c : text) {
    const unsigned char u = static_cast<unsigned char>(c);
    ASSERT_TRUE(u == '\n' || (u >= 32 && u < 127)) << "line " << line << ": byte " << int(u);
    if (c == '\n') {
      EXPECT_LE(width, 79u) << "line " << line;
      width = 0;
      ++line;
    } else {
      ++width;
    }
  }
  EXPECT_EQ(text.back(), '\n');
}

TEST(ManualFile, NamesEveryMenuItemKeyAndFile) {
  const std::string text = manual();
  const char* const names[] = {
      // Menu items, as the pull-downs show them.
      "QSO Entry", "Notepad", "Exit/Quit", "DOS Shell", "Begin QSO", "Ending QSO", "Manual",
      "Choose QSOs", "View Results", "All QSOs", "Band Layout", "Dist/Prefix", "Reference",
      "Component", "About", "New Contest", "Export QSOs", "Statistics", "Make Call History",
      "Mine Entry", "Adjust Time", "Color Setting", "UTC +/-", "Verify Off",
      // Keys of QSO entry.
      "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "PgUp", "PgDn", "Alt+F4",
      "Alt+X", "Esc",
      // Files of both programs.
      "sweep.dat", "field.dat", "rigss.dat", "rigfd.dat", "pelss.opt", "pelfd.opt", "note.ss",
      "note.fd", "printss.dat", "printfd.dat", "sweep.old", "optss.old", "field.old", "optfd.old",
      "pelss.hlp", "pelfd.hlp", "pelss.key", "pelfd.key", "section.dat", "prec.dat", "screens.scr",
      "manual.doc", "temp.$$$", "sweep.log", "sweep.adi", "MASTER.SCP", "callhist.csv"};
  for (const char* name : names) EXPECT_NE(text.find(name), std::string::npos) << name;
}

}  // namespace

// The main screen of Pellow-SS in the default colours with three contacts logged (two seconds
// a key: the last ten, three, came at 138 an hour), text and
// attributes compared with a golden picture; and section.dat's odd lines as the grid shows them.
#include <gtest/gtest.h>

#include <string>

#include "ss_support.h"

namespace {

// A row as readable text: the box-drawing and marker characters of the screen as ASCII
// stand-ins, other bytes as they are; trailing blanks cut.
std::string picture(const ScenarioResult& r, int row) {
  // Trailing blanks are cut so the expected rows can end at their last visible character. A field
  // drawn too wide with blanks therefore does not show here, only in the attributes.
  std::string s;
  for (int col = 0; col < 80; ++col) {
    const unsigned char c = r.char_at(col, row);
    switch (c) {
      // A zero cell looks blank on the screen, so it compares equal to a space.
      case 0x00:
        s += ' ';
        break;
      case 0x10:
        s += '>';
        break;
      case 0xDA:
      case 0xBF:
      case 0xC0:
      case 0xD9:
      case 0xC2:
        // All corners and the top tee become the same sign, so the golden text shows where a frame
        // turns but not which corner character stands there.
        s += '+';
        break;
      case 0xC4:
        s += '-';
        break;
      case 0xB3:
        s += '|';
        break;
      case 0xF9:
        s += '.';
        break;
      case 0xF0:
        s += '=';
        break;
      default:
        // Everything else passes through as its own byte, so an unexpected character above ASCII
        // still makes the comparison fail.
        s += static_cast<char>(c);
    }
  }
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// A row of attributes as letters: '.' 07, 'W' 0F, 'c' 03, 'Y' 0E, 'R' 0C, 'B' 1F, 'r' 1C,
// 'H' 70, 'C' 30, '?' any other.
std::string attrs(const ScenarioResult& r, int row) {
  // Each cell gives one letter and nothing is cut, so every expected row is 80 letters long. In an
  // attribute the high digit is the background and the low digit the text colour: 1F is bright
  // white on blue, 30 is black on cyan.
  std::string s;
  for (int col = 0; col < 80; ++col) {
    switch (r.attr_at(col, row)) {
      case 0x07:
        s += '.';
        break;
      case 0x0F:
        s += 'W';
        break;
      case 0x03:
        s += 'c';
        break;
      case 0x0E:
        s += 'Y';
        break;
      case 0x0C:
        s += 'R';
        break;
      case 0x1F:
        s += 'B';
        break;
      case 0x1C:
        s += 'r';
        break;
      case 0x70:
        s += 'H';
        break;
      case 0x30:
        s += 'C';
        break;
      default:
        // The expected rows hold no '?', so a colour outside the list always fails the test and
        // can be seen in the printed rows.
        s += '?';
    }
  }
  return s;
}

// Takes picture or attrs as f, so text and colours are laid out the same way. Rows count from 0
// and each ends with a newline, which keeps a failure readable row by row.
std::string lines(const ScenarioResult& r, std::string (*f)(const ScenarioResult&, int), int rows) {
  std::string s;
  for (int row = 0; row < rows; ++row) s += f(r, row) + "\n";
  return s;
}

TEST(MainScreen, ThreeContactsInTheDefaultColours) {
  TempDir dir;
  prepare_contest(dir, "W1AW");
  Keys keys;
  // The y answers the question at the start of a new contest. Only the first contact gives a
  // frequency and a band; the form keeps both for the next ones, which is why the picture still
  // shows 14025 and 20 after the third.
  keys.text("y")
      .contact("W1AW", "12", "A", "72", "CT", "", "14025", "20")
      .contact("K1ABC", "345", "B", "85", "EMA")
      .contact("N2XYZ", "6789", "Q", "99", "NLI");
  // The fixed time per key makes the rates and the total time repeatable, so a change in the
  // number of keys typed changes them. Three contacts at 87 an hour are about 124 seconds, shown
  // as 0.03 hrs. The score does not depend on time: 6 points x 3 sections = 18.
  ScenarioResult r = run_ss(dir, keys, [](HeadlessConsole& con) { con.set_key_step_ms(2000); });
  // The picture is of the form after the last contact, so a script that stopped early would
  // compare the wrong screen.
  ASSERT_TRUE(r.script_ended);
  // Rows 0 to 23; the bottom row is the key legend of the shipped key file.
  const char* const kText =
      "Nov 05, 1994              Pellow-SS    =  W 1 A W\n"
      "  Window       Tools        Print        Facts        Logs         Options\n"
      "       Sweepstakes Contest        +------------- Sections Worked --------------+\n"
      "                                  | ARRL/RAC sections by call area: 1-9, 0, VE |\n"
      "      +-- Yours ---+--- Mine ---+ |CT  EMA ME  NH  RI  VT  WMA                 |\n"
      ">Call.                            |ENY NLI NNJ NNY SNJ WNY     DE  EPA MDC WPA |\n"
      " Numb:      /       4             |AL  GA  KY  NC  NFL PR                      |\n"
      " Prec:                            |SC  SFL TN  VA  VI  WCF                     |\n"
      " Chek:                            |AR  LA  MS  NM  NTX OK  STX WTX             |\n"
      " Sect.                            |EB  LAX ORG PAC SB  SCV SDG SF  SJV SV      |\n"
      " Pnts: 1                          |AK  AZ  EWA ID  MT  NV  OR  UT  WWA WY      |\n"
      "                                  |MI  OH  WV      IL  IN  WI                  |\n"
      " Freq: 14025                      |CO  IA  KS  MN  MO  ND  NE  SD              |\n"
      " Band: 20                         |AB  BC  GH  MB  NB  NL  NS                  |\n"
      " Mode:                            |ONE ONN ONS PE  QC  SK  TER                 |\n"
      " Date.                            +--------------------------------------------+\n"
      "                                  +----------------- Notepad ------------------+\n"
      " Last 10...:  138/hr  60 min: 3   |                                            |\n"
      " Score.....:  18                  |                                            |\n"
      " QSOs/hour :  87                  |                                            |\n"
      " Sections..:  3                   |                                            |\n"
      "                                  |                                            |\n"
      " Total Time:  0.03 hrs            |                                            |\n"
      "                                  +--------------------------------------------+\n";
  // Row for row the colours of the text above, blank cells included. The three CCC groups are the
  // worked sections: CT at column 35 and EMA at column 39 of row 4, and NLI below EMA in row 5.
  // The run of H in row 5 is the Call field, twelve cells wide, where the next contact begins.
  const char* const kAttrs =
      "WWWWWWWWWWWW..............YYYYYYYYYRRRR.RRRRRRRRRR..............................\n"
      "BrrrrrrrrBBBBBBrBBBBBBBBBBBBrBBBBBBBBBBBBrBBBBBBBBBBBBrBBBBBBBBBBBBrBBBBBBBBBBBB\n"
      ".......YYYYYYYYYYYYYYYYYYY.......................WWWWWWWWWWWWWWW................\n"
      "...................................WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW.\n"
      ".WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW..CCC.CCC......................................\n"
      "WWWWWWWHHHHHHHHHHHHW............W......CCC......................................\n"
      ".WWWWWW....WWW....WW....WWWWWWWWW...............................................\n"
      ".WWWWWW.WWWWWWWWWWWW.WWWWWWWWWWWW...............................................\n"
      ".WWWWWW..WWWWWWWWWWW..WWWWWWWWWWW...............................................\n"
      ".WWWWWW...WWWWWWWWWW...WWWWWWWWWW...............................................\n"
      ".WWWWWW.WWWWWWWWWWWW.WWWWWWWWWWWW...............................................\n"
      ".WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW...............................................\n"
      ".WWWWWW.......WWWWWWWWWWWWWWWWWWW...............................................\n"
      ".WWWWWW...WWWWWWWWWWWWWWWWWWWWWWW...............................................\n"
      ".cccccc..cccc...................................................................\n"
      ".cccccc.........................................................................\n"
      ".cccccccccccc...................................................................\n"
      ".cccccccccccc.........ccccccc...................................................\n"
      ".cccccccccccc...................................................................\n"
      ".cccccccccccc...................................................................\n"
      ".cccccccccccc...................................................................\n"
      ".cccccccccccc...................................................................\n"
      ".cccccccccccc.WWWWWWWW..........................................................\n"
      "................................................................................\n";
  // Compares rows 0 to 23 but prints 25 on a failure, so the key legend can be read as well.
  EXPECT_EQ(lines(r, picture, 24), kText) << lines(r, picture, 25);
  EXPECT_EQ(lines(r, attrs, 24), kAttrs) << lines(r, attrs, 25);
  // The legend's wording comes from the key file, so the test asks only that the bottom row is not
  // blank.
  EXPECT_NE(picture(r, 24), "") << "the key legend of QSO entry";
}

}  // namespace

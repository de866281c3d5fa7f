// The band and mode class each Field Day contact keeps, through whole runs: which second
// contact of a call the duplicate rule refuses (band texts, frequencies, the band text's mode
// word, the rig's mode, the station's mode, and the band-text rule of the setting), the class
// stored with each contact and kept through a change, the Options item that switches the rule,
// and typing over the band, frequency and operator carried from the last contact.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "fd_support.h"
#include "fieldday/fd_band.h"

namespace {

constexpr int kHigh = 700;  // the beep of "Duplicate Contact."

// The rig's modes, one for each time the program asks (the last one again after that).
std::vector<std::string> rig_modes;
std::size_t rig_asked = 0;
const char* rig_mode() {
  if (rig_modes.empty()) return "";
  const std::string& m = rig_modes[std::min(rig_asked++, rig_modes.size() - 1)];
  return m.c_str();
}

// Half-second messages, and the duplicate rule: `band_text` the rule of the band text.
void options(const TempDir& dir, bool band_text) {
  dir.write("pelfd.opt", fd_options_bytes(1, 0, 0, 0.0) + std::string(1, band_text ? 1 : 0));
}

// The mine entry W1AW 2A CT with `mode` typed into its screen.
FdKeys& mine_entry(FdKeys& keys, const std::string& mode) {
  keys.key("Esc").text("O").text("M");
  keys.text("W1AW").key("Tab").text("2A").key("Tab").text("CT").key("Tab").text(mode).key("F2");
  return keys.key("Esc").key("Esc");
}

std::string trimmed(std::string s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\n')) s.pop_back();
  return s;
}

// Runs Pellow-FD with the rig hook answering `rigs` (no rig joined when empty).
ScenarioResult run_with_rig(const TempDir& dir, const FdKeys& keys,
                            const std::vector<std::string>& rigs) {
  rig_modes = rigs;
  rig_asked = 0;
  const auto joined = fieldday::rig_mode_now;
  fieldday::rig_mode_now = rigs.empty() ? nullptr : rig_mode;
  ScenarioResult r = run_fd(dir, keys);
  fieldday::rig_mode_now = joined;
  return r;
}

TEST(FdBandMode, TheSecondContactOfACallIsADuplicateOnTheSameBandAndModeClass) {
  struct Case {
    const char* what;
    const char* band1;
    const char* freq1;
    const char* band2;
    const char* freq2;
    const char* station_mode;  // of the mine entry ("" none)
    std::vector<std::string> rig;
    bool band_text_rule;
    bool duplicate;
    const char* mode1;  // the classes stored
    const char* mode2;  // (unused for a duplicate)
  };
  const Case cases[] = {
      {"20 and 20M are one band", "20", "", "20M", "", "CW", {}, false, true, "CW", ""},
      {"CW and phone on 20 are two", "20CW", "", "20SSB", "", "", {}, false, false, "CW", "PH"},
      {"the band text's mode beats the station's",
       "20",
       "",
       "20CW",
       "",
       "PH",
       {},
       false,
       false,
       "PH",
       "CW"},
      {"the frequency gives the band", "HF", "14025", "20", "", "CW", {}, false, true, "CW", ""},
      {"two frequencies of one band",
       "20M",
       "14.025",
       "20",
       "14070",
       "CW",
       {},
       false,
       true,
       "CW",
       ""},
      {"another band by its frequency",
       "20",
       "14.025",
       "HF",
       "7.030",
       "CW",
       {},
       false,
       false,
       "CW",
       "CW"},
      {"FM and SSB are both phone", "2M FM", "", "2 SSB", "", "", {}, false, true, "PH", ""},
      {"FT8 and RTTY are both digital", "40FT8", "", "40RTTY", "", "", {}, false, true, "DG", ""},
      {"a satellite contact", "SATFM", "", "SAT", "", "PH", {}, false, true, "PH", ""},
      {"70 cm by two of its names", "432", "", "70CM", "", "CW", {}, false, true, "CW", ""},
      {"the rig in CW, then in phone",
       "20",
       "",
       "20",
       "",
       "",
       {"CW", "PH"},
       false,
       false,
       "CW",
       "PH"},
      {"the rig's mode beats the station's",
       "20",
       "",
       "20CW",
       "",
       "PH",
       {"CW"},
       false,
       true,
       "CW",
       ""},
      {"a rig that tells none: the station's",
       "20",
       "",
       "20CW",
       "",
       "CW",
       {""},
       false,
       true,
       "CW",
       ""},
      {"no mode known: the band texts", "20", "", "20M", "", "", {}, false, false, "", ""},
      {"band-text rule: the mode does not count",
       "20",
       "",
       "20",
       "",
       "",
       {"CW", "PH"},
       true,
       true,
       "CW",
       ""},
      {"band-text rule: 20 and 20M are two",
       "20",
       "",
       "20M",
       "",
       "CW",
       {},
       true,
       false,
       "CW",
       "CW"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    prepare_fd_contest(dir);
    options(dir, c.band_text_rule);
    FdKeys keys;
    keys.text("y");
    if (*c.station_mode) mine_entry(keys, c.station_mode);
    keys.contact("N0CALL", "2A", "CT", c.band1, c.freq1)
        .contact("N0CALL", "3A", "CT", c.band2, c.freq2)
        .quit();
    ScenarioResult r = run_with_rig(dir, keys, c.rig);
    EXPECT_EQ(r.exit_code, 0) << r.screen_text();
    EXPECT_EQ(fd_beeps_of(r, kHigh), c.duplicate ? 1 : 0) << "\"Duplicate Contact.\"";
    const auto rows = dump_fd_log(dir);
    EXPECT_EQ(rows.size(), c.duplicate ? 1u : 2u);
    if (rows.size() != (c.duplicate ? 1u : 2u)) continue;
    EXPECT_EQ(rows[0].mode(), c.mode1);
    if (!c.duplicate) {
      EXPECT_EQ(rows[1].mode(), c.mode2);
    }
  }
}

// A change keeps the class the contact was logged in, whatever the rig says now, until the
// band text names another mode; a change into the class of another contact of the call on
// that band is refused.
TEST(FdBandMode, AChangeKeepsTheClassUnlessTheBandTextNamesAnother) {
  TempDir dir;
  prepare_fd_contest(dir);
  options(dir, false);
  FdKeys keys;
  keys.text("y")
      .contact("N0CALL", "2A", "CT", "20")     // the rig in CW
      .contact("N0CALL", "2A", "CT", "20SSB")  // phone: another contact
      .key("PgUp");                            // the CW contact, shown
  // Its operator changed while the rig is in phone: still CW.
  for (int i = 0; i < 5; ++i) keys.key("Tab");
  keys.text("K9ZZ").key("F4");
  // Its band text changed to phone, where the call is logged already: refused.
  keys.key("F9").key("PgUp");  // the CW contact again
  for (int i = 0; i < 4; ++i) keys.key("Tab");
  keys.text("20PH").key("F4");
  ScenarioResult r = run_with_rig(dir, keys, {"CW", "PH"});
  EXPECT_TRUE(r.script_ended) << r.screen_text();
  ASSERT_FALSE(r.beeps.empty());
  EXPECT_EQ(r.beeps.back().freq, kHigh) << "\"Duplicate Contact.\" for the change into phone";
  const auto rows = dump_fd_log(dir);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(trimmed(rows[0].oper()), "K9ZZ");
  EXPECT_EQ(trimmed(rows[0].band()), "20");
  EXPECT_EQ(rows[0].mode(), "CW");
  EXPECT_EQ(rows[1].mode(), "PH");
}

TEST(FdBandMode, TheOptionsItemSwitchesTheRuleAndTheFileKeepsIt) {
  TempDir dir;
  prepare_fd_contest(dir);
  options(dir, false);
  // The item shows the rule in force; choosing it switches to the band-text rule at once.
  FdKeys keys;
  keys.text("y").key("Esc").text("O");
  ScenarioResult shown = run_fd(dir, FdKeys(keys));
  EXPECT_TRUE(fd_screen_has(shown, " Dupes By Mode ")) << shown.screen_text();
  keys.text("D")
      .key("Esc")
      .contact("N0CALL", "2A", "CT", "20")
      .contact("N0CALL", "2A", "CT", "20M")  // another band text: logged
      .quit();
  prepare_fd_contest(dir);
  ScenarioResult r = run_with_rig(dir, keys, {"CW"});
  EXPECT_EQ(r.exit_code, 0) << r.screen_text();
  EXPECT_EQ(fd_beeps_of(r, kHigh), 0);
  EXPECT_EQ(dump_fd_log(dir).size(), 2u);
  const std::string opt = dir.read("pelfd.opt");
  ASSERT_EQ(opt.size(), 20u);
  EXPECT_EQ(opt[19], 1) << "the band-text rule kept";
  // The next run starts with it, and the item says so.
  prepare_fd_contest(dir);
  ScenarioResult again = run_fd(dir, FdKeys().text("y").key("Esc").text("O"));
  EXPECT_TRUE(fd_screen_has(again, " Dupes By Band ")) << again.screen_text();
}

// Band, frequency and operator come from the last contact; what the operator types into one of
// them replaces the whole value, while a key that moves first edits it in place.
TEST(FdBandMode, TypingOverACarriedValueTakesWhatWasTyped) {
  struct Case {
    const char* what;
    FdKeys second;  // from the Call field of the second contact to its F3
    const char* freq;
    const char* band;
    const char* oper;
  };
  const Case cases[] = {
      {"40 over 20CW", FdKeys().contact("K2BB", "1A", "CT", "40", "7.030", "", ""), "7.030", "40",
       "W1XYZ"},
      {"a shorter frequency", FdKeys().contact("K2BB", "1A", "CT", "", "14.2", "", ""), "14.2",
       "20CW", "W1XYZ"},
      {"a shorter operator", FdKeys().contact("K2BB", "1A", "CT", "", "", "K1AB", ""), "14.025",
       "20CW", "K1AB"},
      {"Right first: an edit in place",
       FdKeys()
           .text("K2BB")
           .key("Tab")
           .text("1A")
           .key("Tab")
           .text("CT")
           .key("Tab")
           .key("Tab")
           .key("Right")
           .key("Right")
           .text("PH")
           .key("F3"),
       "14.025", "20PH", "W1XYZ"},
      {"left alone", FdKeys().contact("K2BB", "1A", "CT", "", "", "", ""), "14.025", "20CW",
       "W1XYZ"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    prepare_fd_contest(dir);
    options(dir, false);
    FdKeys keys;
    keys.text("y").contact("K1AA", "2A", "CT", "20CW", "14.025", "W1XYZ").append(c.second).quit();
    ScenarioResult r = run_fd(dir, keys);
    EXPECT_EQ(r.exit_code, 0) << r.screen_text();
    const auto rows = dump_fd_log(dir);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(trimmed(rows[1].frequency()), c.freq);
    EXPECT_EQ(trimmed(rows[1].band()), c.band);
    EXPECT_EQ(trimmed(rows[1].oper()), c.oper);
  }
}

// The keys of " Export QSOs " with the dialogue's settings as they come but the power LOW.
FdKeys& exported(FdKeys& keys) {
  return keys.key("Esc").text("L").text("E").key("Enter").key("Tab").key("Tab").text("LOW").key(
      "F2");
}

// The keys of " All QSOs " (Print menu): the start dialog, then both sheets.
FdKeys& printed(FdKeys& keys) {
  return keys.key("Esc").text("P").text("A").key("Enter");
}

// The start of a printed contact line: the band the contact counts on and its mode class.
std::string band_mode(const std::string& band, const std::string& mode) {
  std::string b = band, m = mode;
  b.resize(5, ' ');
  m.resize(2, ' ');
  return "\r " + b + "  " + m + "  ";
}

// Each contact's QSO line and ADIF record, and both printed sheets, name the band the
// contact counts on and the class it was logged in: the rig's CW on a station set to phone,
// the band text's FM, the band of the frequency where the band text names none.
TEST(FdBandMode, ExportsAndPrintoutsUseTheBandAndTheKeptClass) {
  TempDir dir;
  prepare_fd_contest(dir);
  options(dir, false);
  FdKeys keys;
  keys.text("y");
  mine_entry(keys, "PH");
  keys.contact("K1ABC", "2A", "CT", "20M")           // the rig: CW
      .contact("W7XYZ", "1D", "WWA", "2M FM")        // FM: phone
      .contact("AA1ZZ", "5A", "NH", "HF", "7.030");  // 40 m, the rig: phone
  exported(keys);
  printed(keys);
  ScenarioResult r = run_with_rig(dir, keys, {"CW", "PH"});
  EXPECT_TRUE(r.script_ended) << r.screen_text();
  const std::string log = dir.read("field.log");
  EXPECT_NE(log.find("QSO: 14000 CW 1994-"), std::string::npos) << log;
  EXPECT_NE(log.find("QSO: 144 FM 1994-"), std::string::npos) << log;
  EXPECT_NE(log.find("QSO: 7030 PH 1994-"), std::string::npos) << log;
  EXPECT_NE(log.find("CATEGORY-MODE: MIXED\r\n"), std::string::npos) << log;
  const std::string adif = dir.read("field.adi");
  EXPECT_NE(adif.find("<CALL:5>K1ABC <QSO_DATE:8>"), std::string::npos) << adif;
  EXPECT_NE(adif.find("<BAND:3>20m <MODE:2>CW "), std::string::npos) << adif;
  EXPECT_NE(adif.find("<BAND:2>2m <MODE:2>FM "), std::string::npos) << adif;
  EXPECT_NE(adif.find("<BAND:3>40m <FREQ:4>7.03 <MODE:3>SSB "), std::string::npos) << adif;
  // The log sheet in time order, the dupe sheet by call.
  const std::string out = dir.read("lpt1.prn");
  const std::size_t k1 = out.find(band_mode("20m", "CW"));
  const std::size_t w7 = out.find(band_mode("2m", "PH"));
  const std::size_t aa = out.find(band_mode("40m", "PH"));
  ASSERT_NE(k1, std::string::npos) << out;
  ASSERT_NE(w7, std::string::npos) << out;
  ASSERT_NE(aa, std::string::npos) << out;
  EXPECT_LT(k1, w7);
  EXPECT_LT(w7, aa);
  const std::size_t dupe_sheet = out.find("D U P");
  ASSERT_NE(dupe_sheet, std::string::npos);
  EXPECT_LT(out.find(band_mode("40m", "PH"), dupe_sheet),
            out.find(band_mode("20m", "CW"), dupe_sheet))
      << "AA1ZZ before K1ABC";
  EXPECT_EQ(out.find("HF "), std::string::npos) << "the band, not the band text";
}

std::string fixture(const std::string& name) {
  std::ifstream in(fixture_path(name), std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  EXPECT_FALSE(s.str().empty()) << name;
  return s.str();
}

// A log written before each contact kept its class (the nine-field records, a 19-byte
// pelfd.opt) opens, counts and exports the same six contacts: their classes come from the
// band texts' mode words and the station's mode. K1ABC on 20 and on 20M were two contacts
// under the old rule and stay in the log; a new K1ABC on 20M (CW) is refused, N0CALL on 40 CW
// is a new contact beside its 40 SSB one.
TEST(FdBandMode, ALogWrittenBeforeTheClassWasKeptOpensCountsAndExports) {
  TempDir dir;
  prepare_fd_contest(dir);
  dir.write("field.dat", fixture("fieldday/field-before-modes.dat"));
  dir.write("pelfd.opt", fd_options_bytes(1, 6, 1, 3600.0));  // half-second messages
  FdKeys keys;
  keys.text("y");
  mine_entry(keys, "CW");
  exported(keys);
  ScenarioResult opened = run_fd(dir, keys);
  EXPECT_TRUE(opened.script_ended) << opened.screen_text();
  EXPECT_EQ(fd_figure(opened, kFdQsosRow), "6");
  EXPECT_EQ(fd_figure(opened, kFdSectionsRow), "4");
  EXPECT_EQ(fd_figure(opened, kFdCountriesRow), "1");
  const std::string log = dir.read("field.log");
  for (const char* line : {
           "QSO: 14025 CW 2026-06-27 1801 W1AW          2A  CT  K1ABC         2A  CT\r\n",
           "QSO: 14000 CW 2026-06-27 1820 W1AW          2A  CT  K1ABC         2A  CT\r\n",
           "QSO: 7000 PH 2026-06-27 1902 W1AW          2A  CT  N0CALL        3F  EMA\r\n",
           "QSO: 144 FM 2026-06-27 2145 W1AW          2A  CT  W7XYZ         1D  WWA\r\n",
           "QSO: 21000 CW 2026-06-28 0910 W1AW          2A  CT  JA1XYZ        1A  DX\r\n",
           "QSO: 7030 CW 2026-06-28 1030 W1AW          2A  CT  AA1ZZ         5A  NH\r\n",
       })
    EXPECT_NE(log.find(line), std::string::npos) << line << log;

  prepare_fd_contest(dir);
  FdKeys more;
  more.text("y")
      .key("F8")                                        // the mine entry: CW
      .contact("K1ABC", "2A", "CT", "20M", "14.030")    // refused: 20 m CW
      .contact("N0CALL", "3F", "EMA", "40CW", "7.040")  // logged
      .quit();
  ScenarioResult r = run_fd(dir, more);
  EXPECT_EQ(r.exit_code, 0) << r.screen_text();
  EXPECT_EQ(fd_beeps_of(r, kHigh), 1);
  const auto rows = dump_fd_log(dir);  // the walker finds the file sound
  ASSERT_EQ(rows.size(), 7u);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(rows[static_cast<std::size_t>(i)].mode(), "") << i;
  EXPECT_EQ(trimmed(rows[6].call()), "N0CALL");
  EXPECT_EQ(rows[6].mode(), "CW");

  // An older contact corrected while the rig is in phone keeps the class it counted in: the
  // station's CW.
  prepare_fd_contest(dir);
  FdKeys change;
  change.text("y").key("F8").text("AA1ZZ").key("F5");  // found and shown
  for (int i = 0; i < 5; ++i) change.key("Tab");
  change.text("K9ZZ").key("F4").quit();
  ScenarioResult changed = run_with_rig(dir, change, {"PH"});
  EXPECT_EQ(changed.exit_code, 0) << changed.screen_text();
  const auto after = dump_fd_log(dir);
  ASSERT_EQ(after.size(), 7u);
  EXPECT_EQ(trimmed(after[5].call()), "AA1ZZ");
  EXPECT_EQ(trimmed(after[5].oper()), "K9ZZ");
  EXPECT_EQ(after[5].mode(), "CW");
}

}  // namespace

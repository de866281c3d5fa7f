// " Export QSOs " in whole runs of Pellow-SS: the files written for a short log compared with
// golden files written by hand, the ADIF file read back by an independent parser, the settings
// offered again, Esc, an empty log, refusals and a file that cannot be written. The log is
// built with the record engine before the program starts, so that its contents are exact.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "export_support.h"
#include "log/log_files.h"
#include "ss_support.h"
#include "sweepstakes/qso_record.h"

namespace {

struct Contact {
  const char* call;
  const char* section;
  int number_sent;
  const char* numb;
  const char* prec;
  const char* chek;
  const char* band;
  const char* freq;
  const char* date;
  bool erased = false;
  const char* pnts = "1";
};

// The golden log: a band-only contact, one in kHz, one erased, an 11-character call typed in
// MHz, one in kHz on 80 m.
const std::vector<Contact> kLog = {
    {"K9ZO", "IL", 1, "2", "A", "69", "40", "", "Sat Nov 05 21:02:10 1994\n"},
    {"W2XYZ", "ENY", 2, "15", "B", "85", "15", "21042", "Sat Nov 05 21:05:45 1994\n"},
    {"N0GONE", "MN", 3, "9", "A", "12", "20", "14.025", "Sat Nov 05 21:07:00 1994\n", true},
    {"KP4/N2ABCDE", "PR", 4, "7", "U", "01", "20", "14.025", "Sat Nov 05 21:09:30 1994\n"},
    {"VE3ABC", "ONS", 5, "101", "M", "55", "80", "3525", "Sun Nov 06 02:15:00 1994\n"},
};

// A form buffer: the value blank-padded to the field's width, then zeros.
template <std::size_t N>
void put(char (&buffer)[N], const std::string& value, std::size_t width) {
  std::memset(buffer, 0, N);
  for (std::size_t i = 0; i < width && i < N - 1; ++i)
    buffer[i] = i < value.size() ? value[i] : ' ';
}

// Runs in the program's process before start-up, where a failed check cannot reach the test:
// the run ends at once instead (and the test's checks of its results fail).
void need(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "writing the test log failed: %s\n", what);
  std::_Exit(97);
}

// Writes the log and one mine entry with the record engine, as the entry screens store them.
void write_log(const std::vector<Contact>& contacts, const char* my_precedence = "A") {
  std::remove("sweep.dat");
  std::remove("rigss.dat");
  need(kf_create(&log_file, "sweep.dat", record_buffer, kRecordBufferBytes) == 0, "sweep.dat");
  for (const Contact& c : contacts) {
    qso = {};
    put(qso.call, c.call, 12);
    put(qso.section, c.section, 3);
    sequence_text(c.number_sent + 1, qso.sequence);
    put(qso.number_received, c.numb, 4);
    put(qso.precedence, c.prec, 1);
    put(qso.check, c.chek, 2);
    put(qso.points, c.pnts, 1);
    put(qso.band, c.band, 3);
    put(qso.frequency, c.freq, 7);
    std::memcpy(qso.date_time, c.date, 25);
    put(qso.on_off, c.number_sent == 1 ? "ON" : "", 3);
    put(qso.number_sent, std::to_string(c.number_sent), 4);
    need(kf_add(&log_file, qso_table) == 0, c.call);
    if (c.erased) need(kf_delete(&log_file, qso_table) == 0, c.call);
  }
  need(kf_close(&log_file) == 0, "closing sweep.dat");
  qso = {};
  if (!my_precedence) return;  // no mine entry: start-up creates an empty mine file
  need(kf_create(&mine_file, "rigss.dat", record_buffer, kRecordBufferBytes) == 0, "rigss.dat");
  put(mine.my_call, "W1AW", 12);
  put(mine.my_precedence, my_precedence, 1);
  put(mine.my_check, "74", 2);
  put(mine.my_section, "CT", 3);
  put(mine.my_points, "1", 1);
  put(mine.my_mode, "CW", 2);
  need(kf_add(&mine_file, mine_table) == 0, "the mine entry");
  need(kf_close(&mine_file) == 0, "closing rigss.dat");
  qso = {};
  mine = {};
}

// A contest directory with messages that wait for a key and the totals of the four contacts
// left (8 points); the clock reads 6 November 1994, 03:00 UTC.
void prepare(const TempDir& dir) {
  prepare_contest(dir);
  dir.write("pelss.opt", options_bytes(5, 3600.0, 8.0));
}

const auto kClock = [](HeadlessConsole& con) { con.set_host_time(nov1994(6, 3, 0, 0)); };

// Continue the contest, then Logs, Export QSOs.
Keys open_export() {
  return Keys().text("y").key("Esc").text("L").text("E");
}

// The operator's lines typed into the dialogue from its first field; Enter on Email writes.
Keys type_details() {
  Keys k;
  for (int i = 0; i < 9; ++i) k.key("Tab");  // Files .. Sect
  k.text("W1AW").key("Tab").text("Newington Radio Club").key("Tab");
  k.text("Hiram Percy Maxim").key("Tab").text("225 Main Street").key("Tab");
  k.text("Newington CT 06111");
  for (int i = 0; i < 5; ++i) k.key("Enter");  // the empty address lines to Email
  return k.text("w1aw@example.org").key("Enter");
}

ScenarioResult run_export(const TempDir& dir, const Keys& keys,
                          const std::vector<Contact>& log = kLog, const char* prec = "A") {
  return run_ss_with(dir, keys, kClock, [&] { write_log(log, prec); });
}

// The files of the directory whose names begin with `prefix` and go on after it.
int leftovers(const TempDir& dir, const std::string& prefix) {
  int n = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir.path())) {
    const std::string name = e.path().filename().string();
    if (name.size() > prefix.size() && name.compare(0, prefix.size(), prefix) == 0) ++n;
  }
  return n;
}

TEST(ExportScenario, TheShortLogGivesTheGoldenFilesAndTheSettingsAreOfferedAgain) {
  TempDir dir;
  prepare(dir);
  ScenarioResult r = run_export(dir, open_export().append(type_details()));
  EXPECT_TRUE(screen_has(r, "QSOs Exported: 4")) << r.screen_text();
  // While the files are written the terminal shows the dialogue gone (the script's keys are
  // all there at once, so nothing else is sent before the message waits for a key).
  EXPECT_TRUE(std::any_of(r.presented.begin(), r.presented.end(),
                          [](const std::string& p) {
                            return p.find("Enter on Email or F2 writes") == std::string::npos &&
                                   p.find("QSOs Exported") == std::string::npos;
                          }))
      << r.presented.size() << " pages";
  EXPECT_EQ(dir.read("sweep.log"), read_fixture("export/sweep.log"));
  EXPECT_EQ(dir.read("sweep.adi"), read_fixture("export/sweep.adi"));
  const std::string kept = dir.read("export.ss");
  EXPECT_NE(kept.find("CLUB=Newington Radio Club\r\n"), std::string::npos) << kept;
  EXPECT_NE(kept.find("ADDRESS2=Newington CT 06111\r\n"), std::string::npos) << kept;
  EXPECT_NE(kept.find("EMAIL=w1aw@example.org\r\n"), std::string::npos) << kept;
  EXPECT_EQ(kept.find("74"), std::string::npos) << "the exchange sent comes from the log";
  EXPECT_EQ(leftovers(dir, "sweep.log."), 0) << "no temporary file stays";
  EXPECT_EQ(dump_log(dir).size(), 4u) << "the log is untouched";

  // The next time only F2: what was typed is offered again, the files come out the same.
  std::filesystem::remove(dir.file("sweep.log"));
  std::filesystem::remove(dir.file("sweep.adi"));
  prepare_contest(dir);
  ScenarioResult again = run_ss(dir, open_export().key("F2"), kClock);
  EXPECT_TRUE(screen_has(again, "QSOs Exported: 4")) << again.screen_text();
  EXPECT_EQ(dir.read("sweep.log"), read_fixture("export/sweep.log"));
  EXPECT_EQ(dir.read("sweep.adi"), read_fixture("export/sweep.adi"));
}

TEST(ExportScenario, TheAdifFileReadsBackAsTheLogWithAnIndependentParser) {
  TempDir dir;
  prepare(dir);
  ScenarioResult r = run_export(dir, open_export().key("F2"));
  ASSERT_TRUE(dir.exists("sweep.adi")) << r.screen_text();
  // Every field of every record from the log itself, in order of entry.
  const auto rows = entry_order(dump_log(dir));
  ASSERT_EQ(rows.size(), 4u);
  const char* const bands[] = {"40m", "15m", "20m", "80m"};  // what the typed texts stand for
  const char* const freqs[] = {"", "21.042", "14.025", "3.525"};
  std::vector<AdifRecord> expected;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    auto trim = [](std::string s) {
      while (!s.empty() && s.back() == ' ') s.pop_back();
      return s;
    };
    const std::string& t = rows[i].fields[9];  // "Sat Nov 05 21:02:10 1994\n"
    AdifRecord rec = {{"call", trim(rows[i].call())},
                      {"qso_date", t.substr(20, 4) + "11" + t.substr(8, 2)},
                      {"time_on", t.substr(11, 2) + t.substr(14, 2) + t.substr(17, 2)},
                      {"band", bands[i]},
                      {"mode", "CW"},
                      {"contest_id", "ARRL-SS-CW"},
                      {"station_callsign", "W1AW"},
                      {"stx", trim(rows[i].number_sent())},
                      {"stx_string", "A 74 CT"},
                      {"srx", trim(rows[i].fields[3])},
                      {"precedence", rows[i].fields[4]},
                      {"check", rows[i].fields[5]},
                      {"arrl_sect", trim(rows[i].section())}};
    if (*freqs[i]) rec["freq"] = freqs[i];
    expected.push_back(rec);
  }
  expect_adif_parses_to(dir.file("sweep.adi"),
                        {{"adif_ver", "3.1.6"},
                         {"programid", "Pellow-SS"},
                         {"programversion", "1.0"},
                         {"created_timestamp", "19941106 030002"}},
                        expected);
}

TEST(ExportScenario, EscLeavesWithoutWritingAnythingAndTheFormIsAsBefore) {
  TempDir dir;
  prepare(dir);
  ScenarioResult r = run_export(dir, open_export().text("A").key("Tab").key("Esc").key("Esc"));
  EXPECT_FALSE(dir.exists("sweep.log"));
  EXPECT_FALSE(dir.exists("sweep.adi"));
  EXPECT_FALSE(dir.exists("export.ss"));
  // The QSO window shows what it showed without the export.
  TempDir plain;
  prepare(plain);
  ScenarioResult p = run_export(plain, Keys().text("y").key("Esc").key("Esc"));
  for (int row = kCallRow; row <= kBandRow; ++row)
    EXPECT_EQ(r.row_text(row).substr(0, 34), p.row_text(row).substr(0, 34)) << "row " << row;
}

TEST(ExportScenario, AnEmptyLogSaysSoAndWritesNothing) {
  TempDir dir;
  prepare(dir);
  ScenarioResult r = run_export(dir, open_export(), {});
  EXPECT_TRUE(screen_has(r, "No QSOs in log.")) << r.screen_text();
  EXPECT_EQ(beeps_of(r, 150), 1);
  EXPECT_FALSE(dir.exists("sweep.log"));
  EXPECT_FALSE(dir.exists("export.ss"));
  // After the message the Logs menu comes back with " Export QSOs " highlighted.
  ScenarioResult back = run_export(dir, open_export().key("Space"), {});
  EXPECT_EQ(back.row_text(4).substr(53, 13), " Export QSOs ") << back.screen_text();
  EXPECT_EQ(back.attr_at(54, 4), 0x70);
  EXPECT_EQ(back.char_at(25, 10), ' ') << "no message box";
}

TEST(ExportScenario, PrecedenceUAsksForThePowerAndIsAnAssistedEntry) {
  TempDir dir;
  prepare(dir);
  // F2 with the power blank: the message, then the cursor waits in the Power field.
  Keys keys = open_export().key("F2").key("Space").text("HIGH").key("F2");
  ScenarioResult r = run_export(dir, keys, kLog, "U");
  EXPECT_TRUE(screen_has(r, "QSOs Exported: 4")) << r.screen_text();
  const std::string log = dir.read("sweep.log");
  EXPECT_NE(log.find("CATEGORY-POWER: HIGH\r\n"), std::string::npos) << log;
  EXPECT_NE(log.find("CATEGORY-ASSISTED: ASSISTED\r\n"), std::string::npos) << log;
  EXPECT_NE(log.find(" W1AW          1 U 74 CT "), std::string::npos) << log;
  // Only the Cabrillo file when C is chosen.
  std::filesystem::remove(dir.file("sweep.log"));
  std::filesystem::remove(dir.file("sweep.adi"));
  prepare_contest(dir);
  ScenarioResult c = run_ss(dir, open_export().text("C").key("F2"), kClock);
  EXPECT_TRUE(dir.exists("sweep.log")) << c.screen_text();
  EXPECT_FALSE(dir.exists("sweep.adi"));
}

TEST(ExportScenario, RefusalsNameTheProblemAndWriteNoFile) {
  struct Case {
    std::vector<Contact> log;
    const char* message;
  };
  std::vector<Contact> no_band = kLog;
  no_band[1].band = "";
  no_band[1].freq = "";
  std::vector<Contact> bad_stamp = kLog;
  bad_stamp[3].date = "Sat Xyz 05 21:09:30 1994\n";
  std::vector<Contact> off_band = kLog;  // 14040 kHz logged as 15 m
  off_band[1].freq = "14040";
  const Case cases[] = {{no_band, "No band: W2XYZ"},
                        {bad_stamp, "Bad date: KP4/N2ABCDE"},
                        {off_band, "Freq off band: W2XYZ"}};
  for (const Case& c : cases) {
    TempDir dir;
    prepare(dir);
    ScenarioResult r = run_export(dir, open_export().key("F2"), c.log);
    EXPECT_TRUE(screen_has(r, c.message)) << r.screen_text();
    EXPECT_FALSE(dir.exists("sweep.log"));
    EXPECT_FALSE(dir.exists("sweep.adi"));
  }
}

TEST(ExportScenario, TheClaimedScoreIsCountedFromTheLogWhileTheContestIsStopped) {
  TempDir dir;
  prepare(dir);
  std::vector<Contact> log = kLog;
  log.push_back({"W0ZERO", "MN", 6, "3", "A", "50", "80", "3530", "Sun Nov 06 02:20:00 1994\n",
                 false, "0"});  // no points: neither its 2 points nor MN count
  ScenarioResult r =
      run_export(dir, Keys().text("n").key("Esc").text("L").text("E").key("F2"), log);
  EXPECT_TRUE(screen_has(r, "QSOs Exported: 5")) << r.screen_text();
  const std::string cabrillo = dir.read("sweep.log");
  EXPECT_NE(cabrillo.find("\r\nCLAIMED-SCORE: 32\r\n"), std::string::npos) << cabrillo;
  EXPECT_NE(cabrillo.find(" W0ZERO        3 A 50 MN\r\n"), std::string::npos) << cabrillo;
}

TEST(ExportScenario, WithoutAMineEntryTheLaunchersCallIsOfferedAndTheRestIsAsked) {
  TempDir dir;
  prepare(dir);
  Keys keys = open_export().key("F2").key("Space");                          // "Mode: CW SSB"
  keys.text("CW").key("Tab").text("LOW").key("Tab").key("F2").key("Space");  // the exchange
  keys.text("A").text("74").text("CT").key("F2");  // each field full moves on
  ScenarioResult r = run_export(dir, keys, kLog, nullptr);
  EXPECT_TRUE(screen_has(r, "QSOs Exported: 4")) << r.screen_text();
  const std::string log = dir.read("sweep.log");
  EXPECT_NE(log.find("\r\nCALLSIGN: W1AW\r\n"), std::string::npos) << log;
  EXPECT_NE(log.find(" W1AW          1 A 74 CT  K9ZO "), std::string::npos) << log;
}

TEST(ExportScenario, AContactThatCannotBeReadStopsTheExportWithTheEngineCode) {
  TempDir dir;
  prepare(dir);
  // Start-up finds the damage first: "n" goes on with the log as it is.
  ScenarioResult r = run_ss_with(dir, Keys().text("n").append(open_export()).key("F2"), kClock, [] {
    write_log(kLog);
    // The number sent of a stored contact changed behind the engine's back (the record's
    // checksum keeps its last bytes): its field 11 follows the time text.
    std::FILE* f = std::fopen("sweep.dat", "r+b");
    std::string bytes(1 << 16, '\0');
    bytes.resize(std::fread(bytes.data(), 1, bytes.size(), f));
    const std::size_t at = bytes.find(std::string("\x0b\x00", 2), bytes.find("21:05:45 1994\n"));
    need(at != std::string::npos, "the contact to spoil");
    std::fseek(f, static_cast<long>(at + 2), SEEK_SET);
    std::fputc('X', f);
    std::fclose(f);
  });
  EXPECT_TRUE(screen_has(r, "ERROR -21. See manual.")) << r.screen_text();
  EXPECT_FALSE(dir.exists("sweep.log"));
  EXPECT_FALSE(dir.exists("sweep.adi"));
}

TEST(ExportScenario, AFileThatCannotBeWrittenIsNamedAndNothingHalfWrittenStays) {
  TempDir dir;
  prepare(dir);
  std::filesystem::create_directory(dir.file("sweep.log"));  // rename onto it fails
  dir.write("sweep.adi", "the old file");
  ScenarioResult r = run_export(dir, open_export().key("F2"));
  EXPECT_TRUE(screen_has(r, "Cannot write sweep.log.")) << r.screen_text();
  EXPECT_EQ(dir.read("sweep.adi"), "the old file");
  EXPECT_EQ(leftovers(dir, "sweep.log."), 0);
  EXPECT_EQ(leftovers(dir, "sweep.adi."), 0);
}

TEST(ExportScenario, ADamagedSettingsFileGivesBlanksAtWorst) {
  TempDir dir;
  prepare(dir);
  std::string junk(3000, '\x01');
  junk += "\nNAME=" + std::string(5000, 'N') + "\nCLUB=\x02\x7f" + "X\n\xff\xfe=\n=\nPOWER";
  dir.write("export.ss", junk);
  ScenarioResult r = run_export(dir, open_export().key("F2"));
  EXPECT_TRUE(screen_has(r, "QSOs Exported: 4")) << r.screen_text();
  const std::string log = dir.read("sweep.log");
  EXPECT_NE(log.find("\r\nNAME: " + std::string(50, 'N') + "\r\n"), std::string::npos) << log;
  EXPECT_NE(log.find("\r\nCLUB: ??X\r\n"), std::string::npos) << log;
}

TEST(ExportScenario, ContactsGoInTimeOrderWhateverTheirEntryOrder) {
  // W2XYZ, the second contact entered, was re-stamped to before the first.
  TempDir dir;
  prepare(dir);
  std::vector<Contact> log = kLog;
  log[1].date = "Sat Nov 05 20:59:00 1994\n";
  ScenarioResult r = run_export(dir, open_export().key("F2"), log);
  ASSERT_TRUE(screen_has(r, "QSOs Exported: 4")) << r.screen_text();
  auto calls_in_order = [](const std::string& text, const std::string& before) {
    std::vector<std::string> calls;
    for (const char* call : {"W2XYZ", "K9ZO", "KP4/N2ABCDE", "VE3ABC"})
      calls.push_back(std::to_string(text.find(before + call)) + " " + call);
    std::sort(calls.begin(), calls.end(), [](const std::string& a, const std::string& b) {
      return std::stoul(a) < std::stoul(b);
    });
    std::string order;
    for (const std::string& c : calls) order += c.substr(c.find(' ') + 1) + " ";
    return order;
  };
  EXPECT_EQ(calls_in_order(dir.read("sweep.log"), "CT  "), "W2XYZ K9ZO KP4/N2ABCDE VE3ABC ");
  EXPECT_EQ(calls_in_order(dir.read("sweep.adi"), "<CALL:"), "W2XYZ K9ZO KP4/N2ABCDE VE3ABC ")
      << dir.read("sweep.adi");
}

TEST(ExportScenario, AfterTheDialogueTheProgramIsBackInQsoEntry) {
  // A call typed next goes into the Call field, not to the menu bar.
  const std::pair<const char*, Keys> cases[] = {
      {"written", open_export().key("F2").key("Space").text("K1ZZZ")},
      {"left with Esc", open_export().key("Esc").text("K1ZZZ")},
  };
  for (const auto& [what, keys] : cases) {
    SCOPED_TRACE(what);
    TempDir dir;
    prepare(dir);
    ScenarioResult r = run_export(dir, keys);
    EXPECT_EQ(r.row_text(kCallRow).substr(kYoursCol, 5), "K1ZZZ") << r.screen_text();
    EXPECT_EQ(r.row_text(4).find(" New Contest "), std::string::npos) << "the Logs menu is shut";
  }
}

}  // namespace

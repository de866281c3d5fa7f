// One log for a Field Day group: three stations' logs (this station's field.dat written through
// the engine, the other two stations' contacts stored in fieldnet.dat through the group view)
// give one Cabrillo and one ADIF file with each contact once in time order, the duplicates
// across stations listed with both stations, and a summary sheet with the score worked out
// by hand, byte for byte.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "fd_support.h"
#include "fieldday/fd_record.h"
#include "net/group_log.h"

namespace {

struct StationContact {
  const char* station;
  const char* time;  // "Sat Jun 27 18:02:00 2026"
  const char* call;
  const char* exchange;
  const char* section;
  const char* band;
  const char* frequency;
  const char* oper;
};

// The other stations' contacts as the group view stores what arrives from them.
void store_in_group_view(const std::vector<StationContact>& contacts) {
  if (!net::group_tables_from(fieldday::qso_table) || net::group_open() != 0) _exit(91);
  for (const StationContact& s : contacts) {
    net::ParsedMessage m;
    m.station = s.station;
    m.key = net::topic_key(std::string(s.time) + "\n");
    net::NetContact& c = m.contact;
    std::snprintf(c.call, sizeof c.call, "%-12s", s.call);
    std::snprintf(c.section, sizeof c.section, "%-25s", s.section);
    std::snprintf(c.date_time, sizeof c.date_time, "%.24s\n", s.time);
    fieldday::day_key_text(c.date_time, c.day_key);
    std::snprintf(c.exchange, sizeof c.exchange, "%-3s", s.exchange);
    std::snprintf(c.frequency, sizeof c.frequency, "%-8s", s.frequency);
    std::snprintf(c.band, sizeof c.band, "%-6s", s.band);
    std::snprintf(c.operator_, sizeof c.operator_, "%-12s", s.oper);
    std::snprintf(c.on_off, sizeof c.on_off, "   ");
    std::snprintf(c.station, sizeof c.station, "%s", s.station);
    net::group_apply(m);  // false when a run before stored it already
  }
  if (net::group_count() != static_cast<long>(contacts.size())) _exit(92);
  net::group_close();
}

// STN-A is this station (W1AW, class 3A from CT, CW); STN-B and STN-C log beside it.
// Worked by hand: K1ABC on 20 CW is logged by A at 18:01 and by B at 18:02 (B's is left out);
// N0CALL on 40 CW by C at 18:04 and by A at 18:05 (A's is left out, C's was first); K1ABC on
// 20 phone is another contact. Kept: 2 + 1 + 2 + 2 (VE3AAA on 80, CW by the station's mode)
// + 1 (W5ZZZ on 2 m FM) + 2 (JA1XYZ) = 10 QSO points; low power x 2 = 20; three transmitters
// on emergency power 300 and 4 messages handled 40: claimed 360.
const std::vector<FdContact> kOwnLog = {
    {"K1ABC", "CT", "20CW", "Sat Jun 27 18:01:00 2026", "2A", "14.025", "K1ZZ"},
    {"N0CALL", "EMA", "40", "Sat Jun 27 18:05:00 2026", "1D", "", "K1ZZ"},
    {"JA1XYZ", "JAPAN", "15", "Sat Jun 27 18:30:00 2026", "1A", "21.030", "N1QQ"},
};
const std::vector<StationContact> kOthers = {
    {"STN-B", "Sat Jun 27 18:02:00 2026", "K1ABC", "2A", "CT", "20CW", "14.040", "W2XX"},
    {"STN-B", "Sat Jun 27 18:03:00 2026", "K1ABC", "2A", "CT", "20PH", "14.250", "W2XX"},
    {"STN-B", "Sat Jun 27 18:10:00 2026", "VE3AAA", "3A", "ONE", "80", "", "W2XX"},
    {"STN-C", "Sat Jun 27 18:04:00 2026", "N0CALL", "1D", "EMA", "40", "", "W3YY"},
    {"STN-C", "Sat Jun 27 18:20:00 2026", "W5ZZZ", "1E", "STX", "2M FM", "", "W3YY"},
};

void prepare_group(const TempDir& dir, const std::vector<FdContact>& own = kOwnLog) {
  prepare_fd_contest(dir);
  keep_fd_messages(dir);
  write_fd_contacts(dir, own);
  dir.write("net.fd", "on=0\nstation=STN-A\n");
  dir.write("bonus.fd", "power=LOW\nemergency_power=3\nmessages_handled=4\n");
}

// Continue the Field Day, type the mine entry W1AW 3A CT CW, then `then`.
FdKeys started(const std::string& then_menu, const std::string& then_item) {
  FdKeys k;
  k.text("y").key("Esc").text("O").text("M");
  k.text("W1AW").key("Tab").text("3A").key("Tab").text("CT").key("Tab").text("CW").key("F2");
  k.key("Enter").key("Esc").key("Esc");
  return k.key("Esc").text(then_menu).text(then_item);
}

ScenarioResult run_group(const TempDir& dir, const FdKeys& keys) {
  return run_fd(dir, keys, [](HeadlessConsole& con) {
    con.set_host_time(jun2026(28, 21, 0, 0));
    store_in_group_view(kOthers);
  });
}

TEST(FdGroupLog, ThreeStationsGiveOneCabrilloWithEachContactOnceAndTheDuplicatesListed) {
  TempDir dir;
  prepare_group(dir);
  // Logs, Export QSOs, the whole group; the window as preset (MULTI-OP, UNLIMITED for 3A,
  // LOW from the Bonus settings) writes both files.
  FdKeys keys = started("L", "E");
  keys.key("Down").key("Enter").key("F2");
  const ScenarioResult r = run_group(dir, keys);
  EXPECT_TRUE(fd_screen_has(r, "QSOs Exported: 6")) << r.screen_text();

  const std::string head = "W1AW          3A  CT  ";
  EXPECT_EQ(dir.read("group.log"),
            "START-OF-LOG: 3.0\r\n"
            "CALLSIGN: W1AW\r\n"
            "CONTEST: ARRL-FD\r\n"
            "LOCATION: CT\r\n"
            "CATEGORY-OPERATOR: MULTI-OP\r\n"
            "CATEGORY-ASSISTED: NON-ASSISTED\r\n"
            "CATEGORY-POWER: LOW\r\n"
            "CATEGORY-MODE: MIXED\r\n"
            "CATEGORY-BAND: ALL\r\n"
            "CATEGORY-TRANSMITTER: UNLIMITED\r\n"
            "CLAIMED-SCORE: 360\r\n"
            "CREATED-BY: Pellow-FD 1.0\r\n"
            "OPERATORS: K1ZZ W2XX W3YY N1QQ\r\n"
            "QSO: 14025 CW 2026-06-27 1801 " +
                head +
                "K1ABC         2A  CT\r\n"
                "QSO: 14250 PH 2026-06-27 1803 " +
                head +
                "K1ABC         2A  CT\r\n"
                "QSO: 7000 CW 2026-06-27 1804 " +
                head +
                "N0CALL        1D  EMA\r\n"
                "QSO: 3500 CW 2026-06-27 1810 " +
                head +
                "VE3AAA        3A  ONE\r\n"
                "QSO: 144 FM 2026-06-27 1820 " +
                head +
                "W5ZZZ         1E  STX\r\n"
                "QSO: 21030 CW 2026-06-27 1830 " +
                head +
                "JA1XYZ        1A  DX\r\n"
                "END-OF-LOG:\r\n");

  EXPECT_EQ(dir.read("groupdup.txt"),
            "Pellow-FD: contacts left out of the group's log as duplicates\r\n"
            "(the same call on the same band and mode class; the contact kept is named)\r\n"
            "\r\n"
            "Call          Band  Mode  Left out                           Kept\r\n"
            "K1ABC         20m   CW    STN-B    Sat Jun 27 18:02:00 2026  "
            "STN-A    Sat Jun 27 18:01:00 2026\r\n"
            "N0CALL        40m   CW    STN-A    Sat Jun 27 18:05:00 2026  "
            "STN-C    Sat Jun 27 18:04:00 2026\r\n"
            "\r\n"
            "Duplicates: 2\r\n");

  // The ADIF file: the same six contacts in the same order, each with its band and mode.
  const std::string adif = dir.read("group.adi");
  std::vector<std::string> records;
  for (std::size_t at = adif.find("<EOH>"); (at = adif.find("<CALL:", at)) != std::string::npos;
       ++at)
    records.push_back(adif.substr(at, adif.find("<EOR>", at) - at));
  const char* const expected[][3] = {{"K1ABC", "20m", "CW"},  {"K1ABC", "20m", "SSB"},
                                     {"N0CALL", "40m", "CW"}, {"VE3AAA", "80m", "CW"},
                                     {"W5ZZZ", "2m", "FM"},   {"JA1XYZ", "15m", "CW"}};
  ASSERT_EQ(records.size(), 6u) << adif;
  for (std::size_t i = 0; i < records.size(); ++i) {
    SCOPED_TRACE(records[i]);
    const std::string call = expected[i][0], band = expected[i][1], mode = expected[i][2];
    EXPECT_EQ(records[i].rfind("<CALL:" + std::to_string(call.size()) + ">" + call + " ", 0), 0u);
    EXPECT_NE(records[i].find("<BAND:" + std::to_string(band.size()) + ">" + band + " "),
              std::string::npos);
    EXPECT_NE(records[i].find("<MODE:" + std::to_string(mode.size()) + ">" + mode + " "),
              std::string::npos);
  }

  // This station's export is left as it was: only its own three contacts, its own score.
  EXPECT_FALSE(dir.exists("field.log"));
}

TEST(FdGroupLog, ThisStationsExportKeepsItsOwnContactsAndClaimsItsOwnScore) {
  TempDir dir;
  prepare_group(dir);
  FdKeys keys = started("L", "E");
  keys.key("Enter").key("F2");
  const ScenarioResult r = run_group(dir, keys);
  EXPECT_TRUE(fd_screen_has(r, "QSOs Exported: 3")) << r.screen_text();
  const std::string log = dir.read("field.log");
  // Its three contacts, 2 points each: 6 x 2 + 340.
  EXPECT_NE(log.find("CLAIMED-SCORE: 352\r\n"), std::string::npos) << log;
  EXPECT_NE(log.find("CATEGORY-POWER: LOW\r\n"), std::string::npos) << log;
  EXPECT_EQ(log.find("W2XX"), std::string::npos) << log;
  EXPECT_FALSE(dir.exists("group.log"));
  EXPECT_FALSE(dir.exists("groupdup.txt"));
}

TEST(FdGroupLog, TheSummarySheetHoldsTheFiguresOfTheEntryForm) {
  TempDir dir;
  prepare_group(dir);
  const ScenarioResult r = run_group(dir, started("P", "S"));
  const std::string sheet =
      "Pellow-FD Software          A R R L   F I E L D   D A Y   -   S U M M A R Y\r\n"
      "\r\n"
      "Call used: W1AW          Class: 3A    Section: CT\r\n"
      "\r\n"
      "                     CW            Phone          Digital              All\r\n"
      "Band       QSOs  Points     QSOs  Points     QSOs  Points     QSOs  Points\r\n"
      "80m           1       2        0       0        0       0        1       2\r\n"
      "40m           1       2        0       0        0       0        1       2\r\n"
      "20m           1       2        1       1        0       0        2       3\r\n"
      "15m           1       2        0       0        0       0        1       2\r\n"
      "2m            0       0        1       1        0       0        1       1\r\n"
      "Total         4       8        2       2        0       0        6      10\r\n"
      "\r\n"
      "QSO points ..............: 10\r\n"
      "Power multiplier ........: 2 (LOW)\r\n"
      "QSO points x multiplier .: 20\r\n"
      "Bonuses claimed:\r\n"
      "  100% emergency power (per TX)         3 x 100 =   300\r\n"
      "  Messages handled (10 each)            4 x  10 =    40\r\n"
      "Bonus points ............: 340\r\n"
      "Claimed score ...........: 360\r\n"
      "\r\n"
      "Transmitters ............: 3 (class 3A)\r\n"
      "Stations logging ........: 3: STN-A STN-B STN-C\r\n"
      "Participants ............: 4: K1ZZ W2XX W3YY N1QQ\r\n"
      "Contacts in the log .....: 6\r\n"
      "Duplicates left out .....: 2\r\n";
  EXPECT_EQ(dir.read("summary.txt"), sheet) << r.screen_text();
  const std::string printed = dir.read("lpt1.prn");
  EXPECT_NE(printed.find(sheet + "\f"), std::string::npos) << printed;
  EXPECT_TRUE(fd_screen_has(r, "Summary Printed.")) << r.screen_text();
}

TEST(FdGroupLog, AStationThatLoggedNothingExportsTheOthersContacts) {
  TempDir dir;
  prepare_group(dir, {});
  FdKeys keys = started("L", "E");
  keys.key("Down").key("Enter").key("F2");
  const ScenarioResult r = run_group(dir, keys);
  EXPECT_TRUE(fd_screen_has(r, "QSOs Exported: 5")) << r.screen_text();
  const std::string log = dir.read("group.log");
  // K1ABC on 20 CW and phone, N0CALL, VE3AAA, W5ZZZ: 2 + 1 + 2 + 2 + 1 = 8, x 2 + 340.
  EXPECT_NE(log.find("CLAIMED-SCORE: 356\r\n"), std::string::npos) << log;
  EXPECT_NE(log.find("OPERATORS: W2XX W3YY\r\n"), std::string::npos) << log;
  EXPECT_EQ(dir.read("groupdup.txt").find("Duplicates: 0\r\n") != std::string::npos, true);

  // This station's own export still says there is nothing to export.
  prepare_fd_contest(dir);
  FdKeys own = started("L", "E");
  own.key("Enter");
  const ScenarioResult alone = run_group(dir, own);
  EXPECT_TRUE(fd_screen_has(alone, "No QSOs in log.")) << alone.screen_text();
  EXPECT_FALSE(dir.exists("field.log"));
}

// Links planted under the names of the entry's files: nothing is written through them, the
// window says what could not be written, and the link stays.
TEST(FdGroupLog, NothingIsWrittenThroughALinkUnderTheEntrysFiles) {
  struct Case {
    std::vector<std::string> links;
    const char* menu;
    const char* item;
    std::vector<std::string> more;  // keys after the item
    const char* message;
  };
  const std::vector<Case> cases = {
      {{"bonus.fd"}, "O", "B", {"F2"}, "Cannot write BONUS.FD."},
      {{"bonus.fd.new"}, "O", "B", {"F2"}, "Cannot write BONUS.FD."},
      {{"group.log", "group.adi"}, "L", "E", {"Down", "Enter", "F2"}, "Cannot write group.log."},
      {{"groupdup.txt"}, "L", "E", {"Down", "Enter", "F2"}, "Cannot write GROUPDUP.TXT."},
      {{"summary.txt"}, "P", "S", {}, "Cannot write SUMMARY.TXT."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.links.front());
    TempDir dir, outside;
    prepare_group(dir);
    for (const std::string& name : c.links) {
      std::remove(dir.file(name).c_str());  // bonus.fd of the group is replaced by the link
      outside.write(name, "power=LOW\n");   // a bonus file that reads well through the link
      ASSERT_EQ(symlink(outside.file(name).c_str(), dir.file(name).c_str()), 0) << name;
    }
    FdKeys keys = started(c.menu, c.item);
    for (const std::string& k : c.more) keys.key(k);
    const ScenarioResult r = run_group(dir, keys);
    EXPECT_TRUE(fd_screen_has(r, c.message)) << r.screen_text();
    for (const std::string& name : c.links) {
      struct stat st;
      EXPECT_EQ(outside.read(name), "power=LOW\n") << name;
      EXPECT_TRUE(lstat(dir.file(name).c_str(), &st) == 0 && S_ISLNK(st.st_mode)) << name;
    }
  }
}

}  // namespace

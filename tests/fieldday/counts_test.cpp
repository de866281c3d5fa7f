// The Field Day rules against a real field.dat, in-process: the day key, the section-or-country
// rule, counting sections and countries when a contact is added, changed and erased, the
// duplicate rule when a contact is changed, the rebuild of the marks and the recount from the
// log, the browse orders and coming back to a contact, and the layout of pelfd.opt.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "fd_support.h"
#include "fieldday/contest.h"
#include "fieldday/fd_band.h"
#include "fieldday/fd_counts.h"
#include "fieldday/fd_entry.h"
#include "fieldday/fd_log.h"
#include "fieldday/fd_record.h"
#include "fieldday/fd_review.h"
#include "log/contact_flow.h"
#include "log/contest.h"
#include "log/lifecycle.h"
#include "log/log_files.h"
#include "log/log_listener.h"
#include "log/qso_entry.h"
#include "log/section_marks.h"
#include "platform/headless.h"
#include "review/browse.h"
#include "screen/video.h"
#include "shell/menu.h"
#include "shell/message.h"
#include "shell/startup.h"

using namespace fieldday;

namespace {

void set(char* field, std::size_t size, const std::string& value) {
  std::memset(field, ' ', size - 1);
  std::memcpy(field, value.data(), std::min(value.size(), size - 1));
  field[size - 1] = '\0';
}

// A fresh field.dat in a temporary directory, a small section list, the contest running.
class FdLog : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(getcwd(old_dir_, sizeof old_dir_), nullptr);
    ASSERT_EQ(chdir(dir_.path().c_str()), 0);
    pc_install_console(&con_);
    con_.set_host_time(jun2026(27, 18, 0, 0));
    current_contest = &fieldday::contest;
    message_time = 1;
    dir_.write("section.dat", "Heading\nCT  EMA ME  NH  RI  VT  WMA\nENY NLI NNJ\n");
    ASSERT_TRUE(read_section_file("section.dat"));
    ASSERT_EQ(kf_create(&log_file, "field.dat", record_buffer, kRecordBufferBytes), 0);
    qso = {};
    reset_counts();
    contest_running = 1;
    new_entry = 1;
    browse_order = 1;
    std::memset(saved_date_time, 0, sizeof saved_date_time);
  }
  void TearDown() override {
    kf_close(&log_file);
    // The runs forked after these tests start with nothing to carry to a clean form.
    for (auto* kept : {&last_band[0], &last_frequency[0], &last_operator[0]}) {
      const std::size_t n = std::strlen(kept);
      std::memset(kept, ' ', n);
    }
    contest_running = 0;
    current_contest = nullptr;
    pc_install_console(nullptr);
    ASSERT_EQ(chdir(old_dir_), 0);
  }

  // Types a contact into the variables as the form would hold it; `second` makes its stamp.
  void fill(const std::string& call, const std::string& section, const std::string& band) {
    qso = {};
    set(qso.call, sizeof qso.call, call);
    set(qso.exchange, sizeof qso.exchange, "2A");
    set(qso.section, sizeof qso.section, section);
    set(qso.band, sizeof qso.band, band);
    set(qso.frequency, sizeof qso.frequency, "");
    set(qso.operator_, sizeof qso.operator_, "");
  }

  // The F3 action on a typed contact; a second passes between contacts so that each has a
  // time stamp of its own.
  void add(const std::string& call, const std::string& section, const std::string& band = "20") {
    fill(call, section, band);
    save_before_key();
    con_.advance_ms(1000);
    add_contact();
  }

  // Brings a logged contact into the form as paging would, and keeps what the entry loop
  // keeps before a key.
  void show(const std::string& call, const std::string& band) {
    char key[13];
    set(key, sizeof key, call);
    int r = kf_find(&log_file, 1, key, 'S', KF_FIND_EXACT);
    while (r == 0) {
      ASSERT_EQ(kf_read(&log_file, qso_table), 0);
      if (std::string(qso.band, band.size()) == band) break;
      r = kf_step(&log_file, 1, KF_STEP_NEXT);
    }
    ASSERT_EQ(r, 0) << call << " on " << band;
    new_entry = 0;
    save_before_key();
  }

  // The F6 action on the contact shown, answered 'y', with its bookkeeping.
  void erase(const std::string& call, const std::string& band = "20") {
    const std::size_t before = dump_count();
    show(call, band);
    con_.type("y");
    erase_qso();
    EXPECT_EQ(dump_count(), before - 1) << call << " on " << band;
  }

  // The F4 action on the shown contact with a new section (or band): 0 when the log holds the
  // change afterwards, -1 when the duplicate rule refused it. The variables are left as the
  // change left them.
  int change(const std::string& call, const std::string& band, const std::string& new_section,
             const std::string& new_band) {
    show(call, band);
    if (!new_section.empty()) set(qso.section, sizeof qso.section, new_section);
    if (!new_band.empty()) set(qso.band, sizeof qso.band, new_band);
    const FieldDayQso wanted = qso;
    change_shown_qso();
    const FieldDayQso after = qso;
    const bool stored = kf_find(&log_file, 3, wanted.date_time, 'S', KF_FIND_EXACT) == 0 &&
                        kf_read(&log_file, qso_table) == 0 &&
                        std::strcmp(qso.section, wanted.section) == 0 &&
                        std::strcmp(qso.band, wanted.band) == 0;
    qso = after;
    if (stored) locate_saved_qso(browse_order);
    return stored ? 0 : -1;
  }

  // Contacts in the log (key 3).
  std::size_t dump_count() {
    const FieldDayQso kept = qso;
    std::size_t n = 0;
    for (int r = kf_step(&log_file, 3, KF_STEP_FIRST); r == 0;
         r = kf_step(&log_file, 3, KF_STEP_NEXT))
      ++n;
    qso = kept;
    return n;
  }

  bool marked(const std::string& section) {
    const int p = section_text_position(section.c_str());
    return p >= 0 && sections_marks[(p - kSectionFirstCell) / 4] == '1';
  }

  static std::string figure(const char* text) {
    std::string s = text;
    return s.substr(0, s.find(' '));
  }

  TempDir dir_;
  HeadlessConsole con_;
  char old_dir_[4096];
};

TEST(FdDayKey, DayNumbersCountMonthsWithoutLeapYears) {
  struct Case {
    const char* date_time;
    int day;
  };
  const Case cases[] = {
      {"Sat Jun 27 18:00:00 2026\n", 126 * 365 + 27 + 151},
      {"Sun Jun 28 00:00:01 2026\n", 126 * 365 + 28 + 151},
      {"Mon Jan 01 00:00:00 1900\n", 1},
      {"Thu Dec 31 23:59:59 1998\n", 98 * 365 + 31 + 334},
      {"Sat Mar 01 10:00:00 1992\n", 92 * 365 + 1 + 59},
      {"Sat Xyz 05 10:00:00 1994\n", 94 * 365 + 5 + 334},  // not a month: December
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.date_time);
    EXPECT_EQ(day_number(c.date_time), c.day);
    char key[26];
    day_key_text(c.date_time, key);
    std::string expected(25, '0');
    for (int bit = 0; bit < 16; ++bit)
      if ((c.day >> bit) & 1) expected[24 - bit] = '1';
    EXPECT_EQ(std::string(key), expected);
  }
  // Later days sort later as text.
  char sat[26], sun[26];
  day_key_text("Sat Jun 27 23:59:59 2026\n", sat);
  day_key_text("Sun Jun 28 00:00:00 2026\n", sun);
  EXPECT_LT(std::string(sat), std::string(sun));
}

TEST_F(FdLog, ASectionIsAtMostThreeCharactersFoundInSectionDat) {
  struct Case {
    const char* text;
    bool section;
  };
  const Case cases[] = {
      {"CT                       ", true},  {"CT", true},     {"ENY                      ", true},
      {"CTX                      ", false}, {" CT", false},   {"JAPAN                    ", false},
      {"XYZ                      ", false}, {"CT   X", true}, {"EMA  ", true},
      {"                         ", false}, {"", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("'") + c.text + "'");
    EXPECT_EQ(section_text_position(c.text) >= 0, c.section);
  }
  EXPECT_EQ(section_text_position("CT"), 44);
  EXPECT_EQ(section_text_position("ENY"), 88);
}

TEST_F(FdLog, CountsFollowAddsAndErasesOfSectionsAndCountries) {
  add("K1ABC", "CT");
  add("K1DEF", "CT");
  add("JA1XYZ", "JAPAN");
  EXPECT_EQ(qso_count, 3);
  EXPECT_EQ(sections_count, 1);
  EXPECT_EQ(countries_count, 1);
  EXPECT_EQ(figure(qso_count_text), "3");
  EXPECT_EQ(figure(sections_text), "1");
  EXPECT_EQ(figure(countries_text), "1");

  erase("K1ABC");  // CT is still in the log
  EXPECT_EQ(sections_count, 1);
  EXPECT_TRUE(marked("CT"));
  EXPECT_EQ(countries_count, 1);
  erase("K1DEF");  // the last CT goes
  EXPECT_EQ(sections_count, 0);
  EXPECT_FALSE(marked("CT"));
  EXPECT_EQ(figure(sections_text), "0");
  erase("JA1XYZ");
  EXPECT_EQ(countries_count, 0);
  EXPECT_EQ(qso_count, 0);
  EXPECT_EQ(figure(countries_text), "0");
  EXPECT_EQ(figure(qso_count_text), "0");
}

TEST_F(FdLog, AnUnlistedThreeLetterTextIsACountryUntilItsContactGoes) {
  add("XX9AA", "XYZ");
  EXPECT_EQ(countries_count, 1);
  EXPECT_EQ(sections_count, 0);
  erase("XX9AA");
  EXPECT_EQ(countries_count, 0);
}

TEST_F(FdLog, ChangingASectionOrCountryMovesTheCounts) {
  add("JA1XYZ", "JAPAN");
  EXPECT_EQ(countries_count, 1);
  ASSERT_EQ(change("JA1XYZ", "20", "GERMANY", ""), 0);
  EXPECT_EQ(countries_count, 1) << "one counted, one uncounted";
  EXPECT_EQ(figure(countries_text), "1");
  ASSERT_EQ(change("JA1XYZ", "20", "CT", ""), 0);
  EXPECT_EQ(countries_count, 0);
  EXPECT_EQ(sections_count, 1);
  ASSERT_EQ(change("JA1XYZ", "20", "CT", ""), 0);  // the same text: nothing moves
  EXPECT_EQ(sections_count, 1);
  add("K1ABC", "EMA");
  ASSERT_EQ(change("JA1XYZ", "20", "EMA", ""), 0);  // CT goes, EMA stays marked once
  EXPECT_FALSE(marked("CT"));
  EXPECT_TRUE(marked("EMA"));
  EXPECT_EQ(sections_count, 1);
  EXPECT_EQ(qso_count, 2);
  // The changed contact is the one shown afterwards.
  EXPECT_EQ(std::string(qso.call, 6), "JA1XYZ");
}

TEST_F(FdLog, ChangingTheBandOntoATakenBandIsADuplicate) {
  add("N0CALL", "CT", "20");
  add("N0CALL", "CT", "40");
  EXPECT_EQ(qso_count, 2);
  EXPECT_EQ(change("N0CALL", "40", "", "20"), -1);
  // The refused change shows the contact on 40 again, unchanged in the log; the log is on it.
  EXPECT_EQ(std::string(qso.band, 2), "40");
  show("N0CALL", "40");
  // Another field of a contact leaves the rule alone: the contact itself is passed over.
  EXPECT_EQ(change("N0CALL", "20", "EMA", ""), 0);
  EXPECT_EQ(change("N0CALL", "40", "", "15"), 0);
  EXPECT_EQ(sections_count, 2);
}

TEST_F(FdLog, AContactTheLogRefusesLeavesTheCountsAsTheyWere) {
  add("K1ABC", "CT");
  ASSERT_EQ(kf_close(&log_file), 0);  // the log is gone: every store fails
  con_.script({"Esc", "Esc"});        // closes the error box of each refusal
  add("JA1XYZ", "JAPAN");
  add("K1DEF", "EMA");
  EXPECT_EQ(con_.keys_left(), 0u) << "a box for each";
  EXPECT_EQ(qso_count, 1);
  EXPECT_EQ(countries_count, 0);
  EXPECT_EQ(sections_count, 1);
  EXPECT_FALSE(marked("EMA"));
  ASSERT_EQ(kf_open(&log_file, "field.dat", record_buffer, kRecordBufferBytes), 0);
}

TEST_F(FdLog, RebuildAndRecountReadTheLog) {
  add("K1ABC", "CT");
  add("K1DEF", "CT");
  add("W2AA", "ENY");
  add("JA1XYZ", "JAPAN");
  add("JA2XYZ", "JAPAN");
  add("DL1AA", "GERMANY");
  add("XX9AA", "XYZ");
  clear_section_marks();
  qso_count = countries_count = 255;  // what a damaged options file might say
  rebuild_sections();
  EXPECT_EQ(sections_count, 2);
  EXPECT_TRUE(marked("CT"));
  EXPECT_TRUE(marked("ENY"));
  EXPECT_FALSE(marked("EMA"));
  EXPECT_EQ(figure(sections_text), "2");
  recount_from_log();
  EXPECT_EQ(qso_count, 7);
  EXPECT_EQ(countries_count, 3);
}

TEST_F(FdLog, BrowseOrdersPointersAndLocatingByTheTimeStamp) {
  EXPECT_EQ(next_order(1), 2);
  EXPECT_EQ(next_order(2), 4);
  EXPECT_EQ(next_order(4), 1);
  for (int order : {1, 2, 4}) {
    browse_order = order;
    draw_order_pointer();
    const int rows[] = {5, 7, 14};
    for (int row : rows) {
      const bool here = row == (order == 1 ? 5 : order == 2 ? 7 : 14);
      EXPECT_EQ(pc_video_page()[row * 160] == 0x10, here) << "order " << order << " row " << row;
    }
  }
  add("K1ABC", "CT");
  add("K1DEF", "CT");
  add("K1GHI", "CT");
  // The second contact of the section comes back in section order, not the first one.
  show("K1DEF", "20");
  ASSERT_EQ(locate_saved_qso(2), 0);
  EXPECT_EQ(std::string(qso.call, 5), "K1DEF");
  ASSERT_EQ(kf_step(&log_file, 2, KF_STEP_NEXT), 0);
  ASSERT_EQ(kf_read(&log_file, qso_table), 0);
  EXPECT_EQ(std::string(qso.call, 5), "K1GHI");
  std::memcpy(saved_date_time, "Mon Jan 01 00:00:00 1900\n", 26);
  EXPECT_EQ(locate_saved_qso(4), -1);
}

TEST_F(FdLog, SaturdayContactsComeBeforeSundayInTimeTextOrder) {
  con_.set_host_time(jun2026(28, 0, 5, 0));  // Sunday
  add("K2SUN", "ENY");
  con_.set_host_time(jun2026(27, 23, 59, 0));  // Saturday, logged later from paper
  add("K1SAT", "CT");
  ASSERT_EQ(kf_step(&log_file, 3, KF_STEP_FIRST), 0);
  ASSERT_EQ(kf_read(&log_file, qso_table), 0);
  EXPECT_EQ(std::string(qso.date_time, 3), "Sat");
  ASSERT_EQ(kf_step(&log_file, 4, KF_STEP_FIRST), 0);  // day order agrees
  ASSERT_EQ(kf_read(&log_file, qso_table), 0);
  EXPECT_EQ(std::string(qso.call, 5), "K1SAT");
  // Begin QSO in day order shows the Saturday contact, Ending QSO the Sunday one.
  browse_order = 4;
  menu_result = 2;
  begin_ending_qso(2, 2);
  EXPECT_EQ(std::string(qso.call, 5), "K1SAT");
  menu_result = 3;
  begin_ending_qso(2, 3);
  EXPECT_EQ(std::string(qso.call, 5), "K2SUN");
}

TEST_F(FdLog, ContactsOfOneSecondTakeTheNextFreeSeconds) {
  // The clock stands at 18:59:59 for three contacts and at 23:59:59 for two more.
  con_.set_host_time(jun2026(27, 18, 59, 59));
  for (const char* call : {"K1AAA", "K1BBB", "K1CCC"}) {
    fill(call, "CT", "20");
    add_contact();
  }
  con_.set_host_time(jun2026(27, 23, 59, 59));
  for (const char* call : {"K1DDD", "K1EEE"}) {
    fill(call, "CT", "20");
    add_contact();
  }
  std::vector<std::string> stamps;
  for (int r = kf_step(&log_file, 4, KF_STEP_FIRST); r == 0;
       r = kf_step(&log_file, 4, KF_STEP_NEXT)) {
    ASSERT_EQ(kf_read(&log_file, qso_table), 0);
    stamps.push_back(std::string(qso.call, 5) + " " + std::string(qso.date_time, 24));
  }
  EXPECT_EQ(stamps, (std::vector<std::string>{
                        "K1AAA Sat Jun 27 18:59:59 2026", "K1BBB Sat Jun 27 19:00:00 2026",
                        "K1CCC Sat Jun 27 19:00:01 2026", "K1DDD Sat Jun 27 23:59:59 2026",
                        "K1EEE Sat Jun 27 23:59:59 2026"}))
      << "the day is never changed";
  EXPECT_EQ(qso_count, 5);
}

TEST_F(FdLog, AnEraseInALogOfSharedTimeTextsTakesTheContactShown) {
  // A log written before every time text was unique: two contacts of one second.
  for (const char* call : {"K1AAA", "K1BBB"}) {
    fill(call, "CT", "20");
    std::snprintf(qso.date_time, sizeof qso.date_time, "Sat Jun 27 18:00:00 2026\n");
    day_key_text(qso.date_time, qso.day_key);
    ASSERT_EQ(kf_add(&log_file, qso_table), 0);
  }
  erase("K1BBB");
  ASSERT_EQ(kf_step(&log_file, 1, KF_STEP_FIRST), 0);
  ASSERT_EQ(kf_read(&log_file, qso_table), 0);
  EXPECT_EQ(std::string(qso.call, 5), "K1AAA");
  EXPECT_NE(kf_step(&log_file, 1, KF_STEP_NEXT), 0) << "one contact left";
}

TEST_F(FdLog, ARefusedChangeTakesBackTheNewTextsCount) {
  add("JA1XYZ", "JAPAN");
  show("JA1XYZ", "20");
  std::snprintf(qso.section, sizeof qso.section, "%-25s", "GERMANY");
  ASSERT_EQ(change_checks(), 0);
  EXPECT_EQ(countries_count, 2) << "GERMANY counted before the store";
  change_done(KF_WRITE_ERROR);  // the store failed
  EXPECT_EQ(countries_count, 1);
}

TEST(FdOptions, TheCountsInOneByteEachAndTheDupeRuleLast) {
  qso_count = 300;
  countries_count = 7;
  op_seconds = 5400.0;
  dupe_rule = DupeRule::band_text;
  std::uint8_t file[20] = {};
  store_totals(file);
  EXPECT_EQ(file[19], 1) << "the band-text rule";
  EXPECT_EQ(file[9], 300 & 0xFF);
  EXPECT_EQ(file[10], 7);
  EXPECT_DOUBLE_EQ(options_get_double(file + 11), 5400.0);
  qso_count = countries_count = 0;
  op_seconds = 0.0;
  dupe_rule = DupeRule::band_and_mode;
  load_totals(file, 20);
  EXPECT_EQ(qso_count, 44);
  EXPECT_EQ(countries_count, 7);
  EXPECT_DOUBLE_EQ(op_seconds, 5400.0);
  EXPECT_EQ(dupe_rule, DupeRule::band_text);
  EXPECT_STREQ(dupe_rule_item_text, " Dupes By Band ");
  // A file of 19 bytes (written before the rule could be chosen): the band and mode rule.
  load_totals(file, 19);
  EXPECT_EQ(dupe_rule, DupeRule::band_and_mode);
  EXPECT_STREQ(dupe_rule_item_text, " Dupes By Mode ");
  EXPECT_DOUBLE_EQ(op_seconds, 5400.0);
  file[19] = 0xA5;  // a damaged byte: the band and mode rule as well
  load_totals(file, 20);
  EXPECT_EQ(dupe_rule, DupeRule::band_and_mode);
  load_totals(file, 10);  // a short file: what is missing takes its initial value
  EXPECT_EQ(qso_count, 44);
  EXPECT_EQ(countries_count, 0);
  EXPECT_DOUBLE_EQ(op_seconds, 0.0);
  EXPECT_EQ(fieldday_options.size, 20);
}

// What the log tells its listener, one line per call, in order.
std::vector<std::string> heard;

std::string text_of(const char* s) {
  std::string t = s;
  t.erase(t.find_last_not_of(" \n") + 1);
  return t;
}

const LogListener kRecordingListener = {
    .start = nullptr,
    .added =
        [](const FieldDesc*) {
          heard.push_back("added " + text_of(qso.call) + " " + text_of(qso.band));
        },
    .changed =
        [](const char* old_id, const FieldDesc*) {
          heard.push_back("changed " + text_of(old_id) + " to " + text_of(qso.band));
        },
    .erased = [](const char* id) { heard.push_back("erased " + text_of(id)); },
    .cleared = [] { heard.push_back("cleared"); },
    .vet =
        [](const char* call, const char* band, const char* key, const std::string&) {
          heard.push_back(std::string("vet ") + key + " " + text_of(call) + " " + text_of(band));
          return text_of(call) == "W9NO" ? -1 : 0;  // the listener refuses this one
        },
    .form_cleared = nullptr,
};

TEST_F(FdLog, TheLogTellsItsListenerWhatItAcknowledged) {
  static Contest rules = fieldday::contest;
  rules.listener = &kRecordingListener;
  current_contest = &rules;
  heard.clear();
  add("K1ABC", "CT", "20");
  const std::string stamp = text_of(qso.date_time);
  ASSERT_FALSE(stamp.empty());
  add("K1ABC", "CT", "20");  // the own log's duplicate: the listener is not asked
  add("W9NO", "EMA", "20");  // refused by the listener: not stored, nothing added
  EXPECT_EQ(dump_count(), 1u);
  EXPECT_FALSE(marked("EMA")) << "nothing counted for the refused contact";
  EXPECT_EQ(change("K1ABC", "20", "ENY", ""), 0);  // call and band kept: not asked
  EXPECT_EQ(change("K1ABC", "20", "", "40"), 0);
  erase("K1ABC", "40");
  const std::vector<std::string> expected = {
      "vet F3 K1ABC 20", "added K1ABC 20",
      "vet F3 W9NO 20",  "changed " + stamp + " to 20",
      "vet F4 K1ABC 40", "changed " + stamp + " to 40",
      "erased " + stamp,
  };
  EXPECT_EQ(heard, expected);
  current_contest = &fieldday::contest;
}

}  // namespace

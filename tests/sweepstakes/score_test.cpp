// Score, rate and sections worked against a real log: the rebuild from the log, the updates
// after an add, an erase and a change, the search for another counting contact of a section,
// and figures beyond 16 bits.
#include "sweepstakes/score.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "log/lifecycle.h"
#include "log/qso_entry.h"
#include "platform/headless.h"
#include "scenario.h"
#include "ss_support.h"
#include "sweepstakes/contest.h"
#include "sweepstakes/ss_entry.h"
#include "sweepstakes/ss_log.h"

namespace {

// A fresh log in a temporary directory, a small section list, the contest running.
class ScoreLog : public ::testing::Test {
 protected:
  // The directory changes first because the section file and the log are opened by bare names and
  // must land in the temporary directory. The log has to exist before a test stores a contact, and
  // the totals, marks and figures start from zero or blank so that each test can expect exact
  // numbers.
  void SetUp() override {
    ASSERT_NE(getcwd(old_dir_, sizeof old_dir_), nullptr);
    ASSERT_EQ(chdir(dir_.path().c_str()), 0);
    pc_install_console(&con_);
    current_contest = &sweepstakes::contest;
    set_sections("Heading\nCT  EMA ME  NH  RI  VT  WMA\nENY NLI NNJ\n");
    ASSERT_EQ(kf_create(&log_file, "sweep.dat", record_buffer, kRecordBufferBytes), 0);
    next_serial = 1;
    points_total = 0.0;
    op_seconds = 0.0;
    clear_section_marks();
    blank_figures();
    contest_running = 1;
    new_entry = 1;
    browse_order = 1;
  }
  // Runs before the members are destroyed: the console is uninstalled while con_ still exists, so
  // no pointer to a dead object stays behind, and the log is closed and the old directory restored
  // while dir_ is still there.
  void TearDown() override {
    kf_close(&log_file);
    pc_install_console(nullptr);
    reset_program_state();
    ASSERT_EQ(chdir(old_dir_), 0);
  }

  void set_sections(const std::string& text) {
    dir_.write("section.dat", text);
    ASSERT_TRUE(read_section_file("section.dat"));
  }

  // Clears the whole field first, so no bytes of a longer earlier value remain, then copies at
  // most size - 1 characters. The last byte stays zero, and a value that is too long is cut
  // without an error.
  static void set(char* field, std::size_t size, const char* value) {
    std::memset(field, 0, size);
    const std::size_t n = std::strlen(value);
    std::memcpy(field, value, n < size - 1 ? n : size - 1);
  }

  // Stores one contact as adding does; its points are '1' or '0'.
  void log_contact(const char* call, const char* section, const char* points) {
    set(qso.call, sizeof qso.call, call);
    set(qso.section, sizeof qso.section, section);
    set(qso.points, sizeof qso.points, points);
    set(qso.number_received, sizeof qso.number_received, "1   ");
    set(qso.precedence, sizeof qso.precedence, "A");
    set(qso.check, sizeof qso.check, "99");
    stamp_sequence();
    ASSERT_EQ(kf_add(&log_file, qso_table), 0) << call;
  }

  // Adds a contact and scores it as the F3 action does.
  void add_and_score(const char* call, const char* section, const char* points) {
    // The section is marked before the score is updated, since the score is points times sections:
    // the first counting contact must show 2 x 1 = 2. A contact with points '0' is stored but
    // marks nothing.
    log_contact(call, section, points);
    if (qso.points[0] != '0') mark_section(section_position(2), 1);
    update_score(1, 0);
  }

  // Finds a contact by call and keeps its values as the entry loop does before a key.
  void show(const char* call) {
    char key[13];
    set(key, sizeof key, call);
    // The find only positions the log on the call; the read then brings the record into qso. The
    // values kept afterwards are the old ones that update_score compares with when the contact is
    // changed or erased.
    ASSERT_EQ(kf_find(&log_file, 1, key, 'S', KF_FIND_EXACT), 0) << call;
    ASSERT_EQ(kf_read(&log_file, qso_table), 0);
    new_entry = 0;
    sweepstakes::save_before_key();
  }

  // Changes the shown contact as F4 does and updates the score.
  void change(const char* section, const char* points) {
    set(qso.section, sizeof qso.section, section);
    set(qso.points, sizeof qso.points, points);
    // Taken while qso.section holds the new section. The record is rewritten before the score is
    // updated, so a search of the log for another counting contact meets the new values and not
    // the old ones.
    const int position = section_position(1);
    ASSERT_EQ(kf_rewrite(&log_file, qso_table), 0);
    update_score(3, position);
  }

  // Overwrites qso.section, so a test that goes on to change the contact must show it again first.
  // Section cells are four characters wide: a position of kSectionFirstCell + 8 is mark 2. A
  // negative position, for a section not in the list, counts as unmarked.
  bool marked(const char* section) {
    std::strcpy(qso.section, section);
    const int p = section_position(2);
    return p >= 0 && sections_marks[(p - kSectionFirstCell) / 4] == '1';
  }

  // Cuts the blank padding at the first blank, so "12      " gives "12"; a text without a blank
  // comes back whole.
  std::string figure(const char* text) {
    std::string s = text;
    return s.substr(0, s.find(' '));
  }

  TempDir dir_;
  HeadlessConsole con_;
  char old_dir_[4096];
};

TEST_F(ScoreLog, RebuildMarksSectionsWithACountingContactOnly) {
  log_contact("W1AW        ", "CT ", "1");
  log_contact("K1ABC       ", "CT ", "1");
  log_contact("N1XYZ       ", "EMA", "0");
  log_contact("W2XX        ", "NLI", "0");
  log_contact("W2YY        ", "NLI", "1");  // the second contact of the section counts
  // log_contact does not touch the totals, so the points are set by hand: three counting contacts
  // at 2 each. The rebuild finds the two sections and shows 2 x 6 = 12.
  points_total = 6.0;
  rebuild_sections();
  EXPECT_EQ(sections_count, 2);
  EXPECT_TRUE(marked("CT "));
  EXPECT_FALSE(marked("EMA"));
  EXPECT_TRUE(marked("NLI"));
  EXPECT_EQ(figure(score_text), "12");
  EXPECT_EQ(figure(sections_text), "2");
}

TEST_F(ScoreLog, AnUnreadableFirstContactOfASectionDoesNotUnmarkIt) {
  log_contact("W1AW        ", "CT ", "1");
  log_contact("W2XX        ", "NLI", "0");  // the first of its section in the section index
  log_contact("W2YY        ", "NLI", "1");
  ASSERT_EQ(kf_close(&log_file), 0);
  // W2XX's points byte changes on the disk: its record no longer matches its checksum.
  std::string bytes = dir_.read("sweep.dat");
  // The explicit length 6 keeps the zero bytes in the pattern, and the split literal stops the
  // digit 0 from being read as part of the hex escape. The search starts at the call, so an
  // earlier contact's bytes cannot match; the points byte is the third of the match.
  const std::size_t at = bytes.find(std::string("\x06\x00"
                                                "0\x00\xff\xff",
                                                6),
                                    bytes.find("W2XX"));
  ASSERT_NE(at, std::string::npos);
  bytes[at + 2] = '7';
  dir_.write("sweep.dat", bytes);
  ASSERT_EQ(kf_open(&log_file, "sweep.dat", record_buffer, kRecordBufferBytes), 0);
  // Proves the damage before the rebuild is tried: the contact is still found by its call, but
  // reading its record fails.
  ASSERT_EQ(kf_find(&log_file, 1, "W2XX        ", 'S', KF_FIND_EXACT), 0);
  ASSERT_EQ(kf_read(&log_file, qso_table), KF_RECORD_DAMAGED);
  rebuild_sections();
  EXPECT_TRUE(marked("NLI")) << "a later contact of the section reads fine";
  EXPECT_TRUE(marked("CT "));
  EXPECT_EQ(sections_count, 2);
}

TEST_F(ScoreLog, RebuildDoesNothingWhileStopped) {
  log_contact("W1AW        ", "CT ", "1");
  contest_running = 0;
  rebuild_sections();
  EXPECT_EQ(sections_count, 0);
  EXPECT_EQ(std::string(score_text), "        ");
}

TEST_F(ScoreLog, RebuildKeepsTheContactInTheForm) {
  log_contact("W1AW        ", "CT ", "1");
  set(qso.call, sizeof qso.call, "K9TYPED     ");
  // The form holds a call that is not in the log, so it would show if the rebuild left a logged
  // record in qso.
  rebuild_sections();
  EXPECT_STREQ(qso.call, "K9TYPED     ");
}

TEST_F(ScoreLog, AddsCountTwoPointsPerContactAndEachSectionOnce) {
  add_and_score("W1AW        ", "CT ", "1");
  EXPECT_EQ(figure(score_text), "2");
  EXPECT_EQ(figure(sections_text), "1");
  add_and_score("K1ABC       ", "CT ", "1");
  EXPECT_EQ(figure(score_text), "4");
  EXPECT_EQ(sections_count, 1);
  add_and_score("N1XYZ       ", "EMA", "0");
  EXPECT_DOUBLE_EQ(points_total, 4.0) << "a contact with Pnts 0 does not count";
  EXPECT_EQ(sections_count, 1);
  // The third counting contact brings a second section: 6 points x 2 sections = 12. The zero-point
  // contact before it had left EMA unmarked.
  add_and_score("W1EMA       ", "EMA", "1");
  EXPECT_EQ(figure(score_text), "12");
}

TEST_F(ScoreLog, RateIsContactsPerHourAndZeroBeforeAnyTimeIsCounted) {
  add_and_score("W1AW        ", "CT ", "1");
  // With op_seconds at 0 there is nothing to divide by, and the figure must be 0 rather than
  // blank.
  EXPECT_EQ(figure(rate_text), "0") << "no operating time yet";
  op_seconds = 1800.0;
  add_and_score("K1ABC       ", "CT ", "1");
  EXPECT_EQ(figure(rate_text), "4");  // 2 contacts in half an hour
}

TEST_F(ScoreLog, WhileStoppedTheTotalsChangeButNotTheFigures) {
  contest_running = 0;
  add_and_score("W1AW        ", "CT ", "1");
  EXPECT_DOUBLE_EQ(points_total, 2.0);
  EXPECT_EQ(sections_count, 1);
  EXPECT_EQ(std::string(score_text), "        ");
  EXPECT_EQ(std::string(sections_text), "    ");
}

TEST_F(ScoreLog, AScoreBeyond16BitsIsShownInFull) {
  // 80 sections, one contact each, and 840 points (420 contacts).
  std::string text = "Heading\n";
  for (int line = 0; line < 8; ++line) {
    for (int cell = 0; cell < 10; ++cell) {
      char name[5];
      std::snprintf(name, sizeof name, "%c%c%d ", 'A' + line, 'A' + cell, line % 10);
      text += name;
    }
    text += "\n";
  }
  set_sections(text);
  for (int i = 0; i < 80; ++i) {
    char call[13], section[4];
    std::snprintf(call, sizeof call, "W%04d       ", i);
    std::snprintf(section, sizeof section, "%c%c%d", 'A' + i / 10, 'A' + i % 10, (i / 10) % 10);
    log_contact(call, section, "1");
  }
  // The 80 contacts alone would be worth 160 points. The larger total is set directly, and 80 x
  // 840 = 67200 passes 65535, the most an unsigned 16-bit number holds.
  points_total = 840.0;
  rebuild_sections();
  EXPECT_EQ(sections_count, 80);
  EXPECT_EQ(figure(score_text), "67200");
  // AA0 is already worked, so the add brings two points and no section.
  add_and_score("W1NEW       ", "AA0", "1");
  EXPECT_EQ(figure(score_text), "67360") << "80 x 842 after an add";
}

TEST_F(ScoreLog, SectionStillWorkedFindsAnotherCountingContact) {
  log_contact("W1AW        ", "CT ", "0");
  log_contact("K1ABC       ", "CT ", "1");
  log_contact("N1XYZ       ", "EMA", "0");
  std::strcpy(qso.section, "CT ");
  // The section to look for is passed in qso.section. 99 means a counting contact was found; here
  // the search must step past W1AW, which has points '0', to reach K1ABC.
  EXPECT_EQ(section_still_worked(), 99);
  std::strcpy(qso.section, "EMA");
  EXPECT_EQ(section_still_worked(), -1) << "the only contact does not count; the step ends";
  std::strcpy(qso.section, "ME ");
  EXPECT_EQ(section_still_worked(), -1) << "no contact of the section";
}

TEST_F(ScoreLog, EraseTakesTheErasedContactsPointsOff) {
  add_and_score("W1AW        ", "CT ", "1");
  add_and_score("K1ABC       ", "EMA", "1");
  show("K1ABC       ");
  // The record is deleted before the search, which would otherwise find the erased contact itself
  // and leave EMA marked. The mark goes before the score is updated, giving 2 points x 1 section =
  // 2.
  ASSERT_EQ(kf_delete(&log_file, qso_table), 0);
  const int position = section_position(1);
  if (section_still_worked() != 99) mark_section(position, 0);
  update_score(2, 0);
  EXPECT_DOUBLE_EQ(points_total, 2.0);
  EXPECT_EQ(sections_count, 1);
  EXPECT_EQ(figure(score_text), "2");
}

TEST_F(ScoreLog, ChangingPointsToZeroOnTheOnlyContactUnmarksTheSection) {
  add_and_score("W1AW        ", "CT ", "1");
  add_and_score("K1ABC       ", "EMA", "1");
  show("K1ABC       ");
  change("EMA", "0");
  EXPECT_FALSE(marked("EMA"));
  EXPECT_EQ(sections_count, 1);
  EXPECT_DOUBLE_EQ(points_total, 2.0);
  EXPECT_EQ(figure(score_text), "2");
  // Shown again because marked() wrote to qso.section, and because the kept values must now be
  // those of the zero-point record. Counting again gives 4 points x 2 sections = 8.
  show("K1ABC       ");
  change("EMA", "1");
  EXPECT_TRUE(marked("EMA"));
  EXPECT_EQ(figure(score_text), "8");
}

TEST_F(ScoreLog, ChangingPointsToZeroKeepsASectionAnotherContactCounts) {
  add_and_score("W1AW        ", "CT ", "1");
  add_and_score("K1ABC       ", "CT ", "1");
  show("K1ABC       ");
  // W1AW still counts for CT, so only the two points of K1ABC go.
  change("CT ", "0");
  EXPECT_TRUE(marked("CT "));
  EXPECT_DOUBLE_EQ(points_total, 2.0);
}

TEST_F(ScoreLog, MovingAContactToAnotherSectionMovesTheMark) {
  add_and_score("W1AW        ", "CT ", "1");
  add_and_score("K1ABC       ", "EMA", "1");
  show("K1ABC       ");
  change("NH ", "1");
  EXPECT_FALSE(marked("EMA")) << "no contact of EMA is left";
  EXPECT_TRUE(marked("NH "));
  EXPECT_EQ(sections_count, 2);
  EXPECT_DOUBLE_EQ(points_total, 4.0) << "-2 then +2";
  EXPECT_STREQ(qso.call, "K1ABC       ") << "the changed contact is shown again";
}

TEST_F(ScoreLog, MovingAContactIntoAWorkedSectionKeepsTheTotal) {
  add_and_score("W1AW        ", "CT ", "1");
  add_and_score("K1ABC       ", "EMA", "1");
  show("K1ABC       ");
  // EMA loses its only contact and CT was marked already, so the sections drop from 2 to 1 while
  // the points go down 2 and up 2.
  change("CT ", "1");
  EXPECT_EQ(sections_count, 1);
  EXPECT_DOUBLE_EQ(points_total, 4.0);
}

TEST_F(ScoreLog, MovingAZeroPointContactChangesNoTotal) {
  add_and_score("W1AW        ", "CT ", "1");
  add_and_score("K1ABC       ", "EMA", "0");
  show("K1ABC       ");
  // With points '0' before and after, nothing is taken off or added, and the new section gets no
  // mark.
  change("NH ", "0");
  EXPECT_DOUBLE_EQ(points_total, 2.0);
  EXPECT_FALSE(marked("NH "));
  EXPECT_EQ(sections_count, 1);
}

}  // namespace

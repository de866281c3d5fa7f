// Field Day's score on values: band and mode classes, the duplicate rule, points, power,
// bonuses, and the group's one log, with scores worked out by hand.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fieldday/fd_score.h"

namespace {

using fieldday::ModeClass;

TEST(FdScore, TheBandAndModeOfAContact) {
  const struct {
    const char* freq;
    const char* band;
    const char* station_mode;
    const char* band_name;
    const char* mode;
  } cases[] = {
      {"", "20", "CW", "20m", "CW"},
      {"", "20M", "", "20m", ""},
      {"", "20m", "PH", "20m", "PH"},
      {"", "20CW", "PH", "20m", "CW"},  // the band text's mode wins
      {"", "20 SSB", "CW", "20m", "PH"},
      {"", "40AM", "", "40m", "PH"},
      {"", "2M FM", "", "2m", "PH"},
      {"", "80RTTY", "", "80m", "DG"},
      {"", "40FT8", "CW", "40m", "DG"},
      {"", "15DG", "", "15m", "DG"},
      {"", "70", "PH", "70cm", "PH"},
      {"", "432", "CW", "70cm", "CW"},
      {"", "1.25", "PH", "1.25m", "PH"},
      {"", "902", "PH", "33cm", "PH"},
      {"", "1296", "CW", "23cm", "CW"},
      {"", "75", "PH", "80m", "PH"},
      {"", "SAT", "PH", "SAT", "PH"},
      {"", "SATFM", "", "SAT", "PH"},
      {"14025", "", "CW", "20m", "CW"},     // the frequency alone
      {"14.250", "40", "PH", "20m", "PH"},  // the frequency decides the band
      {"7100", "20", "PH", "40m", "PH"},
      {"", "", "CW", "", "CW"},
      {"", "LOW", "CW", "", "CW"},
      {"", "20", "FT8", "20m", "DG"},  // the station's mode word
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.freq) + " / " + c.band + " / " + c.station_mode);
    const fieldday::ContactClass k = fieldday::fd_classify(c.freq, c.band, c.station_mode);
    EXPECT_EQ(fieldday::fd_band_name(k), c.band_name);
    EXPECT_STREQ(fieldday::fd_mode_name(k.mode), c.mode);
  }
}

TEST(FdScore, TheDuplicateRuleIsCallBandAndModeClass) {
  auto key = [](const char* call, const char* band, const char* mode) {
    return fieldday::fd_dupe_key(call, fieldday::fd_classify("", band, mode));
  };
  // 20, 20M and 20m are one band; CW and phone on 20 are two contacts.
  EXPECT_EQ(key("W1AW", "20", "CW"), key("w1aw ", "20M", "CW"));
  EXPECT_EQ(key("W1AW", "20m", "CW"), key("W1AW", "20CW", "PH"));
  EXPECT_NE(key("W1AW", "20", "CW"), key("W1AW", "20", "PH"));
  EXPECT_NE(key("W1AW", "20", "CW"), key("W1AW", "40", "CW"));
  // SSB, FM and AM are one class; FT8 and RTTY another.
  EXPECT_EQ(key("W1AW", "2M FM", ""), key("W1AW", "2 SSB", ""));
  EXPECT_EQ(key("W1AW", "20FT8", ""), key("W1AW", "20RTTY", ""));
  EXPECT_EQ(key("W1AW", "20", ""), "");  // no mode known
  EXPECT_EQ(key("W1AW", "LOW", "CW"), "");
}

TEST(FdScore, PointsPowerAndBonuses) {
  EXPECT_EQ(fieldday::fd_qso_points(ModeClass::phone), 1);
  EXPECT_EQ(fieldday::fd_qso_points(ModeClass::cw), 2);
  EXPECT_EQ(fieldday::fd_qso_points(ModeClass::digital), 2);
  EXPECT_EQ(fieldday::fd_qso_points(ModeClass::none), 0);
  const fieldday::BonusKind* kinds = fieldday::fd_bonus_kinds();
  const fieldday::BonusKind* messages = nullptr;
  const fieldday::BonusKind* emergency = nullptr;
  for (int i = 0; i < fieldday::fd_bonus_kind_count(); ++i) {
    const std::string key = kinds[i].key;
    if (key == "messages_handled") messages = &kinds[i];
    if (key == "emergency_power") emergency = &kinds[i];
    EXPECT_LE(std::string(kinds[i].title).size(), 34u) << kinds[i].title;
  }
  ASSERT_NE(messages, nullptr);
  ASSERT_NE(emergency, nullptr);
  EXPECT_EQ(fieldday::fd_bonus_points(*messages, 4), 40);
  EXPECT_EQ(fieldday::fd_bonus_points(*messages, 25), 100);  // at most 100
  EXPECT_EQ(fieldday::fd_bonus_points(*emergency, 3), 300);  // per transmitter
  EXPECT_EQ(fieldday::fd_bonus_points(*emergency, -1), 0);
  // Scores worked out by hand: QSO points x multiplier + bonus.
  const struct {
    std::int64_t points;
    fieldday::PowerCategory power;
    std::int64_t bonus;
    std::int64_t score;
  } cases[] = {
      {0, fieldday::PowerCategory::high, 0, 0},
      {1000, fieldday::PowerCategory::high, 350, 1350},
      {1000, fieldday::PowerCategory::low, 350, 2350},
      {412, fieldday::PowerCategory::qrp, 100, 2160},
  };
  for (const auto& c : cases)
    EXPECT_EQ(fieldday::fd_claimed_score(c.points, c.power, c.bonus), c.score);
}

fieldday::GroupContact contact(std::int64_t t, const char* call, const char* station,
                               const char* band, const char* mode) {
  return {t, call, station, fieldday::fd_classify("", band, mode), band};
}

TEST(FdScore, TheGroupsLogHoldsEachContactOnceAndListsTheDuplicates) {
  // Three stations; A works K1ABC on 20 CW first, C works it again on 20M CW later (a
  // duplicate the sponsor would remove), B works it on 20 phone (a new contact).
  std::vector<fieldday::GroupContact> all = {
      contact(300, "K1ABC", "C", "20M", "CW"),  contact(100, "K1ABC", "A", "20", "CW"),
      contact(200, "K1ABC", "B", "20", "PH"),   contact(150, "W9XYZ", "B", "40", "PH"),
      contact(400, "W9XYZ", "", "40SSB", "CW"),  // this station: phone by its band text
      contact(500, "N0AA", "A", "15FT8", "CW"), contact(600, "N0AA", "C", "15", "CW"),
      contact(700, "VE3XX", "C", "LOW", "CW"),  contact(800, "VE3XX", "A", "LOW", "CW"),
  };
  const fieldday::GroupLog g = fieldday::fd_group_log(all);
  std::vector<std::string> kept;
  for (const auto& c : g.kept) kept.push_back(std::to_string(c.time) + c.call);
  EXPECT_EQ(kept, (std::vector<std::string>{"100K1ABC", "150W9XYZ", "200K1ABC", "500N0AA",
                                            "600N0AA", "700VE3XX"}));
  ASSERT_EQ(g.duplicates.size(), 3u);
  EXPECT_EQ(g.duplicates[0].kept.station, "A");
  EXPECT_EQ(g.duplicates[0].left_out.station, "C");
  EXPECT_EQ(g.duplicates[0].left_out.time, 300);
  EXPECT_EQ(g.duplicates[1].kept.call, "W9XYZ");
  EXPECT_EQ(g.duplicates[1].left_out.station, "");
  EXPECT_EQ(g.duplicates[2].left_out.call, "VE3XX");  // same unknown band text
  // Points by hand: K1ABC CW 2 + W9XYZ PH 1 + K1ABC PH 1 + N0AA DG 2 + N0AA CW 2 + VE3XX 0.
  EXPECT_EQ(g.qso_points, 8);
}

}  // namespace

// The payload form of a shared contact: a contact goes there and back unchanged, the topic
// names, the Field Day record's widths, and every kind of message that must be refused.
#include "net/contact_text.h"

#include <gtest/gtest.h>

#include <cstring>

#include "fieldday/fd_record.h"

namespace {

using net::Refusal;

// Each value is padded with blanks to its field's full width, the form a parsed contact arrives in
// ("20" comes back as "20" and four blanks), so the tests can compare whole fields as strings.
net::NetContact sample() {
  net::NetContact c{};
  const char* values[net::kContactFields] = {"N0CALL",
                                             "CT",
                                             "Sat Jun 27 18:04:11 2026",
                                             "0000000000100010110110010",
                                             "2A",
                                             "14.025",
                                             "20",
                                             "K1ABC",
                                             "ON",
                                             "CW"};
  // The values stand in the order of the field indexes, so a new or moved field must be entered at
  // the same place here. The size passed is the width plus one for the terminating zero.
  for (int i = 0; i < net::kContactFields; ++i)
    std::snprintf(net::contact_field(c, i),
                  static_cast<std::size_t>(net::contact_field_widths[i]) + 1, "%-*s",
                  net::contact_field_widths[i], values[i]);
  // The stamp takes 24 characters, indexes 0 to 23, and the log's form has a newline right after
  // them. The topic ends at 2026 without it, so the round trip also checks that parsing puts it
  // back.
  c.date_time[24] = '\n';
  return c;
}

// A slash separates topic levels, so the one in W1AW/3 becomes an underscore, as do the blanks of
// the time stamp.
const std::string kTopic = "pellow/fd/W1AW_3/STN-A/Sat_Jun_27_18:04:11_2026";

// The message is parsed as STN-B because a station refuses messages under its own name.
TEST(ContactText, AContactTravelsUnchanged) {
  const net::NetContact c = sample();
  EXPECT_EQ(net::contact_topic("W1AW/3", "STN-A", c.date_time), kTopic);
  const std::string payload = net::contact_payload(c);
  // The 18 characters are the version line (6) and the call line (12), which shows that the
  // padding is not sent.
  EXPECT_EQ(payload.substr(0, 18), "PFD 1\ncall=N0CALL\n");
  net::ParsedMessage m;
  ASSERT_EQ(net::parse_message(kTopic, payload, "W1AW/3", "STN-B", &m), Refusal::none);
  EXPECT_FALSE(m.clear);
  EXPECT_EQ(m.station, "STN-A");
  for (int i = 0; i < net::kContactFields; ++i)
    EXPECT_STREQ(net::contact_field(m.contact, i), net::contact_field(c, i)) << i;
  // No payload line carries the station: it is read from the topic and padded to eight.
  EXPECT_STREQ(m.contact.station, "STN-A   ");
  EXPECT_EQ(payload.substr(payload.size() - 16), "mark=ON\nmode=CW\n");
}

// A contact that keeps no mode class (one of a log written before the class was kept) goes
// as the nine lines the first stations sent, and such a message arrives with a blank class.
TEST(ContactText, AContactWithoutAModeClassTravelsAsNineLines) {
  net::NetContact c = sample();
  // Three bytes are two blanks and the terminating zero.
  std::memcpy(c.mode, "  ", 3);
  const std::string payload = net::contact_payload(c);
  EXPECT_EQ(payload.substr(payload.size() - 8), "mark=ON\n");
  EXPECT_EQ(payload.find("mode="), std::string::npos);
  net::ParsedMessage m;
  ASSERT_EQ(net::parse_message(kTopic, payload, "W1AW/3", "STN-B", &m), Refusal::none);
  EXPECT_STREQ(m.contact.mode, "  ");
  EXPECT_STREQ(m.contact.band, "20    ");
}

// The record's lengths count the terminating zero, hence the plus one.
TEST(ContactText, TheWidthsAreThoseOfTheFieldDayRecord) {
  for (int i = 0; i < net::kContactFields; ++i) {
    EXPECT_EQ(fieldday::qso_table[i].type, 'S');
    EXPECT_EQ(fieldday::qso_table[i].length, net::contact_field_widths[i] + 1) << i;
  }
  // The entry after the last shared field must be the 'E' one, so a string field added to the
  // record alone fails here.
  EXPECT_EQ(fieldday::qso_table[net::kContactFields].type, 'E');
}

TEST(ContactText, AnEmptyPayloadClearsTheContact) {
  net::ParsedMessage m;
  // With no payload, the key in the topic is all that tells which contact to clear.
  ASSERT_EQ(net::parse_message(kTopic, "", "W1AW/3", "STN-B", &m), Refusal::none);
  EXPECT_TRUE(m.clear);
  EXPECT_EQ(m.key, "Sat_Jun_27_18:04:11_2026");
}

TEST(ContactText, HostileMessagesAreRefused) {
  const std::string good = net::contact_payload(sample());
  // Only the first match is changed, and `from` must occur in the good payload, or replace throws
  // out_of_range.
  auto replaced = [&](const std::string& from, const std::string& to) {
    std::string p = good;
    p.replace(p.find(from), from.size(), to);
    return p;
  };
  struct Case {
    const char* what;
    // Strings rather than char pointers, so that the payload with a zero byte keeps its full
    // length.
    std::string topic, payload;
    Refusal why;
  };
  // Each row spoils one thing in a message that otherwise parses, so the refusal can be pinned to
  // it. A missing mode line is accepted elsewhere, but an empty, repeated or misnamed one is not.
  // 18:04:12 is a well-formed time and fails only against the topic's key.
  const Case cases[] = {
      {"wrong version", kTopic, replaced("PFD 1", "PFD 2"), Refusal::bad_version},
      {"no version line", kTopic, good.substr(6), Refusal::bad_version},
      {"1 MB payload", kTopic, std::string(1 << 20, 'x'), Refusal::too_long},
      {"long topic", kTopic + std::string(200, 'x'), good, Refusal::too_long},
      {"other contest call", "pellow/fd/K9XYZ/STN-A/Sat_Jun_27_18:04:11_2026", good,
       Refusal::other_call},
      {"own station", "pellow/fd/W1AW_3/STN-B/Sat_Jun_27_18:04:11_2026", good,
       Refusal::own_station},
      {"station too long", "pellow/fd/W1AW_3/STATION99/Sat_Jun_27_18:04:11_2026", good,
       Refusal::bad_topic},
      {"lower-case station", "pellow/fd/W1AW_3/stn-a/Sat_Jun_27_18:04:11_2026", good,
       Refusal::bad_topic},
      {"extra level", kTopic + "/x", good, Refusal::bad_topic},
      {"other root", "other/fd/W1AW_3/STN-A/Sat_Jun_27_18:04:11_2026", good, Refusal::bad_topic},
      {"call too long", kTopic, replaced("N0CALL", "N0CALLN0CALLX"), Refusal::bad_field},
      {"call with a blank", kTopic, replaced("N0CALL", "N0 CALL"), Refusal::bad_field},
      {"blank band", kTopic, replaced("band=20", "band="), Refusal::bad_field},
      {"band too long", kTopic, replaced("band=20", "band=1234567"), Refusal::bad_field},
      {"control character", kTopic, replaced("sect=CT", "sect=C\x1bT"), Refusal::bad_field},
      {"high byte", kTopic, replaced("oper=K1ABC", "oper=K1\xc3\xa9"), Refusal::bad_field},
      {"fields out of order", kTopic, replaced("call=", "sect="), Refusal::bad_field},
      {"missing last line end", kTopic, good.substr(0, good.size() - 1), Refusal::bad_field},
      {"trailing text", kTopic, good + "more=1\n", Refusal::bad_field},
      {"bad day key", kTopic, replaced("day=0", "day=2"), Refusal::bad_field},
      {"short time", kTopic, replaced(" 2026", " 26"), Refusal::bad_field},
      {"time not the key", kTopic, replaced("18:04:11", "18:04:12"), Refusal::key_differs},
      {"zero byte", kTopic, replaced("CT", std::string("C\0", 2)), Refusal::bad_field},
      {"mode of no class", kTopic, replaced("mode=CW", "mode=SSB"), Refusal::bad_field},
      {"lower-case mode", kTopic, replaced("mode=CW", "mode=cw"), Refusal::bad_field},
      {"empty mode line", kTopic, replaced("mode=CW", "mode="), Refusal::bad_field},
      {"mode line twice", kTopic, good + "mode=CW\n", Refusal::bad_field},
      {"mode line misnamed", kTopic, replaced("mode=CW", "mod=CW"), Refusal::bad_field},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    net::ParsedMessage m;
    EXPECT_EQ(net::parse_message(c.topic, c.payload, "W1AW/3", "STN-B", &m), c.why);
  }
}

// Eight characters is the longest name: LAPTOP12 passes, LAPTOP123 does not. The slash, plus and
// hash have meanings of their own in MQTT topics, as level separator and wildcards.
TEST(ContactText, StationNames) {
  for (const char* ok : {"A", "STN-2", "LAPTOP12"}) EXPECT_TRUE(net::station_name_valid(ok)) << ok;
  for (const char* bad : {"", "LAPTOP123", "stn", "A B", "A/B", "A+", "#"})
    EXPECT_FALSE(net::station_name_valid(bad)) << bad;
}

}  // namespace

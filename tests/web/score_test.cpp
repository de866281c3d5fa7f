// The scoreboard page's reckoning, run by node: it refuses and accepts exactly the messages
// the stations' own parser does (every byte of a real message changed, dropped or doubled),
// it reads band and mode from band texts, and its tally scores a dupe once, forgets a contact
// the broker no longer holds after a reconnection, and counts the hours of the time stamps.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "net/contact_text.h"
#include "web_support.h"

namespace {

#define SKIP_WITHOUT_NODE() \
  if (const std::string why = page_tests_unavailable(false); !why.empty()) GTEST_SKIP() << why

std::string hex(const std::string& bytes) {
  static const char digits[] = "0123456789abcdef";
  std::string h;
  for (unsigned char c : bytes) {
    h += digits[c >> 4];
    h += digits[c & 15];
  }
  return h.empty() ? "-" : h;
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> v;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) v.push_back(l);
  return v;
}

const char* refusal_name(net::Refusal r) {
  switch (r) {
    case net::Refusal::none:
      return "none";
    case net::Refusal::too_long:
      return "too_long";
    case net::Refusal::bad_topic:
      return "bad_topic";
    case net::Refusal::other_call:
      return "other_call";
    case net::Refusal::own_station:
      return "own_station";
    case net::Refusal::bad_version:
      return "bad_version";
    case net::Refusal::bad_field:
      return "bad_field";
    case net::Refusal::key_differs:
      return "key_differs";
  }
  return "?";
}

std::string trimmed(const char* field) {
  std::string s = field;
  while (!s.empty() && (s.back() == ' ' || s.back() == '\n')) s.pop_back();
  return s;
}

// The stations' verdict on a message, in the script's output form.
std::string station_verdict(const std::string& topic, const std::string& payload) {
  net::ParsedMessage m;
  const net::Refusal r = net::parse_message(topic, payload, "W1AW/3", "", &m);
  std::string v = refusal_name(r);
  if (r != net::Refusal::none) return v + "\t\t\t0";
  v += "\t" + m.station + "\t" + m.key + "\t" + (m.clear ? "1" : "0");
  if (!m.clear)
    for (int i = 0; i < net::kContactFields; ++i)
      v += "\t" + trimmed(net::contact_field(m.contact, i));
  return v;
}

// A contact of the group; `mode` the class it keeps ("" for none).
net::NetContact contact(const char* call, const char* band, const char* time,
                        const char* mode = "") {
  net::NetContact c{};
  const char* values[net::kContactFields] = {
      call, "CT", time, "0000000000100010110110010", "2A", "14.025", band, "K1ABC", "ON", mode};
  for (int i = 0; i < net::kContactFields; ++i)
    std::snprintf(net::contact_field(c, i),
                  static_cast<std::size_t>(net::contact_field_widths[i]) + 1, "%-*s",
                  net::contact_field_widths[i], values[i]);
  c.date_time[24] = '\n';
  return c;
}

TEST(ScoreboardParser, RefusesAndAcceptsExactlyAsTheStationsDo) {
  SKIP_WITHOUT_NODE();
  const net::NetContact c = contact("N0CALL", "20CW", "Sat Jun 27 18:04:11 2026", "CW");
  const std::string topic = net::contact_topic("W1AW/3", "STN-A", c.date_time);
  const std::string good = net::contact_payload(c);
  std::vector<std::pair<std::string, std::string>> cases = {
      {topic, good},
      {topic, ""},
      {topic, std::string(400, 'x')},
      {topic, std::string(401, 'x')},
      {"pellow/fd/W1AW_3/STN-A/" + std::string(75, 'k'), good},  // 97 bytes
      {"pellow/fd/W1AW_3/STN-A/" + std::string(74, 'k'), good},
      {"pellow/fd/W1AW_3/STN-A/Sat_Jun_27_18:04:11_202\xc3\xa9", good},
      {"pellow/fd/K9XYZ/STN-A/Sat_Jun_27_18:04:11_2026", good},
      {"pellow/fd/W1AW_3/STN-A/Sat_Jun_27_18:04:11_2026/x", ""},
      {"pellow/fd/W1AW_3/stn-a/Sat_Jun_27_18:04:11_2026", ""},
      {"pellow/fd/W1AW_3/STATION99/Sat_Jun_27_18:04:11_2026", good},
      {topic, good + "more=1\n"},
  };
  // Every byte of the payload and of the topic changed to each of these, dropped, or doubled.
  const std::string swaps("\x20=\nx\x7f\x01_1/+#\xc3", 12);
  for (std::size_t i = 0; i < good.size(); ++i) {
    for (char s : swaps) {
      std::string p = good;
      p[i] = s;
      cases.push_back({topic, p});
    }
    cases.push_back({topic, good.substr(0, i) + good.substr(i + 1)});
    cases.push_back({topic, good.substr(0, i + 1) + good.substr(i)});
    cases.push_back({topic, good.substr(0, i)});
  }
  for (std::size_t i = 0; i < topic.size(); ++i) {
    for (char s : std::string("/_ +#aA-")) {
      std::string t = topic;
      t[i] = s;
      cases.push_back({t, good});
    }
    cases.push_back({topic.substr(0, i) + topic.substr(i + 1), good});
  }
  TempDir dir;
  std::ofstream file(dir.file("cases"));
  for (const auto& [t, p] : cases) file << hex(t) << " " << hex(p) << "\n";
  file.close();
  const std::vector<std::string> page =
      lines_of(run_score_script("score_cases.js", {"messages", "W1AW/3", dir.file("cases")}));
  ASSERT_EQ(page.size(), cases.size());
  int accepted = 0;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const std::string want = station_verdict(cases[i].first, cases[i].second);
    EXPECT_EQ(page[i], want) << "topic " << cases[i].first << "\npayload " << hex(cases[i].second);
    accepted += want.rfind("none", 0) == 0;
  }
  // The table holds both kinds: some changes leave a valid contact (a letter of a value).
  EXPECT_GT(accepted, 10);
  EXPECT_LT(accepted, static_cast<int>(cases.size()) / 2);
}

TEST(ScoreboardScore, BandTextsGiveTheBandAndTheMode) {
  SKIP_WITHOUT_NODE();
  struct Case {
    const char* text;
    const char* band_mode;
  };
  const Case cases[] = {
      {"20", "20\t-"},      {"20M", "20\t-"},    {"20CW", "20\tCW"},     {"20 cw", "20\tCW"},
      {"40SSB", "40\tPH"},  {"2M FM", "2\tPH"},  {"15FT8", "15\tDG"},    {"80RTTY", "80\tDG"},
      {"CW20", "20\tCW"},   {"70CM", "70cm\t-"}, {"70CMFM", "70cm\tPH"}, {"6-DG", "6\tDG"},
      {"432", "432\t-"},    {"SAT", "SAT\t-"},   {"20XY", "20XY\t-"},    {"1.25M", "1.25\t-"},
      {"160PH", "160\tPH"}, {"10/AM", "10\tPH"},
  };
  std::vector<std::string> args = {"bands"};
  for (const Case& c : cases) args.push_back(c.text);
  const std::vector<std::string> got = lines_of(run_score_script("score_cases.js", args));
  ASSERT_EQ(got.size(), std::size(cases));
  for (std::size_t i = 0; i < got.size(); ++i)
    EXPECT_EQ(got[i], cases[i].band_mode) << cases[i].text;
}

TEST(ScoreboardScore, DupesScoreOnceAndAReconnectionForgetsWhatTheBrokerLost) {
  SKIP_WITHOUT_NODE();
  auto msg = [](const char* how, const char* station, const net::NetContact& c,
                bool clear = false) {
    return std::string(how) + " " + hex(net::contact_topic("W1AW/3", station, c.date_time)) + " " +
           (clear ? "-" : hex(net::contact_payload(c)));
  };
  const net::NetContact a1 = contact("K1AA", "20CW", "Sat Jun 27 18:04:11 2026");
  const net::NetContact a2 = contact("K2BB", "40", "Sat Jun 27 19:10:00 2026");
  const net::NetContact b1 = contact("K1AA", "20 CW", "Sat Jun 27 18:30:00 2026");  // a dupe
  // Kept as phone by its station: the class beats STN-B's CW of the settings.
  const net::NetContact b2 = contact("K3CC", "20", "Sat Jun 27 21:59:59 2026", "PH");
  const net::NetContact b3 = contact("K4DD", "15FT8", "Sun Jun 28 09:00:00 2026");
  const long long at_22 = 1782597600000LL;  // Sat 27 June 2026 22:00 UTC, in milliseconds
  const std::string ops[] = {
      // Power x2, 150 bonus points; STN-B runs CW unless the band says otherwise.
      "settings " + hex("?call=w1aw/3&mult=2&bonus=150&mode=PH,STN-B:CW"),
      "refill",
      msg("stored", "STN-A", a1),
      msg("stored", "STN-A", a2),
      msg("live", "STN-B", b1),
      msg("live", "STN-B", b2),
      msg("live", "STN-B", b2),  // sent again after a connection: counted once
      msg("live", "STN-B", b3),
      "summary " + std::to_string(at_22),
      // The page reconnects; the broker no longer holds a2 and b1 (erased meanwhile).
      "refill",
      msg("stored", "STN-A", a1),
      msg("stored", "STN-B", b2),
      msg("stored", "STN-B", b3),
      "forget",
      msg("live", "STN-A", a1, true),  // an erase
      msg("live", "STN-C", a1, true),  // an erase of a contact never known
      "stored " + hex("pellow/fd/W1AW_3/STN-A/x") + " " + hex("junk"),
      // A station's name check when it connects carries no contact and is not dropped.
      "live " + hex("pellow/fd/W1AW_3/STN-D/claim") + " " + hex("pellow-STN-D-0123456789abcdef"),
      "live " + hex("pellow/fd/W1AW_3/STN-A/inuse") + " " + hex("pellow-STN-A-0123456789abcdef"),
      "summary " + std::to_string(at_22),
  };
  TempDir dir;
  std::ofstream file(dir.file("ops"));
  for (const std::string& op : ops) file << op << "\n";
  file.close();
  const std::string got = run_score_script("score_cases.js", {"tally", dir.file("ops")});
  // Each summary as its lines, the hour chart as the number of its bars and the hours that
  // have contacts.
  std::vector<std::vector<std::string>> summaries;
  int bars = 0;
  for (const std::string& l : lines_of(got)) {
    if (l.rfind("summary", 0) == 0) {
      if (!summaries.empty()) summaries.back().push_back("bars " + std::to_string(bars));
      summaries.emplace_back();
      bars = 0;
    }
    if (l.rfind("hour", 0) == 0 && ++bars && l.substr(l.size() - 2) == " 0") continue;
    summaries.back().push_back(l);
  }
  ASSERT_EQ(summaries.size(), 2u) << got;
  summaries.back().push_back("bars " + std::to_string(bars));
  // 6 messages, 5 contacts: K1AA on 20 CW by both stations (2 points once, one dupe), K2BB
  // 40 phone 1, K3CC 20 phone (the class its station kept) 1, K4DD 15 digital 2: 6 points
  // x 2 + 150. In
  // the hour before 22:00: K3CC, and K4DD stamped later. Hours from 18:00 Sat to 09:00 Sun.
  EXPECT_EQ(
      summaries[0],
      (std::vector<std::string>{
          "summary 5 6 1 162 2 0", "band 40 0 1 0 1", "band 20 2 1 0 3", "band 15 0 0 1 1",
          "station STN-A 2 3", "station STN-B 3 5", "hour 2026-06-27T18:00:00.000Z 2",
          "hour 2026-06-27T19:00:00.000Z 1", "hour 2026-06-27T21:00:00.000Z 1",
          "hour 2026-06-28T09:00:00.000Z 1", "last K4DD 15 DG STN-B", "last K3CC 20 PH STN-B",
          "last K2BB 40 PH STN-A", "last K1AA 20 CW STN-B", "last K1AA 20 CW STN-A", "bars 16"}));
  // After the reconnection a2 and b1 are gone, then a1 is erased: K3CC and K4DD stay, 3 points;
  // the erase of a contact never known makes STN-C known without contacts; one dropped (the
  // junk; the name checks are not counted and make no station known).
  EXPECT_EQ(summaries[1], (std::vector<std::string>{
                              "summary 2 3 0 156 2 1", "band 20 0 1 0 1", "band 15 0 0 1 1",
                              "station STN-A 0 0", "station STN-B 2 3", "station STN-C 0 0",
                              "hour 2026-06-27T21:00:00.000Z 1", "hour 2026-06-28T09:00:00.000Z 1",
                              "last K4DD 15 DG STN-B", "last K3CC 20 PH STN-B", "bars 13"}));
}

}  // namespace

// Field Day's score: classes of contacts, points, power, bonuses and the group's one log.
#include "fieldday/fd_score.h"

#include <algorithm>
#include <cctype>
#include <unordered_map>

namespace fieldday {

namespace {

// Blanks and NUL characters are cut from both ends and those inside are kept; text of nothing but
// blanks comes back empty.
std::string upper_trimmed(const std::string& s) {
  std::size_t a = 0, b = s.size();
  while (a < b && (s[a] == ' ' || s[a] == '\0')) ++a;
  while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\0')) --b;
  std::string out = s.substr(a, b - a);
  // The cast matters because toupper is undefined for a negative char, which a character above 127
  // can be.
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

// The last two numbers of a row are the points for one and the highest count that earns them; 0
// there means no limit, as for the GOTA contacts.
const BonusKind kBonuses[] = {
    {"emergency_power", "100% emergency power (per TX)", 100, 20},
    {"media_publicity", "Media publicity", 100, 1},
    {"public_location", "Public location", 100, 1},
    {"information_table", "Public information table", 100, 1},
    {"message_to_sm", "Message to the section manager", 100, 1},
    {"messages_handled", "Messages handled (10 each)", 10, 10},
    {"satellite", "Satellite contact", 100, 1},
    {"natural_power", "Natural power (5 contacts)", 100, 1},
    {"w1aw_bulletin", "W1AW bulletin copied", 100, 1},
    {"educational", "Educational activity", 100, 1},
    {"official_visit", "Visit by an elected official", 100, 1},
    {"agency_visit", "Visit by a served agency", 100, 1},
    {"gota_contacts", "GOTA contacts (5 each)", 5, 0},
    {"gota_coach", "GOTA coach", 100, 1},
    {"web_submission", "Entry submitted on the web", 50, 1},
    {"youth", "Youth taking part (20 each)", 20, 5},
    {"social_media", "Social media", 100, 1},
    {"safety_officer", "Safety officer", 100, 1},
};

}  // namespace

// FM is folded into phone and RY into digital, so contacts in those modes share one class for
// points and duplicates. An unlisted word gives none, which fd_classify takes as its cue to fall
// back.
ModeClass fd_mode_of_word(const std::string& word) {
  const std::string code = export_mode_code(word);  // the export's table of mode words
  if (code == "CW") return ModeClass::cw;
  if (code == "PH" || code == "FM") return ModeClass::phone;
  if (code == "RY" || code == "DG") return ModeClass::digital;
  return ModeClass::none;
}

const char* fd_mode_name(ModeClass mode) {
  switch (mode) {
    case ModeClass::cw:
      return "CW";
    case ModeClass::phone:
      return "PH";
    case ModeClass::digital:
      return "DG";
    default:
      return "";
  }
}

// The mode named in the band text wins, and station_mode is used only when that text yields no
// class. For text starting with SAT the frequency is ignored and c.band is left unset.
ContactClass fd_classify(const std::string& frequency, const std::string& band_text,
                         const std::string& station_mode) {
  ContactClass c;
  const std::string text = upper_trimmed(band_text);
  std::string mode_word;
  if (text.compare(0, 3, "SAT") == 0) {
    c.satellite = true;
    mode_word = text.substr(3);
  } else {
    c.band = export_frequency(frequency, text).band;
    mode_word = export_band_text_word(text);
  }
  c.mode = fd_mode_of_word(mode_word);
  if (c.mode == ModeClass::none) c.mode = fd_mode_of_word(station_mode);
  return c;
}

std::string fd_band_name(const ContactClass& c) {
  if (c.satellite) return "SAT";
  return c.band && c.band->adif ? c.band->adif : "";
}

int fd_qso_points(ModeClass mode) {
  switch (mode) {
    case ModeClass::phone:
      return 1;
    case ModeClass::cw:
    case ModeClass::digital:
      return 2;
    default:
      return 0;
  }
}

// An empty key means the band or mode is unknown, so callers must test for it before comparing
// keys. Call "k1x ", satellite, phone gives "K1X SAT PH".
std::string fd_dupe_key(const std::string& call, const ContactClass& c) {
  const std::string band = fd_band_name(c);
  if (band.empty() || c.mode == ModeClass::none) return "";
  return upper_trimmed(call) + " " + band + " " + fd_mode_name(c.mode);
}

int fd_power_multiplier(PowerCategory power) {
  switch (power) {
    case PowerCategory::qrp:
      return 5;
    case PowerCategory::low:
      return 2;
    default:
      return 1;
  }
}

const BonusKind* fd_bonus_kinds() {
  return kBonuses;
}

int fd_bonus_kind_count() {
  return static_cast<int>(sizeof kBonuses / sizeof kBonuses[0]);
}

// With 10 points each and a most of 10, a count of 12 is cut to 10 and earns 100.
int fd_bonus_points(const BonusKind& k, int count) {
  if (count <= 0) return 0;
  if (k.most > 0) count = std::min(count, k.most);
  return count * k.points_each;
}

// The power multiplier applies to contact points alone: 100 points at low power with a bonus of
// 200 make 100 x 2 + 200 = 400.
std::int64_t fd_claimed_score(std::int64_t qso_points, PowerCategory power, std::int64_t bonus) {
  return qso_points * fd_power_multiplier(power) + bonus;
}

GroupLog fd_group_log(std::vector<GroupContact> contacts) {
  // Sorting by time makes the earliest contact of a key the one kept; the stable sort leaves equal
  // times in the order given.
  std::stable_sort(contacts.begin(), contacts.end(),
                   [](const GroupContact& a, const GroupContact& b) { return a.time < b.time; });
  GroupLog g;
  std::unordered_map<std::string, std::size_t> first;  // key -> index in g.kept
  for (GroupContact& c : contacts) {
    std::string key = fd_dupe_key(c.call, c.cls);
    const bool scored = !key.empty();
    // A contact without a full key is matched on call and raw band text instead; the question mark
    // sets such keys apart from scored ones.
    if (!scored) key = upper_trimmed(c.call) + " ?" + upper_trimmed(c.band_text);
    // The index stored is the place the contact takes when pushed below, so nothing may be added
    // to g.kept in between.
    auto [at, fresh] = first.emplace(key, g.kept.size());
    if (!fresh) {
      g.duplicates.push_back({g.kept[at->second], std::move(c)});
      continue;
    }
    // An unscored contact is still kept, but adds no points.
    if (scored) g.qso_points += fd_qso_points(c.cls.mode);
    g.kept.push_back(std::move(c));
  }
  return g;
}

}  // namespace fieldday

// Field Day as the sponsor scores it: each contact's band (160 m ... 10 m, 6 m, 2 m, 1.25 m,
// 70 cm, 33 cm, 23 cm and up, or satellite) from its band text or frequency, and its mode
// class (CW, phone, digital) from the mode word of the band text, else the mode given for the
// station; the duplicate rule (the same call on the same band and mode class), QSO points,
// the power multiplier, the bonus points and the claimed score; and the group's one log.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "fieldday/fd_record.h"
#include "review/export_format.h"

namespace fieldday {

struct FieldDayQso;

enum class ModeClass { none, cw, phone, digital };

// A contact's band and mode class as the score counts them.
struct ContactClass {
  const ExportBand* band = nullptr;  // nullptr: no band known (and not satellite)
  bool satellite = false;            // a band text beginning with SAT
  ModeClass mode = ModeClass::none;
};

// The band and mode class of a contact. The frequency decides the band when it lies in one;
// the band text's mode word the mode ("20CW", "2M FM", "40 DG", "SATFM"); `station_mode`
// ("CW", "PH", "DG" or another mode word) when the band text has none.
ContactClass fd_classify(const std::string& frequency, const std::string& band_text,
                         const std::string& station_mode);
// The band and mode class of a stored or typed contact: its band from the frequency or the
// band text, its mode from the band text's mode word, else the mode class kept with it
// (q.mode), else the station's mode setting (mine.my_mode; for contacts of logs written
// before the class was kept).
ContactClass fd_contact_class(const FieldDayQso& q);
// The mode class of a mode word, read through the export's table of mode words
// (export_mode_code): CW; the voice words (PH, SSB, USB, LSB, PHONE, AM, FM) -> phone; RY,
// RTTY, DG, DATA and the named digital modes (FT8, FT4, PSK31 ...) -> digital; else none.
ModeClass fd_mode_of_word(const std::string& word);
// "CW", "PH", "DG" or "".
const char* fd_mode_name(ModeClass mode);
// The band as the printouts and summary name it ("20m", "70cm", "SAT"), or "" when unknown.
std::string fd_band_name(const ContactClass& c);
// QSO points of one contact: phone 1, CW 2, digital 2; 0 when the mode is not known.
int fd_qso_points(ModeClass mode);
// The duplicate key of a contact: the call (upper case, blanks cut), its band and mode class.
// Two contacts with the same key are one contact for the score; empty when band or mode is not
// known (such a contact is kept apart by its band text, as the earlier rule did).
std::string fd_dupe_key(const std::string& call, const ContactClass& c);

// The power categories and their multipliers (the sponsor's watt limits change; the help says
// where to look): QRP with a power source other than mains or a generator 5, low power 2,
// high power 1.
enum class PowerCategory { qrp, low, high };
int fd_power_multiplier(PowerCategory power);

// One kind of bonus: its points for each, and how many count at most (0: no limit).
struct BonusKind {
  const char* key;    // name in the bonus file
  const char* title;  // text of the Bonus dialogue (at most 34 characters)
  int points_each;
  int most;
};
// The usual bonuses, in the order of the dialogue; their count.
const BonusKind* fd_bonus_kinds();
int fd_bonus_kind_count();
// The points of `count` of bonus kind `k` (limited to its most).
int fd_bonus_points(const BonusKind& k, int count);

// The claimed score: QSO points times the power multiplier, plus the bonus points.
std::int64_t fd_claimed_score(std::int64_t qso_points, PowerCategory power, std::int64_t bonus);

// One contact of the group's log.
struct GroupContact {
  std::int64_t time = 0;  // seconds since 1970 (UTC), from the stored time text
  std::string call;
  std::string station;  // the station that logged it ("" for this station)
  ContactClass cls;
  std::string band_text;  // as typed (the key of a contact whose class is not known)
  int source = -1;        // the caller's number of the contact (its place in the caller's list)
};

// The group's one log: every contact once in time order; a contact that repeats an earlier
// one's duplicate key is left out and listed with the one kept.
struct GroupLog {
  std::vector<GroupContact> kept;
  struct Duplicate {
    GroupContact kept, left_out;
  };
  std::vector<Duplicate> duplicates;
  std::int64_t qso_points = 0;  // of the contacts kept whose band and mode are known
};
GroupLog fd_group_log(std::vector<GroupContact> contacts);

}  // namespace fieldday

// The group's Field Day entry as the score needs it: the power category and the bonuses the
// group earned, kept in bonus.fd beside the log (written through a new file renamed over the
// old one), and the " Bonus " dialogue of the Options menu that edits them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "fieldday/fd_score.h"

namespace fieldday {

inline constexpr const char* kBonusFile = "bonus.fd";
inline constexpr int kBonusCountMost = 999;  // the count field has three digits
inline constexpr int kBonusLegend = 4;       // key-legend record of the Bonus dialogue (F2 saves)

// The power category chosen and how many of each bonus kind (fd_bonus_kinds order).
struct FdEntry {
  bool power_set = false;  // no category chosen yet: the score counts high power (x 1)
  PowerCategory power = PowerCategory::high;
  std::vector<int> counts = std::vector<int>(static_cast<std::size_t>(fd_bonus_kind_count()), 0);
};

extern FdEntry fd_entry;  // the entry in use (read at start-up, saved by the dialogue)

// The words of the power categories in the file and the dialogue: "QRP", "LOW", "HIGH".
const char* fd_power_word(PowerCategory power);
// The category of a word (blanks cut, any case); false when it is none of them.
bool fd_power_of_word(const std::string& word, PowerCategory* power);
// The multiplier the entry claims (1 while no category is chosen).
int fd_entry_multiplier(const FdEntry& e);
// The bonus points of the entry: each kind's count times its points, up to its most.
std::int64_t fd_entry_bonus(const FdEntry& e);

// The claimed score of `qso_points` with the entry: points x multiplier + bonus points.
std::int64_t fd_entry_score(const FdEntry& e, std::int64_t qso_points);

// The text of bonus.fd for `e` (LF line ends, a comment line first).
std::string fd_entry_text(const FdEntry& e);
// Reads the text of bonus.fd into `e` (the defaults for what is missing). Lines that are
// damaged, unknown or out of range keep the default and are named in `problem`.
void fd_entry_parse(const std::string& text, FdEntry* e, std::string* problem);
// Reads `file` into `e`: false when it is missing (e then holds the defaults). A file longer
// than a bonus file can be is read up to its limit and said to be damaged.
bool fd_entry_read(const char* file, FdEntry* e, std::string* problem);
// Writes `e` to `file` (a new file flushed and renamed over the old one): false when it
// cannot be written (the old file stays whole).
bool fd_entry_write(const char* file, const FdEntry& e);
// At start-up: fd_entry from bonus.fd; a damaged file is said once in a message box.
void fd_entry_load();

// A text without its leading and trailing blanks, in capitals.
std::string fd_trimmed_upper(const std::string& s);
// A count as the file and the dialogue hold it: 1 to 3 digits. False for anything else.
bool fd_parse_count(const std::string& text, int* count);

}  // namespace fieldday

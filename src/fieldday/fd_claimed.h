// The claimed score of this station's log as the QSO window shows it: the QSO points of the
// log (each call once per band and mode class) kept up to date contact by contact, times the
// entry's power multiplier, plus its bonuses. The log's listener of Pellow-FD hears of every
// contact added, changed and erased, keeps the tally, and hands on to the group network.
#pragma once

#include <cstdint>

#include "log/log_listener.h"

namespace fieldday {

struct FieldDayQso;

inline constexpr int kClaimedChars = 16;      // width of the claimed score's figure
extern char claimed_text[kClaimedChars + 1];  // the claimed score as the QSO window shows it
extern const LogListener score_listener;      // the listener of Pellow-FD's log

// QSO points of this station's log: every contact whose band and mode class are known, a
// repeat of a call on the same band and mode class counted once (counted anew when the
// station's mode changed since the log was counted).
std::int64_t claimed_qso_points();
// The claimed score now: QSO points x the entry's power multiplier + its bonus points.
std::int64_t claimed_score_now();
// Counts the log anew (start-up, a new mode of the station); 0, or the engine's code of a read
// that failed (damaged contacts are passed over). The log's position and the record
// variables are kept.
int claimed_recount(KeyFile* log);
// The count of the whole log that start-up makes on its walk for the other figures
// (recount_from_log): begun, given each contact read, ended (then it stands for `log`).
void claimed_count_begin();
void claimed_count_contact(const FieldDayQso& c);
void claimed_count_end(KeyFile* log);
// The entry (power or bonuses) changed: the figure is written again (the QSO window shows it
// at its next redraw).
void claimed_changed();

}  // namespace fieldday

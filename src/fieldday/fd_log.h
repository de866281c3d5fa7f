// The Field Day log: the 19-byte layout of pelfd.opt and the start-up reads of the contact
// logged last. The contest's table (fieldday::contest) is built here.
#pragma once

#include <cstdint>

#include "log/contest.h"
#include "shell/options.h"

namespace fieldday {

// pelfd.opt: 19 bytes of settings, counts and time, then the duplicate rule (a file of 19
// bytes, written before the rule could be chosen, reads as the band and mode rule).
inline constexpr int kOptionsBytes = 20;
inline constexpr int kQsoCountOffset = 9;    // low 8 bits of qso_count
inline constexpr int kCountriesOffset = 10;  // low 8 bits of countries_count
inline constexpr int kOpSecondsOffset = 11;  // operating time, 8-byte double

extern const OptionsLayout fieldday_options;  // pelfd.opt: settings, counts and time

// pelfd.opt's contest part: the two counts (one byte each), the operating time and the
// duplicate rule.
void store_totals(std::uint8_t* file);
void load_totals(const std::uint8_t* file, int length);

// Puts the log's position on the contact whose time stamp is the latest (of equal ones, the
// last in day-key order): 0, or the engine's code. Within a day the day key orders contacts
// by record number, which an erase followed by an add reuses.
int step_to_latest_contact();
// Start-up reads the contact logged last in time: the next contact takes its band, frequency
// and operator (there is no serial number to recover). 0, or the code of a read of the index
// that failed.
int read_last_contact();

}  // namespace fieldday

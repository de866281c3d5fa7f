// The Field Day log as the shared log routines see it: its table of files, texts, form and
// rules, the 19-byte layout of pelfd.opt, and the start-up and quit steps of Pellow-FD that
// the shell calls.
#pragma once

#include <cstdint>

#include "log/log_rules.h"
#include "shell/options.h"

namespace fieldday {

// pelfd.opt: 19 bytes of settings, counts and time, then the duplicate rule (a file of 19
// bytes, written before the rule could be chosen, reads as the band and mode rule).
inline constexpr int kOptionsBytes = 20;
inline constexpr int kQsoCountOffset = 9;                 // low 8 bits of qso_count
inline constexpr int kCountriesOffset = 10;               // low 8 bits of countries_count
inline constexpr int kOpSecondsOffset = 11;               // operating time, 8-byte double
inline constexpr const char* kNotepadFile = "note.fd";    // the notepad text
inline constexpr const char* kPrintFile = "printfd.dat";  // contacts chosen for printing

extern const LogRules fieldday_log;           // the Field Day log table
extern const OptionsLayout fieldday_options;  // pelfd.opt: settings, counts and time

// pelfd.opt's contest part: the two counts (one byte each), the operating time and the
// duplicate rule.
void store_totals(std::uint8_t* file);
void load_totals(const std::uint8_t* file, int length);

// Start-up step: makes the Field Day log the running one and opens its files.
void open_files();
// Start-up step: reads pelfd.opt (created when missing).
void read_options();
// Quit step (and after each contact): writes pelfd.opt.
void write_options();
// Start-up step: the main screen, then the contacts and countries recounted from the log and
// every figure shown.
void build_screen();
// Puts the log's position on the contact whose time stamp is the latest (of equal ones, the
// last in day-key order): 0, or the engine's code. Within a day the day key orders contacts
// by record number, which an erase followed by an add reuses.
int step_to_latest_contact();
// Start-up reads the contact logged last in time: the next contact takes its band, frequency
// and operator (there is no serial number to recover). 0, or the code of a read of the index
// that failed.
int read_last_contact();

}  // namespace fieldday

// The two record files of the contest log and their shared work area, and what start-up and
// the end of the program print.
#pragma once

#include <cstdint>

#include "recfile/keyfile.h"

inline constexpr int kRecordBufferBytes = 4000;  // record work area shared by both files

extern KeyFile log_file;                                // the log (sweep.dat, field.dat)
extern KeyFile mine_file;                               // the mine entries (rigss.dat, rigfd.dat)
extern std::uint8_t record_buffer[kRecordBufferBytes];  // shared record work area

// Closes the log and the mine file; the sum of the two results.
int close_log_files();
// Text that start-up shows on the screen (or on standard output when it is not a terminal).
void startup_print(const char* text);
// Text printed to standard output when the program ends (after the terminal is restored).
void exit_print(const char* text);

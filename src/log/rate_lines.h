// The rates on the main screen (the rate of the last ten contacts and the contacts of the last
// 60 minutes) from a window of the log's newest times, read from the log through its order in
// time and kept as contacts are added, changed and erased; and the whole log's contacts (time,
// band, mode, points) read for the Statistics window while it is open.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "aids/rates.h"

// What the rates and the Statistics window take from the contest (LogRules::statistics).
struct StatisticsRules {
  int rate_row;                // interior row of the QSO window with the rate line
  aids::OperatingLimit limit;  // the sponsor's limit of the operating time
  // The limit as the window states it, and what the program assumes: lines of at most 60
  // characters, nullptr-ended.
  const char* const* limit_lines;
  bool by_mode;  // the window counts the contacts per mode too
  // Band, mode and points of the contact the record variables hold (its time is read from
  // the identity's date and time).
  void (*read_contact)(aids::StatContact* out);
  // Extra score lines of the window, after the points (nullptr: none): each line at most 60
  // characters, appended to `lines`.
  void (*score_lines)(std::vector<std::string>* lines);
  // Reads the contact before the one read last in time into the record variables (`first`:
  // the newest of the log); 0, KF_NOT_FOUND past the oldest, or the engine's code (after a
  // damaged contact the walk goes on with the next call). nullptr: the log's entry-order key
  // (LogFiles::entry_order_key) is in time order.
  int (*read_back_in_time)(bool first);
};

// The rate line's window of times read anew from the log: walking back from its newest contact
// in time, the ten newest and those of the last 60 minutes, at most a fixed number of
// contacts read. 0, or the engine's code of the first read that failed (that contact is
// passed over). The record variables and the log's position are put back afterwards.
int rate_book_rebuild();
// Contacts the last reading of the window took from the log, and the times it keeps now.
int rate_book_reads();
std::size_t rate_book_kept();
// The contact the record variables hold was added / changed (`old_id` its identity before) /
// the contact of identity `id` was erased (the window is read anew when next drawn) / a fresh
// log replaced the old one.
void rate_book_added();
void rate_book_changed(const char* old_id);
void rate_book_erased(const char* id);
void rate_book_cleared();
// Every contact of the log into *contacts (a contact whose time text cannot be read has time
// -1), for the Statistics window while it is open; 0, or the engine's code of the first read
// that failed (the contacts that could be read are there). The record variables and the log's
// position are put back afterwards.
int rate_book_read_log(std::vector<aids::StatContact>* contacts);

// The rate line's text as the QSO window shows it from column 0 (at most 32 characters; a
// rate above 9999 an hour shows as 9999).
std::string rate_line_text(const aids::Rates& rates);
// Writes the rate line in the QSO window with the figures of the present moment, and
// installs the clock work that keeps it up to date while keys are awaited.
void draw_rate_line();

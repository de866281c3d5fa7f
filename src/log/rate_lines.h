// The rates on the main screen (the rate of the last ten contacts and the contacts of the last
// 60 minutes) and the book of the log's contacts behind them and the Statistics window: each
// contact's time, band, mode and points, read from the log at start-up and kept as contacts
// are added, changed and erased.
#pragma once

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
};

// The book anew from the whole log; 0, or the engine's code of the first read that failed
// (the book then holds every contact that could be read). The record variables are put back
// afterwards.
int rate_book_rebuild();
// The result of the last rebuild: 0, or the code of the read that failed.
int rate_book_read_failure();
// The contact the record variables hold was added / changed (`old_id` its identity before) /
// the contact of identity `id` was erased / a fresh log replaced the old one.
void rate_book_added();
void rate_book_changed(const char* old_id);
void rate_book_erased(const char* id);
void rate_book_cleared();
// Every contact of the book (a contact whose time text cannot be read has time -1).
std::vector<aids::StatContact> rate_book_contacts();

// The rate line's text as the QSO window shows it from column 0 (at most 32 characters; a
// rate above 9999 an hour shows as 9999).
std::string rate_line_text(const aids::Rates& rates);
// Writes the rate line in the QSO window with the figures of the present moment, and
// installs the clock work that keeps it up to date while keys are awaited.
void draw_rate_line();

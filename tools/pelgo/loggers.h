// The loggers the launcher starts: one line per logger, and everything the launcher knows of
// it comes from that line (its usage text, the checks of its arguments, the data files it
// copies and the program it runs).
#pragma once

#include <initializer_list>

struct Logger {
  const char* name;     // the first argument that chooses it ("ss")
  const char* program;  // the program run, found in the programs' directory
  const char* title;    // what the usage text calls it
  const char* dir;      // its own directory under pellow/ in the user's data directory
  // The data files that belong to it alone: its help, key legends and the like (names
  // starting with `prefix`) and the files only it reads. Every other shipped file (section.dat,
  // ...) serves all loggers.
  const char* prefix;
  std::initializer_list<const char*> only;
  bool network;  // it takes --net and --station (a group of stations sharing one log)
};

inline constexpr Logger kLoggers[] = {
    {"ss", "pellow-ss", "Sweepstakes logger", "ss", "pelss.", {"prec.dat"}, false},
    {"fd", "pellow-fd", "Field Day logger", "fd", "pelfd.", {}, true},
};

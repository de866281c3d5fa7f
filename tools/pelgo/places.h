// Where the launcher finds the loggers, their companions and the shipped data, and which contest
// directory it works in. Everything is found relative to the launcher's own location, so that
// one build runs from its build tree and from any installation prefix:
//   installed   <prefix>/bin/pellow, the programs in <prefix>/libexec/pellow, the data in
//               <prefix>/share/pellow (the relative paths are fixed when the build is set up)
//   build tree  the programs beside the launcher, the data in $PELLOW_DATA_DIR, else
//               <dir>/../data, else <dir>/data, and the data the build made in <dir>/data
#pragma once

#include <string>

struct Places {
  std::string programs;  // the loggers and their companion programs
  std::string data;      // the shipped data files; empty when there is none
  std::string built;     // data files the build made (screens.scr); empty when installed
  bool installed = false;
};

// The places of the launcher whose directory is `own_dir`. False (with `error` set) when
// $PELLOW_DATA_DIR is set but names no directory.
bool find_places(const std::string& own_dir, Places* places, std::string* error);

// The directory the running program was started from.
std::string own_directory(const char* argv0);

// The contest directory of an installed launcher started without --dir:
// $XDG_DATA_HOME/pellow/<contest> (an absolute $XDG_DATA_HOME only), else
// ~/.local/share/pellow/<contest>. Empty (with `error` set) when there is no home directory.
std::string user_contest_dir(const std::string& contest, std::string* error);

// Makes `path` and its missing parents with `mode`; `made` tells whether the last part was new.
// False (with `error` set) when a part cannot be made or is not a directory.
bool make_directories(const std::string& path, unsigned mode, bool* made, std::string* error);

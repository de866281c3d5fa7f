// Helpers of the review scenarios: beeps, screen places of the QSO window and the grid, the
// key scripts of the two menu items, and a small log.
#pragma once

#include <string>

#include "shell/startup.h"
#include "ss_support.h"

inline constexpr int kHigh = 700;
inline constexpr int kLow = 150;
inline constexpr int kSectRow = 9;        // screen row of the Sect field
inline constexpr int kNewEnglandRow = 4;  // screen row of CT, EMA, ME, NH in the grid
inline constexpr int kCtCol = 35;
inline constexpr int kEmaCol = 39;
inline constexpr int kNhCol = 47;

// Messages stay until a key is pressed, so that a run whose keys end at one shows it.
inline void keep_messages(const TempDir& dir) {
  dir.write("pelss.opt", options_bytes(5, 0.0, 0.0));
}

// Logs the contacts of `keys` in a run of their own (quit at the end), then makes the
// messages of the next runs wait for a key.
inline void log_first(const TempDir& dir, Keys keys) {
  run_ss(dir, keys.quit());
  prepare_contest(dir);  // the quit deleted the hand-over file
  keep_messages(dir);
}

// " Begin QSO " and " Ending QSO " from QSO entry, and back to QSO entry.
inline Keys begin_qso() {
  return Keys().key("Esc").text("TB").key("Esc");
}
inline Keys ending_qso() {
  return Keys().key("Esc").text("TE").key("Esc");
}

// A started contest with A1A, B1B and C1C in CT.
inline Keys three_contacts() {
  return Keys().text("y").contact("A1A", "1").contact("B1B", "2").contact("C1C", "3");
}

// The call field of the QSO window as shown.
inline std::string call_shown(const ScenarioResult& r) {
  return r.row_text(kCallRow).substr(kYoursCol, 12);
}

// A figure of the QSO window (score, sections) without its trailing blanks.
inline std::string figure(const ScenarioResult& r, int row) {
  std::string s = r.row_text(row).substr(14, 8);
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

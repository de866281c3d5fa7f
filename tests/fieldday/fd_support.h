// Helpers of the Field Day tests: contest directories, whole runs of Pellow-FD on the headless
// console, key scripts for contacts, the log read back with the file walker, pelfd.opt, and
// in-process fixtures over a real field.dat.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "key_script.h"
#include "program_support.h"
#include "scenario.h"

// Screen rows of the QSO window's lines (interior row + 3) and its columns.
inline constexpr int kFdCallRow = 5;
inline constexpr int kFdSectRow = 7;
inline constexpr int kFdBandRow = 9;
inline constexpr int kFdOperRow = 10;
inline constexpr int kFdDateRow = 14;
inline constexpr int kFdQsosRow = 17;
inline constexpr int kFdRateRow = 18;
inline constexpr int kFdSectionsRow = 19;
inline constexpr int kFdCountriesRow = 20;
inline constexpr int kFdClaimedRow = 21;
inline constexpr int kFdYoursCol = 7;
inline constexpr int kFdFigureCol = 14;

// A contest directory: temp.$$$ with `call` and the shipped data files Pellow-FD reads.
void prepare_fd_contest(const TempDir& dir, const std::string& call = "W1AW");

// A key script of Pellow-FD: KeyScript's keys and text, and contacts typed into its form.
class FdKeys : public KeyScript<FdKeys> {
 public:
  // Types a contact from the Call field on (Call, Exch, Sect, Freq, Band, Oper), each value
  // followed by Tab when shorter than its field, then F3 and `then` ("F9" clears).
  FdKeys& contact(const std::string& call, const std::string& exch, const std::string& sect,
                  const std::string& band, const std::string& freq = "",
                  const std::string& oper = "", const std::string& then = "F9");
};

// Pellow-FD's main as the launcher starts it (the program body of a scenario run).
void fd_program();

// Runs Pellow-FD started as the launcher does, in `dir`, with the keys; `setup` may set the
// clock. The run ends at quit, at pc_exit, or when the keys run out.
ScenarioResult run_fd(const TempDir& dir, const FdKeys& keys,
                      const std::function<void(HeadlessConsole&)>& setup = {});

// One contact of field.dat as the file walker lists it (call, section, date, day key, exch,
// freq, band, oper, on/off, mode class).
struct FdRow : DumpedRecord {
  const std::string& call() const { return fields[0]; }
  const std::string& section() const { return fields[1]; }
  const std::string& date_time() const { return fields[2]; }
  const std::string& day_key() const { return fields[3]; }
  const std::string& exchange() const { return fields[4]; }
  const std::string& frequency() const { return fields[5]; }
  const std::string& band() const { return fields[6]; }
  const std::string& oper() const { return fields[7]; }
  const std::string& on_off() const { return fields[8]; }
  const std::string& mode() const { return fields[9]; }
};
// Walks field.dat of `dir` with kfdump (which checks the file); the records in record-number
// order. A fault of the walk fails the calling test.
std::vector<FdRow> dump_fd_log(const TempDir& dir);

// One contact written straight into field.dat (by default class 2A, no frequency or operator).
struct FdContact {
  std::string call;
  std::string section;
  std::string band;
  std::string date_time;  // "Sat Jun 27 18:00:00 2026"
  std::string exchange = "2A";
  std::string frequency = "";
  std::string oper = "";
};
// Writes field.dat of `dir` anew with these contacts, as adding makes them (the day key from
// the time text), in the test's own process.
void write_fd_contacts(const TempDir& dir, const std::vector<FdContact>& contacts);

// Writes field.dat of `dir` anew with `count` contacts as adding makes them (calls K<n>ZZ on 20 m,
// eight sections and a country in turn, one second apart from 18:00:00 on 27 June 2026), in
// the test's own process.
void write_fd_log(const TempDir& dir, int count);

// Messages stay until a key is pressed (pelfd.opt with a message time of 5).
void keep_fd_messages(const TempDir& dir);

// pelfd.opt with these settings and totals (colours and printer codes initial).
std::string fd_options_bytes(int message_time, int qsos, int countries, double op_seconds);

// Seconds since the epoch (the headless clock's local time) of a moment in June 2026.
std::int64_t jun2026(int day, int hour, int minute, int second);

// A screen row as text with trailing blanks cut; the text standing anywhere on the screen.
inline std::string fd_row(const ScenarioResult& r, int row) {
  return row_trim(r, row);
}
inline bool fd_screen_has(const ScenarioResult& r, const std::string& text) {
  return screen_has(r, text);
}
// A figure of the QSO window (QSOs, rate, sections, countries row) as text.
std::string fd_figure(const ScenarioResult& r, int row);
// Beeps of `freq` Hz in the run.
inline int fd_beeps_of(const ScenarioResult& r, int freq) {
  return beeps_of(r, freq);
}

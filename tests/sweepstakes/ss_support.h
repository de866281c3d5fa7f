// Helpers of the Sweepstakes scenario tests: contest directories, whole runs of Pellow-SS on
// the headless console, key scripts for contacts, the log read back with the file walker, the
// options file, and screen pictures.
#pragma once

#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "key_script.h"
#include "log/contest.h"
#include "program_support.h"
#include "scenario.h"

// Screen rows of the QSO window's lines (interior row + 3) and the columns of its two
// exchange columns, "Yours" and "Mine".
inline constexpr int kCallRow = 5;
inline constexpr int kNumbRow = 6;
inline constexpr int kFreqRow = 12;
inline constexpr int kBandRow = 13;
inline constexpr int kScoreRow = 18;
inline constexpr int kSectionsRow = 20;
inline constexpr int kYoursCol = 7;
inline constexpr int kMineCol = 20;

// The program's rules table the scenarios run.
const Contest& ss_rules();

// A contest directory: temp.$$$ with `call` and the shipped data files the logger reads.
void prepare_contest(const TempDir& dir, const std::string& call = "W1AW");

// A key script of Pellow-SS: KeyScript's keys and text, and contacts typed into its form.
class Keys : public KeyScript<Keys> {
 public:
  // Types a contact from the Call field on: each value into its field (Tab after a value
  // shorter than its field), then F3. Empty values are passed over with Tab where a later
  // field follows. `then` is pressed afterwards ("F9" clears for the next contact).
  Keys& contact(const std::string& call, const std::string& numb = "123",
                const std::string& prec = "A", const std::string& chek = "99",
                const std::string& sect = "CT", const std::string& pnts = "",
                const std::string& freq = "", const std::string& band = "",
                const std::string& then = "F9");
};

// Runs Pellow-SS started as the launcher does, in `dir`, with the keys; `setup` may set the
// clock or more. The run ends at quit, at pc_exit, or when the keys run out.
ScenarioResult run_ss(const TempDir& dir, const Keys& keys,
                      const std::function<void(HeadlessConsole&)>& setup = {});
// Same, with `before` run in the program's process (its directory current) before start-up.
ScenarioResult run_ss_with(const TempDir& dir, const Keys& keys,
                           const std::function<void(HeadlessConsole&)>& setup,
                           const std::function<void()>& before);

// Starts the same run and returns at once (finish_scenario waits for it).
ScenarioRun start_ss(const TempDir& dir, const Keys& keys);

// One record of a log as the file walker lists it: the record number, then the 12 fields
// (call, section, sequence, numb, prec, chek, pnts, band, freq, date, on/off, number sent).
struct LogRow : DumpedRecord {
  const std::string& call() const { return fields[0]; }
  const std::string& section() const { return fields[1]; }
  const std::string& points() const { return fields[6]; }
  const std::string& on_off() const { return fields[10]; }
  const std::string& number_sent() const { return fields[11]; }
};
// Walks the log of `dir` with kfdump (which checks every invariant of the file); the records
// in record-number order. A fault of the walk fails the calling test.
std::vector<LogRow> dump_log(const TempDir& dir, const std::string& name = "sweep.dat");
// The records in entry order (by the entry number).
std::vector<LogRow> entry_order(std::vector<LogRow> rows);

// pelss.opt with these settings and totals (the colours and codes initial).
std::string options_bytes(int message_time, double op_seconds, double points, int utc = 0);
// The totals and message time read from a pelss.opt.
double options_op_seconds(const std::string& file);
double options_points(const std::string& file);

// Seconds since the epoch (the headless clock's local time) of a moment in November 1994.
std::int64_t nov1994(int day, int hour, int minute, int second);

// Seconds since the epoch of a log's time text ("Sat Nov 05 21:00:00 1994"), read as UTC; -1
// when the text is not one.
std::int64_t log_stamp_seconds(const std::string& text);

// Writes sweep.dat of `dir` anew with `count` contacts as adding makes them (calls K<n>ZZ, eight
// sections in turn, numbers sent 1 on), in the test's own process; the file's bytes.
std::string write_ss_log(const TempDir& dir, int count);

// Puts the program-wide state that in-process tests change back to its start values, so that
// the runs forked after them start as a fresh program does.
void reset_program_state();

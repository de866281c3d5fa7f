// Helpers of the Sweepstakes scenario tests.
#include "ss_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <utility>

#include "app/app.h"
#include "log/lifecycle.h"
#include "log/qso_entry.h"
#include "platform/pcfile.h"
#include "recfile/keyfile.h"
#include "shell/options.h"
#include "shell/startup.h"
#include "sweepstakes/contest.h"
#include "sweepstakes/qso_record.h"
#include "sweepstakes/score.h"
#include "sweepstakes/ss_log.h"

// Drives whole runs of the contest program for tests and reads back or fabricates the files it
// works on. The run helpers all funnel into start_program, which hands start_scenario one callback
// to prepare the console and one to enter app_main; run_program adds the wait for the result. The
// log and options helpers work on files and bytes without starting the program. write_ss_log
// instead calls the logging code in the test's own process, changing program-wide variables, so it
// ends with reset_program_state.
const Contest& ss_rules() {
  return sweepstakes::contest;
}

void prepare_contest(const TempDir& dir, const std::string& call) {
  prepare_program_dir(dir, call, {"section.dat", "prec.dat", "pelss.key", "pelss.hlp"});
}

// The widths decide where a Tab is needed: "123" leaves room in the 4-wide Numb and gets one,
// while "A" fills the 1-wide Prec and gets none. A wrong width would shift every later value into
// another field.
Keys& Keys::contact(const std::string& call, const std::string& numb, const std::string& prec,
                    const std::string& chek, const std::string& sect, const std::string& pnts,
                    const std::string& freq, const std::string& band, const std::string& then) {
  // Field widths in cursor order: Call, Numb, Prec, Chek, Sect, Pnts, Freq, Band.
  return contact_fields(
      {{call, 12}, {numb, 4}, {prec, 1}, {chek, 2}, {sect, 3}, {pnts, 1}, {freq, 7}, {band, 3}},
      then);
}

namespace {
ScenarioRun start_program(const Contest& rules, const TempDir& dir, const Keys& keys,
                          const std::function<void(HeadlessConsole&)>& setup,
                          const std::function<void()>& before) {
  return start_scenario(
      dir.path(),
      [&](HeadlessConsole& con) {
        // Calling an empty std::function throws, and start_ss passes both hooks empty, hence the
        // checks. Setup comes before the keys are fed.
        if (setup) setup(con);
        keys.feed(con);
      },
      [&] {
        if (before) before();
        static char arg0[] = "pellow-ss";
        static char arg1[] = "/@";
        char* argv[] = {arg0, arg1, nullptr};
        app_main(rules, 2, argv);
      });
}

ScenarioResult run_program(const Contest& rules, const TempDir& dir, const Keys& keys,
                           const std::function<void(HeadlessConsole&)>& setup,
                           const std::function<void()>& before) {
  ScenarioRun run = start_program(rules, dir, keys, setup, before);
  return finish_scenario(run);
}
}  // namespace

ScenarioRun start_ss(const TempDir& dir, const Keys& keys) {
  return start_program(ss_rules(), dir, keys, {}, {});
}

ScenarioResult run_ss_with(const TempDir& dir, const Keys& keys,
                           const std::function<void(HeadlessConsole&)>& setup,
                           const std::function<void()>& before) {
  return run_program(ss_rules(), dir, keys, setup, before);
}

ScenarioResult run_ss(const TempDir& dir, const Keys& keys,
                      const std::function<void(HeadlessConsole&)>& setup) {
  return run_ss_with(dir, keys, setup, {});
}

// The 12 must cover the highest index LogRow's accessors use, which is 11.
std::vector<LogRow> dump_log(const TempDir& dir, const std::string& name) {
  std::vector<LogRow> rows;
  for (DumpedRecord& r : dump_records(dir, name, "ss", 12)) rows.push_back(LogRow{std::move(r)});
  return rows;
}

// Compares the sequence field as text, which matches numeric order only while the numbers are
// padded to one width.
std::vector<LogRow> entry_order(std::vector<LogRow> rows) {
  std::sort(rows.begin(), rows.end(),
            [](const LogRow& a, const LogRow& b) { return a.fields[2] < b.fields[2]; });
  return rows;
}

// The layout is 9 single bytes, then two 8-byte doubles at offsets 9 and 17, 25 bytes in all. The
// two readers below use the same offsets, so all three must change together.
std::string options_bytes(int message_time, double op_seconds, double points, int utc) {
  std::uint8_t b[25] = {0,
                        7,
                        0,
                        static_cast<std::uint8_t>(message_time),
                        static_cast<std::uint8_t>(utc & 0xFF),
                        15,
                        18,
                        'E',
                        'F'};
  options_put_double(b + 9, op_seconds);
  options_put_double(b + 17, points);
  return std::string(reinterpret_cast<char*>(b), sizeof b);
}

// Returns -1 for a file shorter than the full 25 bytes, so a truncated file is not read past its
// end.
double options_op_seconds(const std::string& file) {
  return file.size() >= 25
             ? options_get_double(reinterpret_cast<const std::uint8_t*>(file.data()) + 9)
             : -1.0;
}

double options_points(const std::string& file) {
  return file.size() >= 25
             ? options_get_double(reinterpret_cast<const std::uint8_t*>(file.data()) + 17)
             : -1.0;
}

std::int64_t log_stamp_seconds(const std::string& text) {
  std::tm when{};
  const char* end = strptime(text.c_str(), "%a %b %d %H:%M:%S %Y", &when);
  // The pattern must end exactly at character 24; anything after that, such as the newline a log's
  // time text carries, is ignored.
  if (!end || end != text.c_str() + 24) return -1;
  return static_cast<std::int64_t>(timegm(&when));
}

// tm_year counts from 1900 and tm_mon from 0, so 94 and 10 mean November 1994. timegm reads the
// fields as UTC, whatever the machine's time zone.
std::int64_t nov1994(int day, int hour, int minute, int second) {
  std::tm t{};
  t.tm_year = 94;
  t.tm_mon = 10;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  t.tm_sec = second;
  return static_cast<std::int64_t>(timegm(&t));
}

std::string write_ss_log(const TempDir& dir, int count) {
  pc_file_set_durable(false);  // the bytes are the same; only the flushes are spared
  KeyFile f;
  // EXPECT rather than ASSERT, because gtest's ASSERT macros cannot be used in a function that
  // returns a value.
  EXPECT_EQ(kf_create(&f, dir.file("sweep.dat").c_str(), record_buffer, kRecordBufferBytes), 0);
  const char* sections[] = {"CT ", "EMA", "NLI", "WWA", "STX", "OR ", "SDG", "MDC"};
  next_serial = 1;
  for (int i = 0; i < count; i++) {
    std::memset(&qso, 0, sizeof qso);
    // 100003 is prime, so the calls stay distinct for up to 100003 contacts, yet arrive out of
    // order: i = 0, 1, 13 give K0ZZ, K7919ZZ, K2944ZZ.
    std::snprintf(qso.call, sizeof qso.call, "K%dZZ", (i * 7919) % 100003);
    std::strcpy(qso.section, sections[i % 8]);
    // Runs from 1 to 999 and starts over at 1 (i = 998 gives 999, i = 999 gives 1), so 0 never
    // occurs.
    std::snprintf(qso.number_received, sizeof qso.number_received, "%d", (i % 999 + 1) % 1000);
    std::strcpy(qso.precedence, "A");
    std::strcpy(qso.check, "72");
    std::strcpy(qso.points, "1");
    std::strcpy(qso.band, "20");
    std::strcpy(qso.frequency, "14025");
    std::strcpy(qso.date_time, "Sat Nov 05 21:03:30 1994\n");
    std::snprintf(qso.number_sent, sizeof qso.number_sent, "%d", (i + 1) % 10000);
    stamp_sequence();
    EXPECT_EQ(kf_add(&f, qso_table), 0);
  }
  EXPECT_EQ(kf_close(&f), 0);
  pc_file_set_durable(true);
  reset_program_state();
  return dir.read("sweep.dat");
}

// A program-wide variable that write_ss_log newly touches needs its start value here too, or it
// leaks into later tests.
void reset_program_state() {
  qso = {};
  mine = {};
  next_serial = 1;
  std::memset(next_serial_text, ' ', 4);
  points_total = 0.0;
  op_seconds = 0.0;
  contest_running = 0;
  period_first = 0;
  new_entry = 1;
  browse_order = 1;
  clear_section_marks();
  blank_figures();
  options_defaults();
  current_contest = nullptr;
  options_layout = nullptr;
}

// Benchmarks of the Field Day log with 10,000 contacts (one in ten a country, 500 countries):
// the recount of contacts and countries that every start-up makes, the rebuild of the worked
// sections when the contest is started or continued, the duplicate rule of F3 for a call
// already logged on six bands, the claimed score's count of the log, the group's log with its
// summary sheet, and the whole program's start-up with that log and with a full
// one (its time and memory, after a clean close and after a kill).
// Run: build/bench/fieldday/bench_fieldday (a few seconds).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "../support/startup.h"
#include "fieldday/contest.h"
#include "fieldday/fd_bonus.h"
#include "fieldday/fd_claimed.h"
#include "fieldday/fd_counts.h"
#include "fieldday/fd_entry.h"
#include "fieldday/fd_group.h"
#include "fieldday/fd_log.h"
#include "fieldday/fd_record.h"
#include "fieldday/fd_summary.h"
#include "log/lifecycle.h"
#include "log/log_files.h"
#include "log/qso_entry.h"
#include "log/section_marks.h"
#include "platform/console.h"
#include "platform/headless.h"
#include "platform/pcfile.h"

namespace fs = std::filesystem;
using namespace fieldday;

namespace {

constexpr int kContacts = 10000;
const char* const kSections[] = {"CT",  "EMA", "ME",  "NH", "RI", "VT", "WMA", "ENY", "NLI", "NNJ",
                                 "EPA", "MDC", "WPA", "GA", "KY", "NC", "NFL", "SFL", "TN",  "VA"};
const char* const kBands[] = {"160", "80", "40", "20", "15", "10"};

void set(char* field, std::size_t size, const std::string& value) {
  std::memset(field, ' ', size - 1);
  std::memcpy(field, value.data(), std::min(value.size(), size - 1));
  field[size - 1] = '\0';
}

void fill_contact(int i) {
  char call[16], country[24];
  std::snprintf(call, sizeof call, "K%d", i / 6);
  std::snprintf(country, sizeof country, "COUNTRY %d", i % 5000);
  set(qso.call, sizeof qso.call, call);
  set(qso.exchange, sizeof qso.exchange, "2A");
  set(qso.section, sizeof qso.section, i % 10 == 0 ? country : kSections[i % 20]);
  set(qso.band, sizeof qso.band, kBands[i % 6]);
  set(qso.frequency, sizeof qso.frequency, "");
  set(qso.operator_, sizeof qso.operator_, "W1OP");
  char stamp[40];
  std::snprintf(stamp, sizeof stamp, "Sat Jun 27 %02d:%02d:%02d 2026\n", i / 3600 % 24, i / 60 % 60,
                i % 60);
  std::memcpy(qso.date_time, stamp, 25);
  qso.date_time[25] = '\0';
  day_key_text(qso.date_time, qso.day_key);
  set(qso.on_off, sizeof qso.on_off, "");
}

// A directory with section.dat and a log of 10,000 contacts, opened as the running log.
struct FieldLog {
  FieldLog() {
    dir = std::string(PELLOW_BIN_DIR) + "/bench-fieldday";
    fs::remove_all(dir);
    fs::create_directories(dir);
    fs::copy_file(std::string(PELLOW_DATA_DIR) + "/section.dat", dir + "/section.dat");
    if (chdir(dir.c_str()) != 0) std::abort();
    pc_install_console(&console);
    current_contest = &fieldday::contest;
    if (!read_section_file("section.dat")) std::abort();
    pc_file_set_durable(false);
    if (kf_create(&log_file, "field.dat", record_buffer, kRecordBufferBytes) != 0) std::abort();
    for (int i = 0; i < kContacts; ++i) {
      fill_contact(i);
      if (kf_add(&log_file, qso_table) != 0) std::abort();
    }
    contest_running = 1;
  }
  ~FieldLog() {
    kf_close(&log_file);
    pc_install_console(nullptr);
    fs::remove_all(dir);
  }
  std::string dir;
  HeadlessConsole console;
};

FieldLog& field_log() {
  static FieldLog log;
  return log;
}

void BM_RecountFromLog(benchmark::State& state) {
  field_log();
  for (auto _ : state) {
    recount_from_log();
    benchmark::DoNotOptimize(countries_count);
  }
  if (qso_count != kContacts || countries_count != 500) state.SkipWithError("miscounted");
}
BENCHMARK(BM_RecountFromLog)->Unit(benchmark::kMillisecond);

void BM_RebuildSections(benchmark::State& state) {
  field_log();
  for (auto _ : state) {
    rebuild_sections();
    benchmark::DoNotOptimize(sections_count);
  }
  // CT and EPA fall on the country contacts: 18 sections are worked.
  if (sections_count != 18) state.SkipWithError("sections miscounted");
}
BENCHMARK(BM_RebuildSections)->Unit(benchmark::kMillisecond);

// K100 is logged on 160 to 10; a contact on 6 is checked against all six and passes.
void BM_DuplicateCheck(benchmark::State& state) {
  field_log();
  for (auto _ : state) {
    fill_contact(600);
    set(qso.band, sizeof qso.band, "6");
    benchmark::DoNotOptimize(fd_duplicate_check(0));
  }
}
BENCHMARK(BM_DuplicateCheck)->Unit(benchmark::kMicrosecond);

// The claimed score's tally counted from the whole log, as every start-up (and a new mode of
// the station) does: each call once per band and mode class, CW 2 points.
void BM_ClaimedRecount(benchmark::State& state) {
  field_log();
  set(mine.my_mode, sizeof mine.my_mode, "CW");
  for (auto _ : state) {
    claimed_recount(&log_file);
    benchmark::DoNotOptimize(claimed_qso_points());
  }
  if (claimed_qso_points() != 2 * kContacts) state.SkipWithError("misscored");
}
BENCHMARK(BM_ClaimedRecount)->Unit(benchmark::kMillisecond);

// The group's log and its summary sheet, as " Summary " makes them: the log read, the duplicate
// rule across stations, the sheet's text (no other station's contacts here).
void BM_GroupSummary(benchmark::State& state) {
  field_log();
  set(mine.my_mode, sizeof mine.my_mode, "CW");
  std::size_t bytes = 0;
  for (auto _ : state) {
    int failed = 0;
    const FdGroup g = fd_group_now(&failed);
    if (failed != 0 || g.log.kept.size() != kContacts) {
      state.SkipWithError("group log misread");
      break;
    }
    bytes = fd_summary_text(g, fd_entry, {"W1AW", "3A", "CT"}).size();
    benchmark::DoNotOptimize(bytes);
  }
  state.counters["sheet_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_GroupSummary)->Unit(benchmark::kMillisecond);

// A contest directory for the real program with a log of `contacts` contacts, or (0) of as many
// as the log's 32,767 blocks hold, made once per size; *stored: the contacts in it.
std::string program_dir(int contacts, int* stored) {
  const std::string d =
      std::string(PELLOW_BIN_DIR) + "/bench-fieldday-start-" + std::to_string(contacts);
  fs::remove_all(d);
  fs::create_directories(d);
  for (const char* name : {"section.dat", "pelfd.key", "pelfd.hlp"})
    fs::copy_file(std::string(PELLOW_DATA_DIR) + "/" + name, d + "/" + name);
  bench::write_handover(d);
  char old[4096];
  if (!getcwd(old, sizeof old) || chdir(d.c_str()) != 0) std::abort();
  pc_file_set_durable(false);
  KeyFile file;
  static std::uint8_t buffer[kRecordBufferBytes];
  if (kf_create(&file, "field.dat", buffer, sizeof buffer) != 0) std::abort();
  int rc = 0;
  *stored = 0;
  for (int i = 0; rc == 0 && (contacts == 0 || i < contacts); ++i) {
    fill_contact(i);
    rc = kf_add(&file, qso_table);
    if (rc == 0) ++*stored;
  }
  if (contacts != 0 ? rc != 0 : rc != KF_FILE_FULL) std::abort();
  kf_close(&file);
  KeyFile mine_entries;  // an empty mine file, as after the first start
  if (kf_create(&mine_entries, "rigfd.dat", buffer, sizeof buffer) != 0) std::abort();
  kf_close(&mine_entries);
  pc_file_set_durable(true);
  if (chdir(old) != 0) std::abort();
  return d;
}

// The real program's start-up until its first frame (the start-up question over the built main
// screen) with a log of 10,000 contacts or a full log (range 0: the contacts, 0 = full). With
// `after_kill` (range 1) the program was killed (kill -9) at its previous start, so that its
// journals are left and the whole log is checked; otherwise they are taken away, as after a
// clean close. Counters: the resident size at the first frame and the largest until then.
void BM_StartupToFirstFrame(benchmark::State& state) {
  const bool after_kill = state.range(1) != 0;
  int stored = 0;
  const std::string dir = program_dir(static_cast<int>(state.range(0)), &stored);
  const std::string program = std::string(PELLOW_BIN_DIR) + "/pellow-fd";
  const char* first_frame = "Continue Field Day.";
  bench::Startup last;
  for (auto _ : state) {
    if (after_kill && !bench::start_and_kill(program, dir, first_frame).shown) {
      state.SkipWithError("no first frame");
      break;
    }
    if (!after_kill) {
      fs::remove(dir + "/field.jnl");
      fs::remove(dir + "/rigfd.jnl");
    }
    last = bench::start_and_kill(program, dir, first_frame);
    if (!last.shown) {
      state.SkipWithError("no first frame");
      break;
    }
    state.SetIterationTime(last.seconds);
  }
  state.counters["contacts"] = stored;
  state.counters["rss_kib"] = static_cast<double>(last.rss_kib);
  state.counters["peak_kib"] = static_cast<double>(last.peak_kib);
  fs::remove_all(dir);
}
BENCHMARK(BM_StartupToFirstFrame)
    ->ArgNames({"contacts", "after_kill"})
    ->Args({kContacts, 0})
    ->Args({0, 0})
    ->Args({kContacts, 1})
    ->Args({0, 1})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

}  // namespace

BENCHMARK_MAIN();

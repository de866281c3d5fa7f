// Benchmarks of the Sweepstakes log with 10,000 contacts: the whole program's start-up until
// its first full frame on a pseudo-terminal, F3 until the frame that shows "QSO Added." (headless
// console, every write on the disk before the frame), and recounting the worked sections.
// Run: build/bench/sweepstakes/bench_sweepstakes (about half a minute).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "../support/startup.h"
#include "log/contact_flow.h"
#include "log/lifecycle.h"
#include "log/qso_entry.h"
#include "platform/console.h"
#include "platform/headless.h"
#include "platform/pcfile.h"
#include "recfile/keyfile.h"
#include "shell/options.h"
#include "sweepstakes/contest.h"
#include "sweepstakes/qso_record.h"
#include "sweepstakes/score.h"
#include "sweepstakes/ss_entry.h"
#include "sweepstakes/ss_log.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kContacts = 10000;

const char* const kSections[] = {
    "CT ", "EMA", "ME ", "NH ", "RI ", "VT ", "WMA", "ENY", "NLI", "NNJ", "NNY", "SNJ", "WNY",
    "DE ", "EPA", "MDC", "WPA", "AL ", "GA ", "KY ", "NC ", "NFL", "PR ", "SC ", "SFL", "TN ",
    "VA ", "VI ", "WCF", "AR ", "LA ", "MS ", "NM ", "NTX", "OK ", "STX", "WTX", "EB ", "LAX",
    "ORG", "PAC", "SB ", "SCV", "SDG", "SF ", "SJV", "SV ", "AK ", "AZ ", "EWA", "ID ", "MT ",
    "NV ", "OR ", "UT ", "WWA", "WY ", "MI ", "OH ", "WV ", "IL ", "IN ", "WI ", "CO ", "IA ",
    "KS ", "MN ", "MO ", "ND ", "NE ", "SD ", "AB ", "BC ", "GH ", "MB ", "NB ", "NL ", "NS "};
constexpr int kSectionCount = sizeof kSections / sizeof kSections[0];

void set(char* field, std::size_t size, const char* value) {
  std::memset(field, 0, size);
  std::memcpy(field, value, std::min(std::strlen(value), size - 1));
}

void fill_contact(int i) {
  char call[32];
  std::snprintf(call, sizeof call, "K%05d      ", i % 100000);
  set(qso.call, sizeof qso.call, call);
  set(qso.section, sizeof qso.section, kSections[i % kSectionCount]);
  set(qso.number_received, sizeof qso.number_received, "123 ");
  set(qso.precedence, sizeof qso.precedence, "A");
  set(qso.check, sizeof qso.check, "99");
  set(qso.points, sizeof qso.points, i % 50 == 0 ? "0" : "1");
  set(qso.band, sizeof qso.band, "20 ");
  set(qso.frequency, sizeof qso.frequency, "14025  ");
}

// A contest directory `d` with the data files and a log of `contacts` contacts (0: as many as
// the log's 32,767 blocks hold); *stored: the contacts in it.
void make_contest_dir(const std::string& d, int contacts, int* stored) {
  fs::remove_all(d);
  fs::create_directories(d);
  for (const char* name : {"section.dat", "prec.dat", "pelss.key", "pelss.hlp"})
    fs::copy_file(std::string(PELLOW_DATA_DIR) + "/" + name, d + "/" + name);
  char old[4096];
  if (!getcwd(old, sizeof old) || chdir(d.c_str()) != 0) std::abort();
  pc_file_set_durable(false);
  KeyFile file;
  static std::uint8_t buffer[kRecordBufferBytes];
  if (kf_create(&file, "sweep.dat", buffer, sizeof buffer) != 0) std::abort();
  next_serial = 1;
  int rc = 0;
  *stored = 0;
  for (int i = 0; rc == 0 && (contacts == 0 || i < contacts); ++i) {
    fill_contact(i);
    if (i >= 100000) {  // the calls of fill_contact repeat from here on
      char call[32];
      std::snprintf(call, sizeof call, "W%05d      ", i % 100000);
      set(qso.call, sizeof qso.call, call);
    }
    std::strcpy(qso.date_time, "Sat Nov 05 21:00:00 1994\n");
    stamp_sequence();
    write_next_serial_text();
    rc = kf_add(&file, qso_table);
    if (rc == 0) ++*stored;
  }
  if (contacts != 0 ? rc != 0 : rc != KF_FILE_FULL) std::abort();
  kf_close(&file);
  KeyFile mine_entries;  // an empty mine file, as after the first start
  if (kf_create(&mine_entries, "rigss.dat", buffer, sizeof buffer) != 0) std::abort();
  kf_close(&mine_entries);
  pc_file_set_durable(true);
  if (chdir(old) != 0) std::abort();
}

// A contest directory with the data files and a log of 10,000 contacts, made once.
const std::string& contest_dir() {
  static const std::string dir = [] {
    const std::string d = std::string(PELLOW_BIN_DIR) + "/bench-sweepstakes";
    int stored = 0;
    make_contest_dir(d, kContacts, &stored);
    std::atexit([] { fs::remove_all(std::string(PELLOW_BIN_DIR) + "/bench-sweepstakes"); });
    return d;
  }();
  return dir;
}

// A fresh copy of the contest directory for one benchmark.
std::string fresh_copy(const char* name) {
  const std::string d = std::string(PELLOW_BIN_DIR) + "/bench-sweepstakes-" + name;
  fs::remove_all(d);
  fs::copy(contest_dir(), d);
  return d;
}

// Start-up of the real program on a pseudo-terminal until its first full frame: the start-up
// question over the built main screen, with a log of 10,000 contacts or a full log (range 0:
// the contacts, 0 = full). With `after_kill` (range 1) the program was killed (kill -9) at its
// previous start, so that its journals are left and the whole log is checked; otherwise the
// journals are taken away first, as after a clean close. Counters: the resident size at the
// first frame and the largest until then.
void BM_StartupToFirstFrame(benchmark::State& state) {
  const bool after_kill = state.range(1) != 0;
  int stored = kContacts;
  std::string dir;
  if (state.range(0) == kContacts) {
    dir = fresh_copy(after_kill ? "startup-kill" : "startup");
  } else {
    dir = std::string(PELLOW_BIN_DIR) + "/bench-sweepstakes-full" + (after_kill ? "-kill" : "");
    make_contest_dir(dir, static_cast<int>(state.range(0)), &stored);
  }
  bench::write_handover(dir);
  const std::string program = std::string(PELLOW_BIN_DIR) + "/pellow-ss";
  bench::Startup last;
  for (auto _ : state) {
    state.PauseTiming();
    if (after_kill && !bench::start_and_kill(program, dir, "Continue Contest.").shown) {
      state.SkipWithError("no first frame");
      break;
    }
    if (!after_kill) {
      fs::remove(dir + "/sweep.jnl");
      fs::remove(dir + "/rigss.jnl");
    }
    state.ResumeTiming();
    last = bench::start_and_kill(program, dir, "Continue Contest.");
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
    ->Iterations(20);

// The headless console, noting when a frame first shows "QSO Added.".
class FrameClock : public HeadlessConsole {
 public:
  void present(const std::uint8_t* page, int col, int row, std::uint16_t shape) override {
    HeadlessConsole::present(page, col, row, shape);
    if (!shown_ && screen_text().find("QSO Added.") != std::string::npos) {
      shown_ = true;
      at_ = Clock::now();
    }
  }
  void arm() { shown_ = false; }
  bool shown() const { return shown_; }
  Clock::time_point at() const { return at_; }

 private:
  bool shown_ = false;
  Clock::time_point at_;
};

// Sets up the program's screen and files in `dir` as start-up does, the contest running.
void start_program(const std::string& dir, FrameClock& con) {
  if (chdir(dir.c_str()) != 0) std::abort();
  pc_install_console(&con);
  contest_install(sweepstakes::contest);
  open_log_files();
  options_file(0);
  sweepstakes::contest.counts.options_read();
  build_main_screen();
  contest_running = 1;
  rebuild_sections();
  period_start = pc_time();
}

void stop_program(const std::string& dir) {
  contest_running = 0;
  close_log_files();
  pc_install_console(nullptr);
  if (chdir(PELLOW_BIN_DIR) != 0) std::abort();
  fs::remove_all(dir);
}

// F3 in QSO entry until the frame with "QSO Added.", every write of the add on the disk.
void BM_AddQsoToFrame(benchmark::State& state) {
  const std::string dir = fresh_copy("add");
  static FrameClock con;
  start_program(dir, con);
  pc_file_set_durable(true);
  int n = kContacts;
  std::vector<double> times;
  for (auto _ : state) {
    clear_entry();
    fill_contact(n++);
    con.arm();
    const auto start = Clock::now();
    add_contact();
    if (!con.shown()) {
      state.SkipWithError("no frame with \"QSO Added.\"");
      break;
    }
    const double t = std::chrono::duration<double>(con.at() - start).count();
    times.push_back(t);
    state.SetIterationTime(t);
  }
  if (!times.empty()) {
    std::sort(times.begin(), times.end());
    state.counters["median_ms"] = times[times.size() / 2] * 1000.0;
    state.counters["max_ms"] = times.back() * 1000.0;
  }
  stop_program(dir);
}
BENCHMARK(BM_AddQsoToFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(200);

// Recounting the worked sections from the log, as a start or continue does.
void BM_RebuildSections(benchmark::State& state) {
  const std::string dir = fresh_copy("rebuild");
  static FrameClock con;
  start_program(dir, con);
  for (auto _ : state) {
    rebuild_sections();
    benchmark::DoNotOptimize(sections_count);
  }
  if (sections_count != kSectionCount) state.SkipWithError("sections miscounted");
  stop_program(dir);
}
BENCHMARK(BM_RebuildSections)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

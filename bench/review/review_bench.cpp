// Benchmarks of browsing and searching a Sweepstakes log of 10,000 contacts on the headless
// console: the time of each key from the moment it is read until the program waits for the
// next one (F5 for a one-character prefix with 19 hits until the Find Results list waits,
// Esc closing it, and every PgDn of a walk through the whole log in call and section order).
// Run: build/bench/review/bench_review (a few seconds).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "app/qso_keys.h"
#include "log/lifecycle.h"
#include "log/log_files.h"
#include "log/qso_entry.h"
#include "log/shown_contact.h"
#include "platform/console.h"
#include "platform/headless.h"
#include "platform/pcfile.h"
#include "recfile/keyfile.h"
#include "review/browse.h"
#include "review/search.h"
#include "screen/form.h"
#include "screen/video.h"
#include "shell/message.h"
#include "shell/options.h"
#include "shell/startup.h"
#include "sweepstakes/contest.h"
#include "sweepstakes/qso_record.h"
#include "sweepstakes/score.h"
#include "sweepstakes/ss_entry.h"
#include "sweepstakes/ss_log.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kContacts = 10000;
const char* const kSections[] = {"CT ", "EMA", "ME ", "NH ", "RI ", "VT ", "WMA", "ENY",
                                 "NLI", "NNJ", "NNY", "SNJ", "WNY", "DE ", "EPA", "MDC"};
constexpr int kSectionCount = sizeof kSections / sizeof kSections[0];

void set(char* field, std::size_t size, const char* value) {
  std::memset(field, 0, size);
  std::memcpy(field, value, std::min(std::strlen(value), size - 1));
}

// Contact i: calls W00000 ... with every 500th a K call, so that K begins exactly 20 calls.
void fill_contact(int i) {
  char call[32];
  std::snprintf(call, sizeof call, "%c%05d      ", i % 500 == 0 ? 'K' : 'W', i);
  set(qso.call, sizeof qso.call, call);
  set(qso.section, sizeof qso.section, kSections[i % kSectionCount]);
  set(qso.number_received, sizeof qso.number_received, "123 ");
  set(qso.precedence, sizeof qso.precedence, "A");
  set(qso.check, sizeof qso.check, "99");
  set(qso.points, sizeof qso.points, "1");
  set(qso.band, sizeof qso.band, "20 ");
  set(qso.frequency, sizeof qso.frequency, "14025  ");
  set(qso.date_time, sizeof qso.date_time, "Sat Nov 05 21:00:00 1994\n");
}

// The headless console noting the moment the program asks for each key.
class KeyClock : public HeadlessConsole {
 public:
  void wait_keys(int timeout_ms, std::deque<std::uint16_t>& keys) override {
    asked_.push_back(Clock::now());
    HeadlessConsole::wait_keys(timeout_ms, keys);
  }
  void restart() { asked_.clear(); }
  const std::vector<Clock::time_point>& asked() const { return asked_; }

 private:
  std::vector<Clock::time_point> asked_;
};

// A contest directory with the data files and the log, the program's screen built on it and
// the contest running; removed by the destructor.
class Contest {
 public:
  explicit Contest(KeyClock& con) {
    dir_ = std::string(PELLOW_BIN_DIR) + "/bench-review";
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    for (const char* name : {"section.dat", "prec.dat", "pelss.key", "pelss.hlp"})
      fs::copy_file(std::string(PELLOW_DATA_DIR) + "/" + name, dir_ + "/" + name);
    if (chdir(dir_.c_str()) != 0) std::abort();
    pc_file_set_durable(false);
    {
      KeyFile file;
      static std::uint8_t buffer[kRecordBufferBytes];
      if (kf_create(&file, "sweep.dat", buffer, sizeof buffer) != 0) std::abort();
      next_serial = 1;
      for (int i = 0; i < kContacts; ++i) {
        fill_contact(i);
        stamp_sequence();
        if (kf_add(&file, qso_table) != 0) std::abort();
      }
      kf_close(&file);
      KeyFile mine_entries;
      if (kf_create(&mine_entries, "rigss.dat", buffer, sizeof buffer) != 0) std::abort();
      kf_close(&mine_entries);
    }
    pc_file_set_durable(true);
    pc_install_console(&con);
    contest_install(sweepstakes::contest);
    video_segment = kColourSegment;
    open_log_files();
    options_file(0);
    sweepstakes::contest.counts.options_read();
    build_main_screen();
    contest_running = 1;
    rebuild_sections();
    message_time = 1;
  }
  ~Contest() {
    contest_running = 0;
    close_log_files();
    pc_install_console(nullptr);
    if (chdir(PELLOW_BIN_DIR) != 0) std::abort();
    fs::remove_all(dir_);
  }

 private:
  std::string dir_;
};

void report(benchmark::State& state, std::vector<double> us) {
  if (us.empty()) return;
  std::sort(us.begin(), us.end());
  double sum = 0;
  for (double v : us) sum += v;
  state.counters["keys"] = static_cast<double>(us.size());
  state.counters["mean_us"] = sum / static_cast<double>(us.size());
  state.counters["median_us"] = us[us.size() / 2];
  state.counters["p99_us"] = us[us.size() * 99 / 100];
  state.counters["max_us"] = us.back();
}

double micros(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double, std::micro>(b - a).count();
}

// F5 on the call field holding "K": 19 hits listed; then Esc closes the list and the contact
// shown before the search comes back.
void BM_SearchOneLetter(benchmark::State& state) {
  static KeyClock con;
  Contest contest(con);
  kf_step(&log_file, 3, KF_STEP_LAST);  // the last contact is in the form
  show_record();
  remember_shown_qso();
  std::vector<double> f5, esc;
  for (auto _ : state) {
    browse_order = 1;
    locate_saved_qso(1);
    set(qso.call, sizeof qso.call, "K           ");
    form_last_field = qso_window->first_field;
    con.press("Esc");
    con.restart();
    const auto start = Clock::now();
    search_log();
    const auto end = Clock::now();
    if (con.asked().empty() || std::strcmp(qso.sequence, saved_sequence) != 0) {
      state.SkipWithError("the list did not open, or the contact did not come back");
      break;
    }
    f5.push_back(micros(start, con.asked().front()));
    esc.push_back(micros(con.asked().back(), end));
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());
  }
  report(state, f5);
  std::sort(esc.begin(), esc.end());
  state.counters["esc_median_us"] = esc.empty() ? 0.0 : esc[esc.size() / 2];
  state.counters["esc_max_us"] = esc.empty() ? 0.0 : esc.back();
}
BENCHMARK(BM_SearchOneLetter)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(200);

// PgDn through the whole log from its first contact in one order, through the QSO entry loop:
// the time of each key from its reading to the next key's request.
void walk(benchmark::State& state, int order) {
  static KeyClock con;
  Contest contest(con);
  std::vector<double> per_key;
  for (auto _ : state) {
    browse_order = order;
    kf_step(&log_file, order, KF_STEP_FIRST);
    show_record();
    for (int i = 1; i < kContacts; ++i) con.press("PgDn");
    con.press("Esc");
    con.restart();
    const auto start = Clock::now();
    run_qso_entry();
    const auto end = Clock::now();
    const auto& t = con.asked();
    for (std::size_t i = 1; i < t.size(); ++i) per_key.push_back(micros(t[i - 1], t[i]));
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    if (t.size() != static_cast<std::size_t>(kContacts)) {
      state.SkipWithError("keys lost");
      break;
    }
  }
  report(state, per_key);
}

void BM_PgDnWalkByCall(benchmark::State& state) {
  walk(state, 1);
}
BENCHMARK(BM_PgDnWalkByCall)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_PgDnWalkBySection(benchmark::State& state) {
  walk(state, 2);
}
BENCHMARK(BM_PgDnWalkBySection)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();

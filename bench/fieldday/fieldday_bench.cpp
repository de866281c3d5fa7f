// Benchmarks of the Field Day log with 10,000 contacts (one in ten a country, 500 countries):
// the recount of contacts and countries that every start-up makes, the rebuild of the worked
// sections when the contest is started or continued, and the duplicate rule of F3 for a call
// already logged on six bands.
// Run: build/bench/fieldday/bench_fieldday (a few seconds).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "fieldday/fd_counts.h"
#include "fieldday/fd_entry.h"
#include "fieldday/fd_log.h"
#include "fieldday/fd_record.h"
#include "log/lifecycle.h"
#include "log/log_files.h"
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
    log_rules = &fieldday_log;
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

}  // namespace

BENCHMARK_MAIN();

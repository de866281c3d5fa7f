// The rates and statistics over logs of 3,000 and 10,000 contacts: the figures of the rate line
// and the moment they next change (worked out after each add, change or erase and when that
// moment comes), and the statistics of the Statistics window.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "aids/rates.h"

namespace {

constexpr std::int64_t kStart = 784069200;  // Sat 1994-11-05 21:00:00 UTC

// `count` contacts over 24 hours, a little irregular, on four bands.
std::vector<aids::StatContact> contacts(int count) {
  static const char* const bands[] = {"20", "40", "80", "15"};
  std::vector<aids::StatContact> c;
  std::uint32_t x = 2463534242u;
  for (int i = 0; i < count; ++i) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    c.push_back(
        {kStart + static_cast<std::int64_t>(i) * 86400 / count + x % 20, bands[x % 4], "CW", 2});
  }
  return c;
}

void BM_RateLineFigures(benchmark::State& state) {
  std::vector<std::int64_t> times;
  for (const aids::StatContact& c : contacts(static_cast<int>(state.range(0))))
    times.push_back(c.time);
  const std::int64_t now = kStart + 86400;
  for (auto _ : state) {
    benchmark::DoNotOptimize(aids::log_rates(times, now));
    benchmark::DoNotOptimize(aids::rates_next_change(times, now));
  }
}
BENCHMARK(BM_RateLineFigures)->Arg(3000)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_StatisticsWindowFigures(benchmark::State& state) {
  const std::vector<aids::StatContact> log = contacts(static_cast<int>(state.range(0)));
  aids::OperatingLimit limit;
  for (auto _ : state) benchmark::DoNotOptimize(aids::log_statistics(log, limit, kStart + 86400));
}
BENCHMARK(BM_StatisticsWindowFigures)->Arg(3000)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

// Check partial with a list of 50,000 calls of the usual shapes: the time to read the list
// file's text (at start-up) and the time of one search as a call is typed (after each key).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "aids/partial.h"

namespace {

// 50,000 distinct calls: one- and two-letter prefixes, a digit, one- to three-letter suffixes.
std::string call_list() {
  static const char* const prefixes[] = {"W",  "K",  "N",  "AA", "AB", "KA", "KB", "KC", "KD",
                                         "KE", "KF", "KG", "KI", "KJ", "KK", "N",  "NA", "VE",
                                         "VA", "WA", "WB", "WD", "G",  "DL", "JA"};
  std::string text = "# generated for the benchmark\n";
  std::uint32_t x = 2463534242u;
  int made = 0;
  while (made < 50000) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    std::string call = prefixes[x % 25];
    call += static_cast<char>('0' + (x >> 5) % 10);
    const int letters = 1 + static_cast<int>((x >> 9) % 3);
    for (int i = 0; i < letters; ++i) call += static_cast<char>('A' + (x >> (12 + 5 * i)) % 26);
    text += call;
    text += '\n';
    ++made;
  }
  return text;
}

void BM_ReadTheList(benchmark::State& state) {
  const std::string text = call_list();
  for (auto _ : state) {
    aids::PartialIndex index;
    benchmark::DoNotOptimize(index.load_list(text));
  }
  state.SetLabel("50,000 lines");
}
BENCHMARK(BM_ReadTheList)->Unit(benchmark::kMillisecond);

// One search per key while "KB1ABC" is typed (2 to 6 characters), with 2,000 calls of the log.
void BM_SearchAsTyped(benchmark::State& state) {
  aids::PartialIndex index;
  index.load_list(call_list());
  for (int i = 0; i < 2000; ++i)
    index.add_call("W" + std::to_string(i % 10) + "L" + static_cast<char>('A' + i % 26) +
                   static_cast<char>('A' + i / 26 % 26));
  const char* const typed[] = {"KB", "KB1", "KB1A", "KB1AB", "KB1ABC"};
  std::size_t n = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(index.matches(typed[n % 5], 20));
    ++n;
  }
  state.SetLabel("one key");
}
BENCHMARK(BM_SearchAsTyped)->Unit(benchmark::kMicrosecond);

// The worst fragment: two common characters, every match counted before nothing is shown.
void BM_SearchCommonPair(benchmark::State& state) {
  aids::PartialIndex index;
  index.load_list(call_list());
  for (auto _ : state) benchmark::DoNotOptimize(index.matches("1A", 20));
}
BENCHMARK(BM_SearchCommonPair)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

// Benchmarks of the terminal back end: bytes sent for a one-cell change and a full frame, key
// decoding throughput, the time from the last byte of a key to the finished frame write, and
// the CPU used while waiting 5 s for a key on a real pseudo-terminal.
// Run: build/bench/terminal/bench_terminal (about 15 s; the idle benchmark waits 5 s).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <deque>
#include <random>
#include <string>
#include <thread>

#include "platform/console.h"
#include "platform/keydecode.h"
#include "platform/render.h"
#include "platform/terminal.h"
#include "screen/video.h"

namespace {
constexpr int kPage = 4000;

void put(std::uint8_t* page, int col, int row, const char* text, std::uint8_t attr) {
  for (int i = 0; text[i] && col + i < 80; ++i) {
    page[row * 160 + (col + i) * 2] = static_cast<std::uint8_t>(text[i]);
    page[row * 160 + (col + i) * 2 + 1] = attr;
  }
}

// A screen like the logger's: menu bar, a framed entry window, a sections grid, a legend.
void make_screen(std::uint8_t* page) {
  for (int i = 0; i < kPage; i += 2) {
    page[i] = ' ';
    page[i + 1] = 0x17;
  }
  for (int c = 0; c < 80; ++c) page[c * 2 + 1] = 0x30;
  put(page, 1, 0, " File  Log  Review  Print  Options  Reference  Quit ", 0x30);
  for (int r = 2; r < 12; ++r)
    for (int c = 2; c < 78; ++c) {
      std::uint8_t ch = ' ';
      if (r == 2 || r == 11) ch = 0xCD;
      if (c == 2 || c == 77) ch = 0xBA;
      if (r == 2 && c == 2) ch = 0xC9;
      if (r == 2 && c == 77) ch = 0xBB;
      if (r == 11 && c == 2) ch = 0xC8;
      if (r == 11 && c == 77) ch = 0xBC;
      page[r * 160 + c * 2] = ch;
      page[r * 160 + c * 2 + 1] = 0x1F;
    }
  put(page, 5, 4, "Nr   Prec  Call        Chk  Sect  Time   Band", 0x1E);
  put(page, 5, 6, "0123  A    W1AW        64   CT    21:04  20", 0x1F);
  put(page, 5, 8, "Score 246   Rate 32/h   Sections 41", 0x1A);
  for (int r = 13; r < 23; ++r)
    for (int k = 0; k < 16; ++k) put(page, 2 + k * 5, r, "EMA ", (k + r) % 3 ? 0x07 : 0x0E);
  put(page, 0, 24, " F1 Help  F3 Add  F4 Clear  F9 Search  F10 Notepad  Alt+X Quit ", 0x70);
}

// One cell changes per frame. where 0: a key typed into the call field (the cell under the
// cursor; the cursor moves on). where 1: a cell away from the cursor (the clock's seconds
// digit, in another colour), the cursor staying in the field.
void BM_RenderOneCellChange(benchmark::State& state) {
  Renderer r;
  r.set_colour_mode(static_cast<ColourMode>(state.range(0)));
  const bool away = state.range(1);
  std::uint8_t page[kPage];
  make_screen(page);
  put(page, 70, 0, "21:04:00", 0x3E);
  std::string out;
  r.render(page, 17, 6, 0x0607, out);
  std::size_t bytes = 0, frames = 0, worst = 0;
  int i = 0;
  for (auto _ : state) {
    int cursor_col;
    if (away) {
      page[0 * 160 + 77 * 2] = static_cast<std::uint8_t>('0' + i % 10);
      cursor_col = 17;
    } else {
      const int col = 17 + (i % 6);
      page[6 * 160 + col * 2] = static_cast<std::uint8_t>('A' + i % 26);
      cursor_col = col + 1;
    }
    out.clear();
    r.render(page, cursor_col, 6, 0x0607, out);
    benchmark::DoNotOptimize(out.data());
    bytes += out.size();
    worst = out.size() > worst ? out.size() : worst;
    ++frames;
    ++i;
  }
  state.counters["bytes_per_frame"] = static_cast<double>(bytes) / static_cast<double>(frames);
  state.counters["worst_bytes"] = static_cast<double>(worst);
}
BENCHMARK(BM_RenderOneCellChange)->ArgsProduct({{0, 1, 2}, {0, 1}})->ArgNames({"mode", "away"});

void BM_RenderFullFrame(benchmark::State& state) {
  Renderer r;
  r.set_colour_mode(static_cast<ColourMode>(state.range(0)));
  std::uint8_t page[kPage];
  if (state.range(1)) {
    std::mt19937 rng(7);
    for (auto& b : page) b = static_cast<std::uint8_t>(rng());  // worst case: every cell differs
  } else {
    make_screen(page);
  }
  std::string out;
  for (auto _ : state) {
    r.invalidate();
    out.clear();
    r.render(page, 20, 6, 0x0607, out);
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["bytes_per_frame"] = static_cast<double>(out.size());
}
BENCHMARK(BM_RenderFullFrame)
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({0, 1})
    ->Args({1, 1})
    ->ArgNames({"mode", "random"});

// Typing as an operator does: call signs and exchanges, with cursor and function keys between.
std::string typing_stream() {
  std::string s;
  const char* pieces[] = {"W1AW",     "\t",   "123",       "\t",       "A",      "\t",     "64",
                          "\t",       "CT",   "\r",        "\x1b[A",   "\x1b[B", "\x1bOR", "K9XYZ",
                          "\x1b[15~", "\x7f", "\x1b[1;3S", "\xc3\xa9", "\x1bx",  "\x1b[5~"};
  while (s.size() < (1u << 20))
    for (const char* p : pieces) s += p;
  return s;
}

void BM_DecodeKeys(benchmark::State& state) {
  const std::string stream = typing_stream();
  KeyDecoder d;
  std::deque<std::uint16_t> keys;
  std::size_t total = 0;
  const std::size_t chunk = static_cast<std::size_t>(state.range(0));
  for (auto _ : state) {
    const auto* p = reinterpret_cast<const std::uint8_t*>(stream.data());
    for (std::size_t at = 0; at < stream.size(); at += chunk) {
      std::size_t n = stream.size() - at < chunk ? stream.size() - at : chunk;
      d.feed(p + at, n, 0, keys);
      total += keys.size();
      keys.clear();
    }
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(total));
  state.SetBytesProcessed(static_cast<std::int64_t>(stream.size()) * state.iterations());
}
BENCHMARK(BM_DecodeKeys)->Arg(4096)->Arg(16)->ArgName("read_size");

// The real path without a terminal: bytes through the decoder into get_key, the program's
// change to the page, the renderer's frame written out (to /dev/null).
class BytePathConsole : public ConsoleBackend {
 public:
  BytePathConsole() : out_fd_(::open("/dev/null", O_WRONLY)) {}
  ~BytePathConsole() override { ::close(out_fd_); }
  void set_input(const char* bytes, std::size_t n) {
    input_ = bytes;
    input_len_ = n;
  }
  void present(const std::uint8_t* page, int col, int row, std::uint16_t shape) override {
    frame_.clear();
    renderer_.render(page, col, row, shape, frame_);
    if (!frame_.empty()) {
      [[maybe_unused]] ssize_t w = ::write(out_fd_, frame_.data(), frame_.size());
    }
  }
  void wait_keys(int, std::deque<std::uint16_t>& keys) override {
    if (input_len_) {
      decoder_.feed(reinterpret_cast<const std::uint8_t*>(input_), input_len_, 0, keys);
      input_len_ = 0;
    }
  }
  void beep(int, int) override {}
  void delay(int) override {}
  std::int64_t host_time_us() override { return 0; }
  int video_mode() override { return 3; }
  void suspend() override {}
  void resume() override {}
  void shutdown(int) override {}

 private:
  int out_fd_;
  const char* input_ = nullptr;
  std::size_t input_len_ = 0;
  KeyDecoder decoder_;
  Renderer renderer_;
  std::string frame_;
};

void BM_KeyToFrame(benchmark::State& state) {
  BytePathConsole con;
  pc_install_console(&con);
  make_screen(pc_video_page());
  pc_present();
  const bool arrow = state.range(0);
  int col = 17;
  for (auto _ : state) {
    if (arrow)
      con.set_input("\x1b[C", 3);
    else
      con.set_input("K", 1);
    int key = get_key();
    // What the field editor does with it: store the character, move the cursor.
    if (key < 128)
      vid_put_cell(video_segment, 6 * 160 + col * 2, static_cast<std::uint16_t>(key | 0x1F00));
    col = col < 27 ? col + 1 : 17;
    cursor_goto(col, 6);
    pc_present();
  }
  pc_install_console(nullptr);
}
BENCHMARK(BM_KeyToFrame)->Arg(0)->Arg(1)->ArgName("arrow");

// --- On a real pseudo-terminal ---

struct PtyProgram {
  pid_t pid = -1;
  int master = -1;
  int report = -1;
};

// Starts `body` on a new 80 x 25 pty with the terminal console open and installed.
template <typename F>
PtyProgram start_on_pty(F body) {
  int rep[2];
  if (pipe(rep) != 0) std::abort();
  struct winsize ws = {25, 80, 0, 0};
  PtyProgram p;
  p.pid = forkpty(&p.master, nullptr, nullptr, &ws);
  if (p.pid == 0) {
    close(rep[0]);
    TerminalConsole con;
    if (!con.open()) _exit(90);
    pc_install_console(&con);
    make_screen(pc_video_page());
    pc_present();
    body(rep[1]);
    pc_exit(0);
  }
  close(rep[1]);
  p.report = rep[0];
  return p;
}

// Reads and discards the program's output for up to `ms`; true when `needle` was seen.
bool read_output(int master, int ms, char needle = 0) {
  char buf[65536];
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  for (;;) {
    int left = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                    end - std::chrono::steady_clock::now())
                                    .count());
    if (left < 0) return false;
    struct pollfd p = {master, POLLIN, 0};
    if (poll(&p, 1, left) <= 0) return false;
    ssize_t n = read(master, buf, sizeof buf);
    if (n <= 0) return false;
    if (needle && std::memchr(buf, needle, static_cast<std::size_t>(n))) return true;
  }
}

void BM_IdleCpuWhileWaiting5s(benchmark::State& state) {
  for (auto _ : state) {
    PtyProgram p = start_on_pty([](int fd) {
      struct rusage before, after;
      getrusage(RUSAGE_SELF, &before);
      int key = get_key();  // the real wait: poll() on the tty and the signal pipe
      getrusage(RUSAGE_SELF, &after);
      auto us = [](const struct timeval& t) {
        return static_cast<long long>(t.tv_sec) * 1000000 + t.tv_usec;
      };
      long long cpu =
          us(after.ru_utime) - us(before.ru_utime) + us(after.ru_stime) - us(before.ru_stime);
      long long values[3] = {cpu, key, after.ru_nvcsw - before.ru_nvcsw};
      [[maybe_unused]] ssize_t w = write(fd, values, sizeof values);
    });
    read_output(p.master, 500);  // the first frame
    auto start = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(5));
    [[maybe_unused]] ssize_t w = write(p.master, "k", 1);
    long long values[3] = {-1, -1, -1};
    [[maybe_unused]] ssize_t r = read(p.report, values, sizeof values);
    auto waited = std::chrono::steady_clock::now() - start;
    read_output(p.master, 200);
    waitpid(p.pid, nullptr, 0);
    close(p.master);
    close(p.report);
    const double ticks_per_us = static_cast<double>(sysconf(_SC_CLK_TCK)) / 1e6;
    state.counters["cpu_us"] = static_cast<double>(values[0]);
    state.counters["cpu_ticks"] = static_cast<double>(values[0]) * ticks_per_us;
    state.counters["wakeups"] = static_cast<double>(values[2]);
    state.counters["waited_s"] = std::chrono::duration<double>(waited).count();
    if (values[1] != 'k') state.SkipWithError("the key did not arrive");
  }
}
BENCHMARK(BM_IdleCpuWhileWaiting5s)->Iterations(1)->Unit(benchmark::kSecond);

// Round trip on a pty: the key written, decoded, the page changed, the frame read back.
void BM_KeyToFrameOnPty(benchmark::State& state) {
  PtyProgram p = start_on_pty([](int) {
    int col = 17, n = 0;
    for (;;) {
      int key = get_key();
      if (key == 'q') return;
      const std::uint16_t ch = ++n % 2 ? '#' : '%';
      vid_put_cell(video_segment, 6 * 160 + col * 2, static_cast<std::uint16_t>(ch | 0x1F00));
      col = col < 27 ? col + 1 : 17;
      cursor_goto(col, 6);
      pc_present();
    }
  });
  read_output(p.master, 500);
  int i = 0;
  for (auto _ : state) {
    [[maybe_unused]] ssize_t w = write(p.master, "k", 1);
    if (!read_output(p.master, 2000, i++ % 2 ? '%' : '#')) {
      state.SkipWithError("no frame");
      break;
    }
  }
  [[maybe_unused]] ssize_t w = write(p.master, "q", 1);
  read_output(p.master, 200);
  waitpid(p.pid, nullptr, 0);
  close(p.master);
  close(p.report);
}
BENCHMARK(BM_KeyToFrameOnPty)->Unit(benchmark::kMicrosecond);
}  // namespace

BENCHMARK_MAIN();

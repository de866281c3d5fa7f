// A Field Day group of 20 stations, 2,000 contacts each (40,000 in all), whose contacts the
// broker holds as retained messages; then a station that joins late and the scoreboard page in
// a headless Chromium start at the same moment:
//  - the time until each shows the full totals (the station's fieldnet.dat holds 40,000, the
//    page's Contacts figure reads 40,000), from that moment;
//  - the memory they use: the station's peak resident size, the page's JavaScript heap and its
//    renderer's resident size.
// Each station is a process of its own, the broker one mosquitto with a WebSockets listener.
// Run: build/bench/web/bench_web [stations] [contacts per station]
#include <poll.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "fd_support.h"
#include "fieldday/fd_record.h"
#include "log/log_files.h"
#include "net/group_log.h"
#include "net/net_hooks.h"
#include "net/station_link.h"
#include "platform/console.h"
#include "platform/headless.h"
#include "web_support.h"

namespace {

std::int64_t now_ms() {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<std::int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// Contact `i` of station `s`: a call of its own, one of six band texts, 40 s apart from 18:00.
void fill_contact(int s, int i) {
  using fieldday::qso;
  static const char* const bands[] = {"20CW", "40", "15FT8", "80SSB", "10", "2M FM"};
  char call[16];
  std::snprintf(call, sizeof call, "K%dX%d", s, i);
  std::snprintf(qso.call, sizeof qso.call, "%-12.12s", call);
  std::snprintf(qso.section, sizeof qso.section, "%-25s", "CT");
  std::tm t{};
  t.tm_year = 126;
  t.tm_mon = 5;
  t.tm_mday = 27;
  t.tm_hour = 18;
  t.tm_sec = i * 40 + s;  // normalised by timegm
  timegm(&t);
  fixed_time_text(t, qso.date_time);
  fieldday::day_key_text(qso.date_time, qso.day_key);
  std::snprintf(qso.exchange, sizeof qso.exchange, "2A ");
  std::snprintf(qso.frequency, sizeof qso.frequency, "        ");
  std::snprintf(qso.band, sizeof qso.band, "%-6s", bands[(i + s) % 6]);
  std::snprintf(qso.operator_, sizeof qso.operator_, "K1ABC       ");
  std::snprintf(qso.on_off, sizeof qso.on_off, "   ");
}

// A station without a screen, its log opened (and filled with `contacts`), the network started
// as Pellow-FD starts it.
void start_station(const std::string& dir, const std::string& broker, const std::string& name,
                   int index, int contacts) {
  if (chdir(dir.c_str()) != 0) _exit(90);
  setenv("PELLOW_NET", broker.c_str(), 1);
  setenv("PELLOW_STATION", name.c_str(), 1);
  static HeadlessConsole con;
  pc_install_console(&con);
  static std::uint8_t buffer[kRecordBufferBytes];
  if (kf_create(&log_file, "field.dat", buffer, sizeof buffer) != 0) _exit(91);
  for (int i = 0; i < contacts; ++i) {
    fill_contact(index, i);
    if (kf_add(&log_file, fieldday::qso_table) != 0) _exit(92);
  }
  net::net_start(fieldday::qso_table, &log_file, "W1AW");
}

// A figure of /proc/self/status in KiB ("VmRSS", "VmHWM").
long status_kib(const char* what) {
  std::ifstream in("/proc/self/status");
  for (std::string word; in >> word;) {
    if (word == std::string(what) + ":") {
      long kib = 0;
      in >> kib;
      return kib;
    }
  }
  return -1;
}

// Takes in what arrives until fieldnet.dat holds `total`; writes the milliseconds it took from
// `since`, the contacts held, the resident size before and the peak resident size into `out`.
void take_in_until(long total, std::int64_t since, const std::string& out, long rss_before) {
  const std::int64_t give_up = now_ms() + 300000;
  while (net::group_count() < total && now_ms() < give_up) {
    struct pollfd p = {pc_wake_fd(), POLLIN, 0};
    if (poll(&p, 1, 100) > 0) pc_drain_wake();
    net::net_poll();
  }
  std::ofstream(out) << (net::group_count() == total ? now_ms() - since : -1) << " "
                     << net::group_count() << " " << rss_before << " " << status_kib("VmHWM")
                     << "\n";
}

pid_t spawn(const std::function<void()>& body) {
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    body();
    _exit(0);
  }
  return pid;
}

}  // namespace

int main(int argc, char** argv) {
  const int stations = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
  const int each = argc > 2 ? std::max(1, std::atoi(argv[2])) : 2000;
  const long total = static_cast<long>(stations) * each;
  PageBroker broker;
  if (!broker.available()) {
    std::printf("bench_web: %s\n", broker.why_not().c_str());
    return 0;
  }
  TempDir root;
  std::vector<std::unique_ptr<TempDir>> dirs;
  auto contest_dir = [&dirs] {
    dirs.push_back(std::make_unique<TempDir>());
    prepare_fd_contest(*dirs.back());
    return dirs.back()->path();
  };
  // 1. The group logs and sends its contacts; a first listener tells when the broker holds all.
  std::vector<pid_t> senders;
  const std::string stop = root.file("stop");
  for (int s = 0; s < stations; ++s) {
    const std::string dir = contest_dir();
    senders.push_back(spawn([&, dir, s] {
      start_station(dir, broker.address(), "S" + std::to_string(s), s, each);
      while (::access(stop.c_str(), F_OK) != 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      net::net_shutdown();
    }));
  }
  const std::string probe_dir = contest_dir();
  const std::int64_t sending = now_ms();
  const pid_t probe = spawn([&] {
    start_station(probe_dir, broker.address(), "PROBE", 99, 0);
    take_in_until(total, sending, root.file("probe"), 0);
  });
  waitpid(probe, nullptr, 0);
  std::ifstream probe_in(root.file("probe"));
  long probe_ms = -1, probe_count = 0;
  probe_in >> probe_ms >> probe_count;
  std::ofstream(stop) << "1";
  for (pid_t p : senders) waitpid(p, nullptr, 0);
  std::printf("%d stations x %d contacts: the broker held all %ld after %ld ms (%ld seen)\n",
              stations, each, total, probe_ms, probe_count);
  if (probe_ms < 0) return 1;

  // 2. A late station and the page start together.
  PageDriver page;
  if (!page.started()) {
    std::printf("bench_web: %s\n", page.why_not().c_str());
    return 0;
  }
  // The page's memory with no contacts (another group's call) before the run.
  long heap_empty = 0, renderer_empty = 0, script_empty = 0;
  if (page.open(broker.page_url(std::string("call=N0NE&password=") + kPagePassword))) {
    for (int i = 0; i < 500 && page.snapshot().state != "connected"; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    page.memory(&heap_empty, &renderer_empty, &script_empty);
  }
  const std::string late_dir = contest_dir();
  const std::int64_t start = now_ms();
  const pid_t late = spawn([&] {
    const long before = status_kib("VmRSS");
    start_station(late_dir, broker.address(), "LATE", 98, 0);
    take_in_until(total, start, root.file("late"), before);
    net::net_shutdown();
  });
  const std::string query = std::string("call=W1AW&password=") + kPagePassword;
  long page_ms = -1;
  if (page.open(broker.page_url(query))) {
    while (now_ms() - start < 300000) {
      const PageView v = page.snapshot();
      if (v.number("contacts") == total) {
        page_ms = now_ms() - start;
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
  waitpid(late, nullptr, 0);
  std::ifstream late_in(root.file("late"));
  long late_ms = -1, late_count = 0, rss_before = 0, rss_peak = 0;
  late_in >> late_ms >> late_count >> rss_before >> rss_peak;
  long heap_kib = 0, renderer_kib = 0, script_ms = 0;
  page.memory(&heap_kib, &renderer_kib, &script_ms);
  const auto file_kib = std::filesystem::file_size(late_dir + "/fieldnet.dat") / 1024;
  std::printf(
      "late station: full totals after %ld ms (%ld contacts), resident %ld KiB before "
      "joining, peak %ld KiB, fieldnet.dat %ju KiB\n",
      late_ms, late_count, rss_before, rss_peak, static_cast<std::uintmax_t>(file_kib));
  std::printf(
      "page: full totals after %ld ms (its scripts ran %ld ms of it), JavaScript heap %ld KiB "
      "(%ld KiB empty), renderer resident %ld KiB (%ld KiB empty)\n",
      page_ms, script_ms - script_empty, heap_kib, heap_empty, renderer_kib, renderer_empty);
  return 0;
}

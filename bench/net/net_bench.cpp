// Three stations of a Field Day group on one mosquitto broker started on a free loopback port:
//  1. the time from station A's added contact (the moment its log acknowledged it) to the
//     contact standing in the fieldnet.dat of stations B and C, over 1,000 contacts sent at
//     100 a second: median, 99th percentile and maximum;
//  2. the key echo of a whole Pellow-FD on the headless console (typing into the Call field)
//     while 100 contacts a second arrive, against the same with no traffic.
// Each station is a process of its own. Run: build/bench/net/bench_net [contacts]
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "app/app.h"
#include "fieldday/contest.h"
#include "fieldday/fd_record.h"
#include "log/log_files.h"
#include "net/group_log.h"
#include "net/net_hooks.h"
#include "net/station_link.h"
#include "platform/console.h"
#include "platform/handover.h"
#include "platform/headless.h"
#include "shell/startup.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kBroker = "/usr/sbin/mosquitto";
constexpr int kRatePerSecond = 100;

std::int64_t now_ns() {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<std::int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

int free_port() {
  const int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
  getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
  close(s);
  return ntohs(a.sin_port);
}

std::string make_dir(const std::string& name) {
  const fs::path p = fs::temp_directory_path() / ("pellow-bench-net-" + std::to_string(getpid()));
  fs::create_directories(p / name);
  return (p / name).string();
}

void prepare_contest(const std::string& dir) {
  std::uint8_t stored[kHandoverBytes];
  handover_encode("W1AW", stored);
  std::ofstream(dir + "/temp.$$$", std::ios::binary)
      .write(reinterpret_cast<char*>(stored), kHandoverBytes);
  for (const char* f : {"section.dat", "pelfd.key", "pelfd.hlp"})
    fs::copy_file(std::string(PELLOW_DATA_DIR) + "/" + f, dir + "/" + f,
                  fs::copy_options::overwrite_existing);
  // Half-second messages, as a station is set up.
  const std::uint8_t opt[19] = {0, 7, 0, 1, 0, 15, 18, 'E', 'F'};
  std::ofstream(dir + "/pelfd.opt", std::ios::binary)
      .write(reinterpret_cast<const char*>(opt), sizeof opt);
}

// A station without a screen: the log opened, the network started as Pellow-FD starts it.
void start_station(const std::string& dir, const std::string& broker, const char* name) {
  if (chdir(dir.c_str()) != 0) _exit(90);
  setenv("PELLOW_NET", broker.c_str(), 1);
  setenv("PELLOW_STATION", name, 1);
  static HeadlessConsole con;
  pc_install_console(&con);
  static std::uint8_t buffer[kRecordBufferBytes];
  if (kf_create(&log_file, "field.dat", buffer, sizeof buffer) != 0) _exit(91);
  net::net_start(fieldday::qso_table, &log_file, "W1AW");
  for (int i = 0; i < 500 && !net::link_connected(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

void fill_contact(int i) {
  using fieldday::qso;
  std::snprintf(qso.call, sizeof qso.call, "K%-11d", 100000 + i);
  std::snprintf(qso.section, sizeof qso.section, "%-25s", "CT");
  std::tm t{};
  t.tm_year = 126;
  t.tm_mon = 5;
  t.tm_mday = 27;
  t.tm_hour = 18;
  t.tm_sec = i;  // normalised below: one contact a second
  timegm(&t);
  fixed_time_text(t, qso.date_time);
  fieldday::day_key_text(qso.date_time, qso.day_key);
  std::snprintf(qso.exchange, sizeof qso.exchange, "2A ");
  std::snprintf(qso.frequency, sizeof qso.frequency, "14.025  ");
  std::snprintf(qso.band, sizeof qso.band, "20    ");
  std::snprintf(qso.operator_, sizeof qso.operator_, "K1ABC       ");
  std::snprintf(qso.on_off, sizeof qso.on_off, "   ");
}

// Station A: adds `n` contacts at kRatePerSecond, each published as its log acknowledged it.
void run_sender(const std::string& dir, const std::string& broker, int n, const std::string& go) {
  start_station(dir, broker, "A");
  while (!fs::exists(go)) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  std::vector<std::int64_t> sent;
  const std::int64_t start = now_ns();
  for (int i = 0; i < n; ++i) {
    const std::int64_t due = start + static_cast<std::int64_t>(i) * 1000000000 / kRatePerSecond;
    while (now_ns() < due) std::this_thread::sleep_for(std::chrono::microseconds(200));
    fill_contact(i);
    if (kf_add(&log_file, fieldday::qso_table) != 0) _exit(92);
    sent.push_back(now_ns());
    net::net_contact_added(fieldday::qso_table);
  }
  std::ofstream out(dir + "/sent");
  for (auto t : sent) out << t << "\n";
  out.close();
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  net::net_shutdown();
  _exit(0);
}

// Stations B and C: the main loop's wait on the wake descriptor, the idle work, and the time
// each new contact stood in fieldnet.dat.
void run_receiver(const std::string& dir, const std::string& broker, const char* name, int n) {
  start_station(dir, broker, name);
  std::ofstream(dir + "/ready") << "1";
  std::vector<std::int64_t> arrived;
  const std::int64_t give_up = now_ns() + 120LL * 1000000000;
  while (static_cast<int>(arrived.size()) < n && now_ns() < give_up) {
    struct pollfd p = {pc_wake_fd(), POLLIN, 0};
    if (poll(&p, 1, 100) > 0) pc_drain_wake();
    net::net_poll();
    const std::int64_t t = now_ns();
    while (static_cast<long>(arrived.size()) < net::group_count()) arrived.push_back(t);
  }
  std::ofstream out(dir + "/arrived");
  for (auto t : arrived) out << t << "\n";
  out.close();
  net::net_shutdown();
  _exit(0);
}

// A whole Pellow-FD typing `keys` characters into the Call field and rubbing them out, a
// key every 10 ms; each key's time from being taken to the next key wanted is written.
void run_typist(const std::string& dir, const std::string& broker, int keys,
                const std::string& go) {
  if (chdir(dir.c_str()) != 0) _exit(90);
  if (!std::freopen("/dev/null", "w", stdout)) _exit(93);  // the start-up texts
  if (!broker.empty()) {
    setenv("PELLOW_NET", broker.c_str(), 1);
    setenv("PELLOW_STATION", "K", 1);
  }
  static HeadlessConsole con;
  pc_install_console(&con);
  static std::vector<std::int64_t> taken, wanted;
  con.type("y");
  con.wait_until([go] { return go.empty() || fs::exists(go); }, 60000);
  for (int i = 0; i < keys; ++i) {
    auto pause_start = std::make_shared<std::int64_t>(0);
    con.wait_until(
        [pause_start] {
          if (*pause_start == 0) *pause_start = now_ns();
          return now_ns() - *pause_start >= 10000000;
        },
        1000);
    con.wait_until(
        [] {
          taken.push_back(now_ns());
          return true;
        },
        1000);
    if ((i / 12) % 2 == 0)
      con.type("A");
    else
      con.press("Backspace");
    con.wait_until(
        [] {
          wanted.push_back(now_ns());
          return true;
        },
        1000);
  }
  con.on_script_end([dir] {
    std::ofstream out(dir + "/echo");
    for (std::size_t i = 0; i + 1 < taken.size() && i < wanted.size(); ++i)
      out << wanted[i] - taken[i] << "\n";
    out.close();
    _exit(0);
  });
  static char arg0[] = "pellow-fd";
  static char arg1[] = "/@";
  char* argv[] = {arg0, arg1, nullptr};
  app_main(fieldday::contest, 2, argv);
}

std::vector<std::int64_t> read_times(const std::string& path) {
  std::vector<std::int64_t> v;
  std::ifstream in(path);
  for (std::int64_t t; in >> t;) v.push_back(t);
  return v;
}

double ms(std::int64_t ns) {
  return ns / 1e6;
}

void report(const char* what, std::vector<std::int64_t> v) {
  if (v.empty()) {
    std::printf("%-44s no figures\n", what);
    return;
  }
  std::sort(v.begin(), v.end());
  std::printf("%-44s n=%zu median %.3f ms  p99 %.3f ms  max %.3f ms\n", what, v.size(),
              ms(v[v.size() / 2]), ms(v[v.size() * 99 / 100]), ms(v.back()));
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
  const int n = argc > 1 ? std::max(10, std::atoi(argv[1])) : 1000;
  if (access(kBroker, X_OK) != 0 || !net::link_available()) {
    std::puts("bench_net: needs mosquitto and a build with libmosquitto-dev");
    return 0;
  }
  const int port = free_port();
  const std::string broker = "127.0.0.1:" + std::to_string(port);
  const std::string root = make_dir("broker");
  std::ofstream(root + "/broker.conf")
      << "listener " << port << " 127.0.0.1\nallow_anonymous true\npersistence false\n"
      << "log_dest none\nmax_queued_messages 100000\n";
  const pid_t mosq = spawn([&] {
    execl(kBroker, "mosquitto", "-c", (root + "/broker.conf").c_str(), static_cast<char*>(nullptr));
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(300));

  // 1. Latency A -> B, C.
  const std::string a = make_dir("a"), b = make_dir("b"), c = make_dir("c");
  const std::string go = root + "/go";
  const pid_t pb = spawn([&] { run_receiver(b, broker, "B", n); });
  const pid_t pc = spawn([&] { run_receiver(c, broker, "C", n); });
  while (!fs::exists(b + "/ready") || !fs::exists(c + "/ready"))
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  const pid_t pa = spawn([&] { run_sender(a, broker, n, go); });
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  std::ofstream(go) << "1";
  for (pid_t p : {pa, pb, pc}) waitpid(p, nullptr, 0);
  const auto sent = read_times(a + "/sent");
  for (const auto& [name, dir] : {std::pair{"B", b}, std::pair{"C", c}}) {
    const auto arrived = read_times(dir + "/arrived");
    std::vector<std::int64_t> lat;
    for (std::size_t i = 0; i < sent.size() && i < arrived.size(); ++i)
      lat.push_back(arrived[i] - sent[i]);
    const std::string what = std::string("added at A -> in fieldnet.dat of ") + name;
    report(what.c_str(), lat);
    if (arrived.size() != sent.size())
      std::printf("  (%zu of %zu contacts arrived)\n", arrived.size(), sent.size());
  }

  // 2. Key echo with and without 100 contacts a second arriving.
  const int keys = std::min(n, 1000);
  const std::string k0 = make_dir("k0"), k1 = make_dir("k1"), a2 = make_dir("a2");
  prepare_contest(k0);
  prepare_contest(k1);
  const pid_t quiet = spawn([&] { run_typist(k0, "", keys, ""); });
  waitpid(quiet, nullptr, 0);
  report("key echo, no network", read_times(k0 + "/echo"));
  const std::string go2 = root + "/go2";
  const pid_t typist = spawn([&] { run_typist(k1, broker, keys, go2); });
  const pid_t sender = spawn([&] { run_sender(a2, broker, keys, go2); });
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  std::ofstream(go2) << "1";
  waitpid(typist, nullptr, 0);
  waitpid(sender, nullptr, 0);
  report("key echo, 100 contacts/s arriving", read_times(k1 + "/echo"));

  kill(mosq, SIGTERM);
  waitpid(mosq, nullptr, 0);
  fs::remove_all(fs::path(root).parent_path());
  return 0;
}

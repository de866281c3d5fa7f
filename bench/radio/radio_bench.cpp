// The radio's cost to the operator: the real Pellow-SS on an 80 x 25 pseudo-terminal, once with
// the rig read four times a second from a rig server (rigctld with the library's dummy rig on a
// free loopback port) and once without a rig. Key echo: a letter typed into the Call field
// until the terminal receives it. F3: the key until the frame that shows "QSO Added." (every
// write on the disk first). Idle: the processor time the program takes over ten seconds with
// nothing typed. Run: build/bench/radio/bench_radio (about a minute; skipped without rigctld).
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "../support/startup.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

std::string find_program(const char* name) {
  for (const char* dir : {"/usr/bin", "/usr/local/bin", "/bin"}) {
    const std::string p = std::string(dir) + "/" + name;
    if (access(p.c_str(), X_OK) == 0) return p;
  }
  return "";
}

int free_port() {
  const int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t n = sizeof a;
  int port = 0;
  if (bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
      getsockname(s, reinterpret_cast<sockaddr*>(&a), &n) == 0)
    port = ntohs(a.sin_port);
  close(s);
  return port;
}

bool answers(int port) {
  const int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(static_cast<std::uint16_t>(port));
  const bool ok = connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  close(s);
  return ok;
}

// The rig server, ended with the object.
class RigServer {
 public:
  RigServer() {
    const std::string program = find_program("rigctld");
    if (program.empty()) return;
    port_ = free_port();
    pid_ = fork();
    if (pid_ == 0) {
      const std::string port = std::to_string(port_);
      freopen("/dev/null", "w", stdout);
      freopen("/dev/null", "w", stderr);
      execl(program.c_str(), "rigctld", "-m", "1", "-T", "127.0.0.1", "-t", port.c_str(),
            static_cast<char*>(nullptr));
      _exit(127);
    }
    for (int i = 0; i < 250 && !answers(port_); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (!answers(port_)) port_ = 0;
  }
  ~RigServer() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
  int port() const { return port_; }

 private:
  pid_t pid_ = -1;
  int port_ = 0;
};

// Pellow-SS on a pseudo-terminal in a fresh contest directory.
class Program {
 public:
  Program(const std::string& name, int rig_port) {
    dir_ = std::string(PELLOW_BIN_DIR) + "/bench-radio-" + name;
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    for (const char* f : {"section.dat", "prec.dat", "pelss.key", "pelss.hlp"})
      fs::copy_file(std::string(PELLOW_DATA_DIR) + "/" + f, dir_ + "/" + f);
    bench::write_handover(dir_);
    if (rig_port > 0)
      std::ofstream(dir_ + "/radio.ss")
          << "rig=server\nrig_host=127.0.0.1\nrig_port=" << rig_port << "\n";
    struct winsize ws = {25, 80, 0, 0};
    pid_ = forkpty(&master_, nullptr, nullptr, &ws);
    if (pid_ == 0) {
      if (chdir(dir_.c_str()) != 0) _exit(90);
      setenv("TERM", "xterm-256color", 1);
      const std::string program = std::string(PELLOW_BIN_DIR) + "/pellow-ss";
      execl(program.c_str(), "pellow-ss", "/@", static_cast<char*>(nullptr));
      _exit(91);
    }
    ok_ = wait_for("Start New Contest.", 10000);
    if (ok_) send("y");
    ok_ = ok_ && wait_for("", 10000);
    // The contest started, the rig's first reading in the form, then quiet.
    wait_for("\x01", 1000);
  }
  ~Program() {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    close(master_);
    fs::remove_all(dir_);
  }
  bool ok() const { return ok_; }
  pid_t pid() const { return pid_; }
  void send(const std::string& bytes) {
    seen_.clear();
    if (write(master_, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
      ok_ = false;
  }
  // Reads until `text` has come since the last send (empty: any output); false after `ms`.
  bool wait_for(const std::string& text, int ms) {
    const auto end = Clock::now() + std::chrono::milliseconds(ms);
    char buf[65536];
    for (;;) {
      if (text.empty() ? !seen_.empty() : seen_.find(text) != std::string::npos) return true;
      const int left = static_cast<int>(
          std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count());
      if (left <= 0) return false;
      struct pollfd p = {master_, POLLIN, 0};
      if (poll(&p, 1, left) <= 0) return false;
      const ssize_t n = read(master_, buf, sizeof buf);
      if (n <= 0) return false;
      seen_.append(buf, static_cast<std::size_t>(n));
    }
  }
  // The processor time the program's threads have taken, in seconds (the scheduler's
  // nanosecond count of each thread).
  double cpu_seconds() const {
    double total = 0;
    std::error_code ec;
    for (const auto& t : fs::directory_iterator("/proc/" + std::to_string(pid_) + "/task", ec)) {
      std::ifstream in(t.path() / "schedstat");
      long long ns = 0;
      if (in >> ns) total += static_cast<double>(ns) / 1e9;
    }
    return total;
  }

 private:
  std::string dir_;
  pid_t pid_ = -1;
  int master_ = -1;
  bool ok_ = false;
  std::string seen_;
};

double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// The median of the iterations' times, in microseconds.
double median_us(std::vector<double> seconds) {
  if (seconds.empty()) return 0;
  std::sort(seconds.begin(), seconds.end());
  const std::size_t n = seconds.size();
  const double m = n % 2 ? seconds[n / 2] : (seconds[n / 2 - 1] + seconds[n / 2]) / 2;
  return m * 1e6;
}

// A letter typed into the Call field until it is echoed; Backspace takes it away again.
void BM_KeyEcho(benchmark::State& state) {
  const bool rig = state.range(0) != 0;
  RigServer server;
  if (rig && server.port() == 0) {
    state.SkipWithError("rigctld (Debian libhamlib-utils) is not installed");
    return;
  }
  Program p(rig ? "echo-rig" : "echo", rig ? server.port() : 0);
  if (!p.ok()) {
    state.SkipWithError("the program did not start");
    return;
  }
  std::vector<double> times;
  for (auto _ : state) {
    const auto start = Clock::now();
    p.send("K");
    if (!p.wait_for("K", 2000)) {
      state.SkipWithError("no echo");
      break;
    }
    times.push_back(seconds_since(start));
    state.SetIterationTime(times.back());
    p.send("\x7f");
    p.wait_for("", 2000);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  state.counters["median_us"] = median_us(times);
}
BENCHMARK(BM_KeyEcho)
    ->ArgName("rig")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(300);

// A contact typed, then F3 until the frame that shows "QSO Added."; F9 for the next.
void BM_F3ToQsoAdded(benchmark::State& state) {
  const bool rig = state.range(0) != 0;
  RigServer server;
  if (rig && server.port() == 0) {
    state.SkipWithError("rigctld (Debian libhamlib-utils) is not installed");
    return;
  }
  Program p(rig ? "f3-rig" : "f3", rig ? server.port() : 0);
  if (!p.ok()) {
    state.SkipWithError("the program did not start");
    return;
  }
  int n = 0;
  std::vector<double> times;
  for (auto _ : state) {
    char call[16];
    std::snprintf(call, sizeof call, "K%dAB", ++n);
    p.send(std::string(call) + "\t12\tA99CT");
    p.wait_for("CT", 2000);
    const auto start = Clock::now();
    p.send("\x1bOR");
    if (!p.wait_for("QSO Added.", 5000)) {
      state.SkipWithError("no QSO Added.");
      break;
    }
    times.push_back(seconds_since(start));
    state.SetIterationTime(times.back());
    p.send("\x1b[20~");  // F9
    p.wait_for("", 2000);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  state.counters["median_us"] = median_us(times);
}
BENCHMARK(BM_F3ToQsoAdded)
    ->ArgName("rig")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(40);

// Ten seconds with nothing typed: the processor time taken, as a share of one core.
void BM_IdleProcessor(benchmark::State& state) {
  const bool rig = state.range(0) != 0;
  RigServer server;
  if (rig && server.port() == 0) {
    state.SkipWithError("rigctld (Debian libhamlib-utils) is not installed");
    return;
  }
  Program p(rig ? "idle-rig" : "idle", rig ? server.port() : 0);
  if (!p.ok()) {
    state.SkipWithError("the program did not start");
    return;
  }
  double share = 0;
  for (auto _ : state) {
    const double before = p.cpu_seconds();
    const auto start = Clock::now();
    p.wait_for("\x01", 10000);  // reads what the terminal receives meanwhile
    const double elapsed = seconds_since(start);
    share = (p.cpu_seconds() - before) / elapsed;
    state.SetIterationTime(elapsed);
  }
  state.counters["cpu_percent"] = share * 100.0;
}
BENCHMARK(BM_IdleProcessor)
    ->ArgName("rig")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond)
    ->Iterations(1);

}  // namespace

BENCHMARK_MAIN();

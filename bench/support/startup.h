// Start-up of a real program on a pseudo-terminal until its first full frame, with the memory
// it holds then: shared by the benchmarks of both programs.
#pragma once

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/handover.h"

namespace bench {

// Leaves the launcher's hand-over file with the call W1AW in `dir`.
inline void write_handover(const std::string& dir) {
  std::uint8_t stored[kHandoverBytes];
  handover_encode("W1AW", stored);
  std::FILE* f = std::fopen((dir + "/temp.$$$").c_str(), "wb");
  if (!f) std::abort();
  std::fwrite(stored, 1, sizeof stored, f);
  std::fclose(f);
}

struct Startup {
  bool shown = false;  // the first frame came
  double seconds = 0;  // from the start of the program until then
  long rss_kib = -1;   // resident size at that frame
  long peak_kib = -1;  // the largest resident size until then
};

// A line "Name: <n> kB" of /proc/<pid>/status, or -1.
inline long status_kib(pid_t pid, const char* name) {
  const std::string path = "/proc/" + std::to_string(pid) + "/status";
  std::FILE* f = std::fopen(path.c_str(), "r");
  if (!f) return -1;
  char line[256];
  long kib = -1;
  const std::size_t n = std::char_traits<char>::length(name);
  while (std::fgets(line, sizeof line, f)) {
    if (std::string(line).compare(0, n, name) == 0 && line[n] == ':') {
      kib = std::strtol(line + n + 1, nullptr, 10);
      break;
    }
  }
  std::fclose(f);
  return kib;
}

// Runs `program` (the path of pellow-ss or pellow-fd) in `dir` on an 80 x 25 pseudo-terminal
// until the screen shows `first_frame` (within 10 s), notes its time and memory, then kills it
// with SIGKILL: the program leaves its journals beside its record files, as after a crash.
inline Startup start_and_kill(const std::string& program, const std::string& dir,
                              const std::string& first_frame) {
  using Clock = std::chrono::steady_clock;
  Startup result;
  const auto start = Clock::now();
  int master = -1;
  struct winsize ws = {25, 80, 0, 0};
  const pid_t pid = forkpty(&master, nullptr, nullptr, &ws);
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(90);
    setenv("TERM", "xterm-256color", 1);
    const std::string base = program.substr(program.rfind('/') + 1);
    execl(program.c_str(), base.c_str(), "/@", static_cast<char*>(nullptr));
    _exit(91);
  }
  std::string seen;
  char buf[65536];
  while (!result.shown) {
    struct pollfd p = {master, POLLIN, 0};
    if (poll(&p, 1, 10000) <= 0) break;
    const ssize_t n = read(master, buf, sizeof buf);
    if (n <= 0) break;
    seen.append(buf, static_cast<std::size_t>(n));
    result.shown = seen.find(first_frame) != std::string::npos;
  }
  result.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  result.rss_kib = status_kib(pid, "VmRSS");
  result.peak_kib = status_kib(pid, "VmHWM");
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  close(master);
  return result;
}

}  // namespace bench

// Helpers of the radio tests.
#include "radio_support.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "platform/headless.h"

namespace radio_test {

// Starts and ends helper programs, polls conditions against a deadline, stands in for the keyer
// daemon on a UDP socket, and acts from within a headless console's waits. Programs come either
// detached, through a pid the caller must hand to end_program, or run to completion with their
// output collected. Starting the rig server joins the two: it is launched detached, then probed
// with complete client runs until one succeeds. A pid only proves that the fork worked, since a
// failed exec shows up later as exit status 127.
pid_t start_program(const std::vector<std::string>& argv) {
  const pid_t pid = ::fork();
  if (pid != 0) return pid;
  const int null = ::open("/dev/null", O_RDWR);
  ::dup2(null, 0);
  ::dup2(null, 1);
  ::dup2(null, 2);
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  ::execvp(args[0], args.data());
  ::_exit(127);
}

// The guard matters because kill treats 0 and negative pids as process groups or as every process.
// The polled waitpid also reaps the child, so a program that obeys SIGTERM leaves no zombie.
void end_program(pid_t pid) {
  if (pid <= 0) return;
  ::kill(pid, SIGTERM);
  if (!within(2000, [pid] { return ::waitpid(pid, nullptr, WNOHANG) == pid; })) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
  }
}

// The condition is tested before the clock, so it runs at least once even with `ms` at 0.
bool within(int ms, const std::function<bool()>& what) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  for (;;) {
    if (what()) return true;
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

bool run_command(const std::vector<std::string>& argv, std::string* result) {
  int fds[2];
  if (::pipe(fds) != 0) return false;
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(fds[1], 1);
    const int null = ::open("/dev/null", O_RDWR);
    ::dup2(null, 2);
    ::close(fds[0]);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    ::execvp(args[0], args.data());
    ::_exit(127);
  }
  ::close(fds[1]);
  // The pipe is drained to its end before waitpid; a child with more output than the pipe holds
  // would otherwise block forever. End of file only comes because the parent closed its own write
  // end first.
  std::string out;
  char buffer[256];
  ssize_t n;
  while ((n = ::read(fds[0], buffer, sizeof buffer)) > 0) out.append(buffer, n);
  ::close(fds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (result) *result = out;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::string find_program(const char* name) {
  const char* path = std::getenv("PATH");
  std::string p = path ? path : "/usr/bin:/bin";
  p += ":/usr/sbin:/sbin";
  std::size_t start = 0;
  // With "/usr/bin:/bin" the first colon is at 8, so the directory is "/usr/bin" and the search
  // resumes at 9. The last piece sets `start` past the size, which ends the loop.
  while (start <= p.size()) {
    std::size_t colon = p.find(':', start);
    if (colon == std::string::npos) colon = p.size();
    const std::string dir = p.substr(start, colon - start);
    const std::string file = dir + "/" + name;
    // Empty and relative entries are skipped, so the result never depends on the working
    // directory.
    if (!dir.empty() && dir[0] == '/' && ::access(file.c_str(), X_OK) == 0) return file;
    start = colon + 1;
  }
  return "";
}

bool on_path(const char* name) {
  return !find_program(name).empty();
}

UdpListener::UdpListener() {
  fd_ = ::socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  // Binding to port 0 lets the kernel choose, and getsockname reads the choice back. port_ stays 0
  // if a step fails.
  if (fd_ >= 0 && ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
      ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len) == 0)
    port_ = ntohs(a.sin_port);
}

UdpListener::~UdpListener() {
  if (fd_ >= 0) ::close(fd_);
}

std::string UdpListener::next() {
  pollfd p{fd_, POLLIN, 0};
  if (::poll(&p, 1, 1000) != 1) return "";
  char buffer[512];
  from_len_ = sizeof from_;
  const ssize_t n =
      ::recvfrom(fd_, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from_), &from_len_);
  return n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : "";
}

void UdpListener::answer(const std::string& text) {
  ::sendto(fd_, text.data(), text.size(), 0, reinterpret_cast<sockaddr*>(&from_), from_len_);
}

std::vector<std::string> UdpListener::received() {
  std::vector<std::string> got;
  char buffer[512];
  for (;;) {
    const ssize_t n = ::recv(fd_, buffer, sizeof buffer, MSG_DONTWAIT);
    // Only an error, such as an empty queue, ends the loop; a datagram of zero bytes is kept as an
    // empty string.
    if (n < 0) break;
    got.emplace_back(buffer, static_cast<std::size_t>(n));
  }
  return got;
}

bool rigctl(int port, std::vector<std::string> command, std::string* out) {
  std::vector<std::string> argv = {find_program("rigctl"), "-m", "2", "-r",
                                   "127.0.0.1:" + std::to_string(port)};
  argv.insert(argv.end(), command.begin(), command.end());
  return run_command(argv, out);
}

pid_t start_rig_server(int port) {
  const pid_t pid = start_program(
      {find_program("rigctld"), "-m", "1", "-T", "127.0.0.1", "-t", std::to_string(port)});
  if (pid <= 0) return -1;
  // A successful frequency query is the proof that the server answers, not merely that it runs.
  if (within(5000, [port] { return rigctl(port, {"f"}); })) return pid;
  end_program(pid);
  return -1;
}

bool rig_tools_installed() {
  return on_path("rigctld") && on_path("rigctl");
}

void note_when(HeadlessConsole& con, const std::string& dir, const std::string& name, int ms,
               std::function<bool()> ready) {
  // The work is done inside the polled condition, which returns true afterwards so that it ends
  // the wait. If `ready` never holds, no file is written.
  con.wait_until(
      [&con, dir, name, ready] {
        if (!ready()) return false;
        std::ofstream(dir + "/" + name) << con.screen_text();
        return true;
      },
      ms);
}

void run_now(HeadlessConsole& con, std::function<void()> step) {
  con.wait_until(
      [step] {
        step();
        return true;
      },
      1);
}

void pause_ms(HeadlessConsole& con, int ms) {
  // A condition that never holds makes the wait use up its whole time.
  con.wait_until([] { return false; }, ms);
}

}  // namespace radio_test

// Helpers of the radio tests: a free loopback port, a program of the test started and ended,
// and waiting for a condition with a deadline.
#pragma once

#include <netinet/in.h>
#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

class HeadlessConsole;

namespace radio_test {

// Starts `argv` (searched on PATH) with its output thrown away; the pid, or -1.
pid_t start_program(const std::vector<std::string>& argv);
// Ends a program this test started (SIGTERM, then SIGKILL) and reaps it.
void end_program(pid_t pid);
// A program of the test, ended when it goes out of scope (also when an assertion fails).
class Started {
 public:
  explicit Started(const std::vector<std::string>& argv) : pid_(start_program(argv)) {}
  ~Started() { end_program(pid_); }
  Started(const Started&) = delete;
  Started& operator=(const Started&) = delete;
  pid_t pid() const { return pid_; }

 private:
  pid_t pid_;
};
// True when `what` became true within `ms` milliseconds (checked every 20 ms).
bool within(int ms, const std::function<bool()>& what);
// Runs a command: true when it ended with status 0; its standard output in `out`.
bool run_command(const std::vector<std::string>& argv, std::string* out = nullptr);
// The path of program `name` on PATH (or in /usr/sbin, /sbin), or "" when it is not there.
std::string find_program(const char* name);
// True when find_program finds `name`.
bool on_path(const char* name);

// A UDP socket on a free loopback port that takes the keyer's datagrams.
class UdpListener {
 public:
  UdpListener();
  ~UdpListener();
  UdpListener(const UdpListener&) = delete;
  UdpListener& operator=(const UdpListener&) = delete;
  int port() const { return port_; }
  // The next datagram within a second ("" when none came), remembering who sent it.
  std::string next();
  // Answers the last sender as the daemon does when a message is sent.
  void answer(const std::string& text);
  // Every datagram waiting now, in order.
  std::vector<std::string> received();

 private:
  int fd_ = -1;
  int port_ = 0;
  sockaddr_in from_{};
  socklen_t from_len_ = 0;
};

// The rig server with the library's dummy rig on 127.0.0.1:`port`, answering: its pid, or -1
// when it did not start within five seconds.
pid_t start_rig_server(int port);
// rigctl against the rig server at 127.0.0.1:`port`: true when it succeeded; its output in
// `out`.
bool rigctl(int port, std::vector<std::string> command, std::string* out = nullptr);
// True when the rig server and its client (Debian libhamlib-utils) are installed.
bool rig_tools_installed();

// Pauses of a headless run's key script (the rig thread and the keyer go on meanwhile):
// writes `name` into `dir` with the screen once `ready` holds within `ms` (the test looks for
// the file afterwards) ...
void note_when(HeadlessConsole& con, const std::string& dir, const std::string& name, int ms,
               std::function<bool()> ready);
// ... runs `step` once ...
void run_now(HeadlessConsole& con, std::function<void()> step);
// ... or lets `ms` pass.
void pause_ms(HeadlessConsole& con, int ms);

}  // namespace radio_test

// Helpers of the radio tests: a free loopback port, a program of the test started and ended,
// and waiting for a condition with a deadline.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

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

}  // namespace radio_test

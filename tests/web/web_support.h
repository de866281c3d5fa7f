// Helpers of the scoreboard tests: a broker with a WebSockets listener serving the page's
// directory and a read-only user for the page, node running the page's script or driving a
// headless Chromium, and what the page shows read back as text.
#pragma once

#include <sys/types.h>

#include <map>
#include <string>
#include <vector>

#include "scenario.h"

// Why the page cannot be tested here (node, the npm packages, chromium or the broker
// missing), or empty. `browser` asks for chromium and playwright-core too.
std::string page_tests_unavailable(bool browser);

// The page's directory made by the build, and the npm directory ./pellow installs into.
std::string page_dir();
std::string npm_dir();

// Runs node with the page's reckoning script (web/score.js) on `script` (a file of
// tests/web) and `args`; its standard output, or fails the test.
std::string run_score_script(const std::string& script, const std::vector<std::string>& args);

// mosquitto on 127.0.0.1 with a plain listener for the stations (anonymous, reading and writing
// the group's topics), a WebSockets listener serving the page's directory, and the user
// "scoreboard" (password kPagePassword) who may only read them.
inline constexpr const char* kPagePassword = "board-pw";
class PageBroker {
 public:
  PageBroker();
  ~PageBroker();
  bool available() const { return pid_ > 0; }
  const std::string& why_not() const { return why_not_; }
  std::string address() const { return "127.0.0.1:" + std::to_string(port_); }
  std::string page_url(const std::string& query) const;  // the page as the broker serves it
  int port() const { return port_; }

 private:
  TempDir dir_;
  pid_t pid_ = -1;
  int port_ = 0, web_port_ = 0;
  std::string why_not_;
};

// What the page shows: its figures and the rows of its tables, each row as its cells.
struct PageView {
  std::string state;  // the connection line
  bool board = false, login = false;
  std::vector<std::string> problems;
  std::map<std::string, std::string> figures;  // by element id: score, contacts, ...
  std::vector<std::vector<std::string>> bands, stations, hours, last;
  std::vector<std::string> bands_total;
  std::vector<std::string> console;  // what the page's script logged
  // The figure as a number (thousands separators dropped); -1 when it is not one.
  long number(const std::string& id) const;
  // The row of the station or band named, empty when there is none.
  std::vector<std::string> station(const std::string& name) const;
  std::vector<std::string> band(const std::string& name) const;
};

// A headless Chromium driven by tests/web/page_driver.js.
class PageDriver {
 public:
  PageDriver();
  ~PageDriver();
  bool started() const { return pid_ > 0; }
  const std::string& why_not() const { return why_not_; }
  bool open(const std::string& url);
  PageView snapshot();
  // The page's JavaScript heap and its renderer's resident memory, KiB, and the milliseconds
  // its scripts have run.
  bool memory(long* heap_kib, long* renderer_kib, long* script_ms);

 private:
  bool send(const std::string& line);
  bool read_line(std::string* line, int timeout_ms);
  TempDir profile_;
  pid_t pid_ = -1;
  int to_ = -1, from_ = -1;
  std::string buffered_, why_not_;
};

// Milliseconds of the real-time clock (the same for every process of the test).
long long wall_ms();

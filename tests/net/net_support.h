// Helpers of the network tests: a broker of their own on a free loopback port, whole runs of
// Pellow-FD as one station of a group, marker files that order the stations' steps, and the
// group file read back with the file walker.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

#include "fd_support.h"

// The logins of a broker that lets only its users in (user, password), and whether it holds
// them to the shipped ACL (each user writes only under its own station name).
struct BrokerLogins {
  std::vector<std::pair<std::string, std::string>> users;
  bool acl = false;
};

// A mosquitto broker started by the test on 127.0.0.1 and a free port; stopped when the
// object goes. available() is false (with the reason) where it cannot run.
class TestBroker {
 public:
  TestBroker();
  explicit TestBroker(const BrokerLogins& logins);
  ~TestBroker();
  bool available() const { return pid_ > 0; }
  const std::string& why_not() const { return why_not_; }
  int port() const { return port_; }
  std::string address() const { return "127.0.0.1:" + std::to_string(port_); }
  // Stops the broker (it keeps its retained messages on disk for the next start).
  void stop();
  // Starts it again on the same port; false when it does not come up.
  bool start();

 private:
  TempDir dir_;
  pid_t pid_ = -1;
  int port_ = 0;
  std::string why_not_;
};

// The reason the broker tests cannot run here, or empty.
std::string broker_tests_unavailable();

// One step of a station's key script.
using StationStep = std::function<void(HeadlessConsole&)>;

// Runs Pellow-FD in `dir` as station `station` of the group on `broker` (host:port), with the
// contest started and messages waiting for a key, then the steps.
ScenarioResult run_station(const TempDir& dir, const std::string& broker,
                           const std::string& station, const std::vector<StationStep>& steps);
// The same started in the background (finish_scenario waits for it): stations that run at
// the same time are all started from the test's one thread.
ScenarioRun start_station(const TempDir& dir, const std::string& broker, const std::string& station,
                          const std::vector<StationStep>& steps);

// Steps: keys; a pause until `ready` (at most `seconds`); a marker file made; a pause until
// another station's marker exists.
StationStep keys(const FdKeys& k);
StationStep pause_until(std::function<bool()> ready, int seconds = 15);
StationStep make_marker(const std::string& path);
StationStep wait_marker(const std::string& path, int seconds = 30);
// Writes the screen's text into `path` (for what a message box showed).
StationStep save_screen(const std::string& path);
// A pause until the screen shows `text` (at most `seconds`).
StationStep until_screen_shows(const std::string& text, int seconds = 15);

// Waits in the test's thread until the file `path` exists (at most `seconds`).
bool wait_for_file(const std::string& path, int seconds = 30);

// Publishes retained messages straight to the broker on `port`, as another client of the LAN
// might (with a login when `user` is not empty). False when it cannot connect.
bool publish_raw(int port, const std::vector<std::pair<std::string, std::string>>& messages,
                 const std::string& user = "", const std::string& password = "");

// The contacts of a contest directory's fieldnet.dat as "CALL BAND STATION" lines (walked and
// checked with kfdump); a missing file gives none.
std::vector<std::string> dump_group_file(const TempDir& dir);
// The contacts of field.dat as "CALL BAND" lines.
std::vector<std::string> own_lines(const TempDir& dir);

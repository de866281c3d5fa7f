// Helpers of the network tests.
#include "net_support.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "fieldday/contest.h"
#include "net/station_link.h"
#include "ports.h"
#include "shell/startup.h"
#ifdef PELLOW_TEST_PUBLISHER
#include <mosquitto.h>
#endif

namespace {

// Gives network tests a private mosquitto broker, scripted station runs against it, and the
// resulting files read back as short text lines. The TestBroker constructor writes broker.conf,
// and a password file when there are logins, before start() forks the broker. start() and stop()
// share pid_, where a value above 0 stands for a child process still to be waited for. Station
// steps are closures: building one does nothing, and start_station runs them on the console in the
// order of the vector, after the key that starts the contest.
constexpr const char* kBrokerProgram = "/usr/sbin/mosquitto";

// Cuts first and trims afterwards, so blanks that the cut leaves at the end go too: "K1AB  X" cut
// to 6 gives "K1AB".
std::string short_line(const std::string& s, std::size_t n) {
  std::string t = s.substr(0, n);
  while (!t.empty() && t.back() == ' ') t.pop_back();
  return t;
}

}  // namespace

std::string broker_tests_unavailable() {
  if (!net::link_available()) return "built without libmosquitto-dev: the network is left out";
  if (::access(kBrokerProgram, X_OK) != 0)
    return "mosquitto is not installed (Debian package mosquitto)";
  return "";
}

TestBroker::TestBroker() : TestBroker(BrokerLogins{}) {}

TestBroker::TestBroker(const BrokerLogins& logins) {
  // With a reason set, the constructor returns before a port is chosen or a process started; pid_
  // stays -1 and available() is false.
  why_not_ = broker_tests_unavailable();
  if (!why_not_.empty()) return;
  port_ = free_loopback_port();
  std::ofstream conf(dir_.file("broker.conf"));
  // It keeps its retained messages on disk across a restart, as a broker set up for a group.
  conf << "listener " << port_ << " 127.0.0.1\npersistence true\n"
       << "persistence_location " << dir_.path() << "/\nlog_dest none\n";
  if (logins.users.empty()) {
    conf << "allow_anonymous true\n";
  } else {
    const std::string passwd = dir_.file("passwd");
    // The -c switch creates the password file and overwrites an existing one, so just the first
    // user gets it; with -c on each call the last user alone would remain.
    bool first = true;
    for (const auto& [user, password] : logins.users) {
      std::string out;
      if (run_command("mosquitto_passwd -b " + std::string(first ? "-c " : "") + "'" + passwd +
                          "' '" + user + "' '" + password + "' 2>&1",
                      &out) != 0) {
        why_not_ = "mosquitto_passwd failed: " + out;
        return;
      }
      first = false;
    }
    conf << "allow_anonymous false\npassword_file " << passwd << "\n";
    if (logins.acl) conf << "acl_file " << data_path("broker/acl") << "\n";
  }
  // Started by root it would change to the user "mosquitto", who cannot write the directory.
  if (geteuid() == 0) conf << "user root\n";
  // Closing flushes the buffered lines; the broker reads the file as soon as it is started.
  conf.close();
  if (!start()) why_not_ = "the test broker did not start";
}

TestBroker::~TestBroker() {
  stop();
}

bool TestBroker::start() {
  // A broker that is already running is kept, as a second one could not listen on the same port.
  if (pid_ > 0) return true;
  const pid_t pid = fork();
  if (pid == 0) {
    // The child's input and output go to /dev/null, so nothing the broker prints mixes with the
    // test's output.
    const int null = ::open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, 1);
    dup2(null, 2);
    const std::string conf = dir_.file("broker.conf");
    execl(kBrokerProgram, "mosquitto", "-c", conf.c_str(), static_cast<char*>(nullptr));
    // Reached only when execl fails. _exit skips the exit handlers and the stdio buffers copied
    // from the test process, which exit() would run and flush a second time.
    _exit(127);
  }
  if (pid < 0) return false;
  pid_ = pid;
  for (int i = 0; i < 100; ++i) {  // up to 5 s
    // A successful fork does not mean a usable broker; it counts as started once its port answers.
    if (port_answers(port_)) return true;
    int status;
    if (waitpid(pid_, &status, WNOHANG) == pid_) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  stop();
  return false;
}

// SIGTERM comes first because mosquitto saves its retained messages on an orderly exit. It gets
// 100 checks of 20 ms, about 2 s, before SIGKILL. Once pid_ is -1 a further call does nothing, so
// the destructor may follow an explicit stop().
void TestBroker::stop() {
  if (pid_ <= 0) return;
  ::kill(pid_, SIGTERM);
  for (int i = 0; i < 100; ++i) {
    int status;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ::kill(pid_, SIGKILL);
  // This wait blocks, so the killed child is reaped before pid_ is forgotten.
  waitpid(pid_, nullptr, 0);
  pid_ = -1;
}

ScenarioResult run_station(const TempDir& dir, const std::string& broker,
                           const std::string& station, const std::vector<StationStep>& steps) {
  ScenarioRun run = start_station(dir, broker, station, steps);
  return finish_scenario(run);
}

ScenarioRun start_station(const TempDir& dir, const std::string& broker, const std::string& station,
                          const std::vector<StationStep>& steps) {
  dir.write("pelfd.opt", fd_options_bytes(5, 0, 0, 0.0));  // messages wait for a key
  return start_scenario(
      dir.path(),
      [&](HeadlessConsole& con) {
        setenv("PELLOW_NET", broker.c_str(), 1);
        setenv("PELLOW_STATION", station.c_str(), 1);
        con.set_key_step_ms(1000);  // each contact its own time stamp
        con.type("y");              // start the contest
        for (const StationStep& step : steps) step(con);
      },
      fd_program);
}

// The step holds its own copy of the keys, so the caller's object may be gone when the step runs.
StationStep keys(const FdKeys& k) {
  return [k](HeadlessConsole& con) { k.feed(con); };
}

// Seconds become the milliseconds that wait_until takes: 15 gives 15000.
StationStep pause_until(std::function<bool()> ready, int seconds) {
  return [ready, seconds](HeadlessConsole& con) { con.wait_until(ready, seconds * 1000); };
}

// The condition does the work: it writes the file and returns true, so the wait ends at its first
// check. The marker is made when the console evaluates the condition, not when the step is built.
StationStep make_marker(const std::string& path) {
  return pause_until(
      [path] {
        std::ofstream(path) << "1";
        return true;
      },
      1);
}

// Just the existence of the file counts, not its content, so a marker left from an earlier use of
// the same path ends the wait at once.
StationStep wait_marker(const std::string& path, int seconds) {
  return pause_until([path] { return ::access(path.c_str(), F_OK) == 0; }, seconds);
}

StationStep save_screen(const std::string& path) {
  return [path](HeadlessConsole& con) {
    // As in make_marker the condition does the work, reading the screen when it is evaluated. The
    // limit here goes straight to wait_until, so it is 1 ms and not 1 s. The console is captured
    // by reference and must outlive the condition.
    con.wait_until(
        [path, &con] {
          std::ofstream(path) << con.screen_text();
          return true;
        },
        1);
  };
}

StationStep until_screen_shows(const std::string& text, int seconds) {
  return [text, seconds](HeadlessConsole& con) {
    // The text may stand anywhere on the screen; if an earlier step already left it there, the
    // wait is over immediately.
    con.wait_until([text, &con] { return con.screen_text().find(text) != std::string::npos; },
                   seconds * 1000);
  };
}

bool wait_for_file(const std::string& path, int seconds) {
  // Twenty checks a second, 50 ms apart: 30 seconds make 600 checks.
  for (int i = 0; i < seconds * 20; ++i) {
    if (::access(path.c_str(), F_OK) == 0) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

bool publish_raw(int port, const std::vector<std::pair<std::string, std::string>>& messages,
                 const std::string& user, const std::string& password) {
#ifdef PELLOW_TEST_PUBLISHER
  mosquitto_lib_init();
  // With no client id given, a clean session is required, and the library makes up an id.
  mosquitto* m = mosquitto_new(nullptr, true, nullptr);
  if (!m) return false;
  if (!user.empty()) mosquitto_username_pw_set(m, user.c_str(), password.c_str());
  // The result covers the connect call alone. The broker's answer to the login comes later, in the
  // loop, so true does not prove that the messages were accepted.
  const bool ok = mosquitto_connect(m, "127.0.0.1", port, 10) == MOSQ_ERR_SUCCESS;
  if (ok) {
    for (const auto& [topic, payload] : messages)
      mosquitto_publish(m, nullptr, topic.c_str(), static_cast<int>(payload.size()), payload.data(),
                        1, true);
    // No network thread runs here, so these calls do the sending and take in the acknowledgements:
    // 50 rounds of up to 20 ms, about 1 s at most.
    for (int i = 0; i < 50; ++i) mosquitto_loop(m, 20, 1);
    mosquitto_disconnect(m);
  }
  mosquitto_destroy(m);
  mosquitto_lib_cleanup();
  return ok;
#else
  (void)port, (void)messages, (void)user, (void)password;
  return false;
#endif
}

std::vector<std::string> dump_group_file(const TempDir& dir) {
  std::vector<std::string> lines;
  if (!dir.exists("fieldnet.dat")) return lines;
  std::string out;
  // kfdump's error output is folded into the same text, so a failure shows its message.
  const int status = run_command(
      bin_path("kfdump") + " --table fdnet '" + dir.file("fieldnet.dat") + "' 2>&1", &out);
  // A failed check is recorded but the lines are still parsed; the ASSERT forms cannot be used in
  // a function that returns a value.
  EXPECT_EQ(status, 0) << "kfdump: " << out;
  std::istringstream in(out);
  std::string line;
  while (std::getline(in, line)) {
    std::vector<std::string> f;
    std::istringstream parts(line);
    std::string part;
    while (std::getline(parts, part, '\t')) f.push_back(part);
    if (f.size() != 12) {  // the record number, nine fields, the station, the mode class
      ADD_FAILURE() << "fieldnet.dat line: " << line;
      continue;
    }
    // The record number is f[0], so the nine fields are f[1] to f[9] and the station is f[10].
    lines.push_back(short_line(f[1], 12) + " " + short_line(f[7], 6) + " " + short_line(f[10], 8));
  }
  return lines;
}

std::vector<std::string> own_lines(const TempDir& dir) {
  std::vector<std::string> lines;
  // The widths 12 and 6 match those in dump_group_file, so a group line is the own line of the
  // same contact with the station added.
  for (const FdRow& r : dump_fd_log(dir))
    lines.push_back(short_line(r.call(), 12) + " " + short_line(r.band(), 6));
  return lines;
}

// Helpers of the scoreboard tests.
#include "web_support.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "net_support.h"
#include "ports.h"

namespace {

// execl does no PATH search, so the broker is started from this fixed path whatever PATH holds.
constexpr const char* kBrokerProgram = "/usr/sbin/mosquitto";

// The program's path found on PATH, or empty.
std::string on_path(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::istringstream dirs(path ? path : "");
  // An unset PATH gives no directories and so an empty result; empty entries are skipped below
  // rather than read as the current directory.
  for (std::string d; std::getline(dirs, d, ':');) {
    const std::string p = d + "/" + name;
    if (!d.empty() && ::access(p.c_str(), X_OK) == 0) return p;
  }
  return "";
}

bool exists(const std::string& p) {
  return ::access(p.c_str(), F_OK) == 0;
}

std::string web_source(const std::string& name) {
  return std::string(PELLOW_SOURCE_DIR) + "/" + name;
}

// Asks with SIGTERM, polls for about 5 s (250 times 20 ms), then kills. The pid ends as -1, so a
// second call does nothing and the owner counts as not running.
void stop_child(pid_t* pid) {
  // kill() with 0 or -1 would signal a whole process group or every process it may reach.
  if (*pid <= 0) return;
  ::kill(*pid, SIGTERM);
  for (int i = 0; i < 250; ++i) {
    // With WNOHANG the result is 0 while the child runs and its pid once it has ended, which also
    // reaps it.
    if (waitpid(*pid, nullptr, WNOHANG) == *pid) {
      *pid = -1;
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ::kill(*pid, SIGKILL);
  waitpid(*pid, nullptr, 0);
  *pid = -1;
}

std::vector<std::string> split_tabs(const std::string& line) {
  std::vector<std::string> f;
  std::istringstream in(line);
  for (std::string part; std::getline(in, part, '\t');) f.push_back(part);
  // getline yields nothing after a final tab, so the last empty cell is added here: "a<tab>" gives
  // "a" and "".
  if (!line.empty() && line.back() == '\t') f.push_back("");
  return f;
}

}  // namespace

long long wall_ms() {
  struct timespec ts;
  clock_gettime(CLOCK_REALTIME, &ts);
  return static_cast<long long>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

std::string page_dir() {
  return PELLOW_WEB_DIR;
}

std::string npm_dir() {
  return PELLOW_NPM_DIR;
}

// The first thing missing decides the answer. Without `browser` only node is needed, which is
// enough for run_score_script.
std::string page_tests_unavailable(bool browser) {
  if (on_path("node").empty()) return "node is not installed: the scoreboard tests are skipped";
  if (!browser) return "";
  if (!exists(page_dir() + "/mqtt.min.js"))
    return "the npm package mqtt is not installed (./pellow web installs it): the page tests "
           "are skipped";
  if (!exists(npm_dir() + "/node_modules/playwright-core/package.json"))
    return "the npm package playwright-core is not installed (./pellow test installs it): the "
           "browser tests are skipped";
  if (on_path("chromium").empty())
    return "chromium is not installed (Debian package chromium): the browser tests are skipped";
  const std::string broker = broker_tests_unavailable();
  if (!broker.empty()) return broker;
  if (on_path("mosquitto_passwd").empty() && !exists("/usr/bin/mosquitto_passwd"))
    return "mosquitto_passwd is not installed (Debian package mosquitto)";
  return "";
}

std::string run_score_script(const std::string& script, const std::vector<std::string>& args) {
  // Single quotes keep each path and argument one shell word, so none of them may contain a single
  // quote itself.
  std::string cmd =
      "node '" + web_source("tests/web/" + script) + "' '" + web_source("web/score.js") + "'";
  for (const std::string& a : args) cmd += " '" + a + "'";
  std::string out;
  // Standard error is merged into the output, so both the failure message and the returned text
  // include node's errors. EXPECT_EQ lets the test go on, and the output is returned even after a
  // failure.
  const int status = run_command(cmd + " 2>&1", &out);
  EXPECT_EQ(status, 0) << cmd << "\n" << out;
  return out;
}

PageBroker::PageBroker() {
  // Every early return leaves pid_ at -1, so available() is false and why_not() holds the reason.
  why_not_ = page_tests_unavailable(true);
  if (!why_not_.empty()) return;
  port_ = free_loopback_port();
  web_port_ = free_loopback_port();
  while (web_port_ == port_) web_port_ = free_loopback_port();
  std::string out;
  if (run_command("mosquitto_passwd -c -b '" + dir_.file("passwd") + "' scoreboard " +
                      kPagePassword + " 2>&1",
                  &out) != 0) {
    why_not_ = "mosquitto_passwd failed: " + out;
    return;
  }
  // The stations of the test connect without a login; the page's user reads only.
  dir_.write("acl",
             "topic readwrite pellow/fd/#\n"
             "\n"
             "user scoreboard\n"
             "topic read pellow/fd/#\n");
  std::ofstream conf(dir_.file("broker.conf"));
  if (geteuid() == 0) conf << "user root\n";  // root's broker would change to "mosquitto"
  // Order matters in this file: protocol and http_dir belong to the listener line before them, so
  // only the second port speaks WebSockets and serves the page.
  conf << "listener " << port_ << " 127.0.0.1\n"
       << "listener " << web_port_ << " 127.0.0.1\nprotocol websockets\nhttp_dir " << page_dir()
       << "\n"
       << "allow_anonymous true\npassword_file " << dir_.file("passwd") << "\nacl_file "
       << dir_.file("acl") << "\npersistence false\nlog_dest none\n"
       << "max_queued_messages 100000\n";
  // Closing flushes the file; the broker started below must find it complete.
  conf.close();
  const pid_t pid = fork();
  if (pid == 0) {
    const int null = ::open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, 1);
    dup2(null, 2);
    const std::string c = dir_.file("broker.conf");
    execl(kBrokerProgram, "mosquitto", "-c", c.c_str(), static_cast<char*>(nullptr));
    // Reached only when execl fails. _exit skips the exit handlers and stdio buffers copied from
    // the test process.
    _exit(127);
  }
  pid_ = pid;
  // Waits until both listeners answer, with 50 ms between tries, and stops early if the broker has
  // ended. That case has already reaped it, so pid_ becomes -1 and stop_child has nothing to do.
  for (int i = 0; i < 100; ++i) {
    if (port_answers(port_) && port_answers(web_port_)) return;
    if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
      pid_ = -1;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  stop_child(&pid_);
  why_not_ = "the test broker with the WebSockets listener did not start";
}

PageBroker::~PageBroker() {
  stop_child(&pid_);
}

std::string PageBroker::page_url(const std::string& query) const {
  return "http://127.0.0.1:" + std::to_string(web_port_) + "/index.html?" + query;
}

long PageView::number(const std::string& id) const {
  const auto it = figures.find(id);
  if (it == figures.end() || it->second.empty()) return -1;
  long n = 0;
  // "1,234" goes 1, 12, 123, 1234; any other character, a minus sign or a point included, gives
  // -1.
  for (char c : it->second) {
    if (c == ',') continue;
    if (c < '0' || c > '9') return -1;
    n = n * 10 + (c - '0');
  }
  return n;
}

std::vector<std::string> PageView::station(const std::string& name) const {
  for (const auto& r : stations)
    if (!r.empty() && r[0] == name) return r;
  return {};
}

std::vector<std::string> PageView::band(const std::string& name) const {
  for (const auto& r : bands)
    if (!r.empty() && r[0] == name) return r;
  return {};
}

PageDriver::PageDriver() {
  why_not_ = page_tests_unavailable(true);
  if (!why_not_.empty()) return;
  int in[2], out[2];
  if (pipe(in) != 0 || pipe(out) != 0) {
    why_not_ = "no pipe";
    return;
  }
  const std::string driver = web_source("tests/web/page_driver.js");
  const std::string chromium = on_path("chromium");
  const std::string npm = npm_dir(), profile = profile_.path();
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(in[0], 0);
    dup2(out[1], 1);
    ::close(in[1]);
    ::close(out[0]);
    // execlp's list ends at the first null pointer, so without root the driver gets three
    // arguments, and with root a fourth.
    const char* sandbox = geteuid() == 0 ? "--no-sandbox" : nullptr;  // root has none
    execlp("node", "node", driver.c_str(), npm.c_str(), chromium.c_str(), profile.c_str(), sandbox,
           static_cast<char*>(nullptr));
    _exit(127);
  }
  ::close(in[0]);
  ::close(out[1]);
  to_ = in[1];
  from_ = out[0];
  pid_ = pid;
  std::string line;
  // The driver's first line must be "ready", within 60 s. On a timeout or end of output `line`
  // stays empty; otherwise the message shows what came instead.
  if (!read_line(&line, 60000) || line != "ready") {
    why_not_ = "the browser did not start: " + line;
    ::close(to_);
    stop_child(&pid_);
  }
}

PageDriver::~PageDriver() {
  if (pid_ > 0) {
    send("quit");
    for (int i = 0; i < 250 && waitpid(pid_, nullptr, WNOHANG) != pid_; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // The result is 0 only while the driver still runs. If the loop above reaped it, waitpid gives
    // -1 and no signal goes to a pid that is no longer ours.
    if (waitpid(pid_, nullptr, WNOHANG) == 0) stop_child(&pid_);
  }
  if (to_ >= 0) ::close(to_);
  if (from_ >= 0) ::close(from_);
}

bool PageDriver::send(const std::string& line) {
  const std::string l = line + "\n";
  // A partial write counts as failure, since the driver would not have the whole line.
  return ::write(to_, l.data(), l.size()) == static_cast<ssize_t>(l.size());
}

bool PageDriver::read_line(std::string* line, int timeout_ms) {
  // The deadline is fixed once, so output arriving in pieces does not extend the wait.
  const long long give_up = wall_ms() + timeout_ms;
  for (;;) {
    const std::size_t nl = buffered_.find('\n');
    if (nl != std::string::npos) {
      *line = buffered_.substr(0, nl);
      // One read may bring several lines; the rest stays in buffered_ for the next call.
      buffered_.erase(0, nl + 1);
      return true;
    }
    const long long left = give_up - wall_ms();
    if (left <= 0) return false;
    struct pollfd p = {from_, POLLIN, 0};
    // A timeout or an interrupted poll goes round again, where the deadline check decides.
    if (poll(&p, 1, static_cast<int>(left)) <= 0) continue;
    char buf[4096];
    const ssize_t n = ::read(from_, buf, sizeof buf);
    if (n <= 0) return false;
    buffered_.append(buf, static_cast<std::size_t>(n));
  }
}

bool PageDriver::open(const std::string& url) {
  std::string line;
  // No answer within 20 s returns false without failing the test; an answer other than "ok" does
  // both.
  if (!send("open " + url) || !read_line(&line, 20000)) return false;
  EXPECT_EQ(line, "ok");
  return line == "ok";
}

PageView PageDriver::snapshot() {
  PageView v;
  if (!send("snapshot")) return v;
  std::string line;
  // The 10 s limit is per line. If the output stops before "end", the view holds what had arrived.
  while (read_line(&line, 10000) && line != "end") {
    if (line.rfind("error ", 0) == 0) {
      ADD_FAILURE() << "page driver: " << line;
      break;
    }
    std::vector<std::string> f = split_tabs(line);
    if (f.empty()) continue;
    const std::string kind = f[0];
    // With the kind removed, a row starts at its name, which station() and band() compare:
    // "station<tab>A<tab>5" is stored as "A", "5".
    f.erase(f.begin());
    if (kind == "state" && !f.empty()) v.state = f[0];
    if (kind == "board" && !f.empty()) v.board = f[0] == "shown";
    if (kind == "login" && !f.empty()) v.login = f[0] == "shown";
    if (kind == "problem" && !f.empty()) v.problems.push_back(f[0]);
    // A figure without a value is stored as empty, which number() reports as -1.
    if (kind == "figure" && !f.empty()) v.figures[f[0]] = f.size() > 1 ? f[1] : "";
    if (kind == "band") v.bands.push_back(f);
    if (kind == "bands-total") v.bands_total = f;
    if (kind == "station") v.stations.push_back(f);
    if (kind == "hour") v.hours.push_back(f);
    if (kind == "last") v.last.push_back(f);
    if (kind == "console" && !f.empty()) v.console.push_back(f[0]);
  }
  return v;
}

bool PageDriver::memory(long* heap_kib, long* renderer_kib, long* script_ms) {
  std::string line;
  if (!send("memory") || !read_line(&line, 10000)) return false;
  std::istringstream in(line);
  std::string word;
  // Expects the word "memory" and three numbers. The word is compared last, so the outputs may be
  // written even when the result is false.
  return static_cast<bool>(in >> word >> *heap_kib >> *renderer_kib >> *script_ms) &&
         word == "memory";
}

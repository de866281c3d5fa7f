// Pellow-SS killed with SIGKILL at random moments while contacts are added in a tmux pane:
// after each kill every contact whose "QSO Added." was shown is in the log and the log passes
// the walker; the next start continues it. PELLOW_KILLS sets the number of kills (default 50;
// tools/kill_loop.sh runs 1,000) and prints the figures.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/types.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <string>
#include <thread>

#include "scenario.h"
#include "shell/options.h"
#include "ss_support.h"
#include "tmux.h"

namespace {

// The process named `name` among the descendants of `root`, or -1.
pid_t descendant_named(pid_t root, const std::string& name) {
  std::map<pid_t, std::pair<pid_t, std::string>> procs;  // pid -> parent, command name
  std::string out;
  if (run_command("ps -e -o pid=,ppid=,comm=", &out) != 0) return -1;
  std::size_t at = 0;
  while (at < out.size()) {
    std::size_t end = out.find('\n', at);
    if (end == std::string::npos) end = out.size();
    long pid = 0, ppid = 0;
    char comm[64] = {};
    if (std::sscanf(out.substr(at, end - at).c_str(), "%ld %ld %63s", &pid, &ppid, comm) == 3) {
      procs[static_cast<pid_t>(pid)] = {static_cast<pid_t>(ppid), comm};
    }
    at = end + 1;
  }
  for (const auto& [pid, info] : procs) {
    if (info.second != name) continue;
    for (pid_t p = pid; p > 1 && procs.count(p); p = procs[p].first) {
      if (p == root) return pid;
    }
  }
  return -1;
}

int kills_wanted() {
  const char* v = std::getenv("PELLOW_KILLS");
  int n = v ? std::atoi(v) : 50;
  return n > 0 ? n : 50;
}

TEST(KillLoop, EveryAcknowledgedContactSurvivesSigkill) {
  const int wanted = kills_wanted();
  TempDir contest;
  contest.write("pelss.opt", options_bytes(1, 0.0, 0.0));  // half-second messages
  const std::string command = shell_quote(bin_path("pelgo")) + " ss W1AW";
  std::mt19937 rng(20261225);
  std::set<std::string> acknowledged, typed;
  int kills = 0, in_flight_kept = 0, in_flight_lost = 0, serial = 0;
  for (int round = 0; kills < wanted; round++) {
    TmuxSession t;
    ASSERT_TRUE(t.start(command, contest.path(), logger_pane_env())) << t.error();
    const char* question = round == 0 ? "Start New Contest." : "Continue Contest.";
    ASSERT_TRUE(t.wait_for(question, 8000)) << t.describe();
    ASSERT_TRUE(t.send_keys({"y"}));
    ASSERT_TRUE(t.wait_gone(question)) << t.describe();
    const pid_t pane = static_cast<pid_t>(std::atol(t.display("#{pane_pid}").c_str()));
    const pid_t logger = descendant_named(pane, "pellow-ss");
    ASSERT_GT(logger, 0) << "no pellow-ss under pane " << pane;
    // Contacts acknowledged on the screen, then one more killed while it is added.
    const int acked_now = static_cast<int>(rng() % 2);
    for (int i = 0; i <= acked_now; i++) {
      const std::string call = "K" + std::to_string(++serial) + "X";
      typed.insert(call);
      ASSERT_TRUE(t.send_text(call));
      ASSERT_TRUE(t.send_keys({"Tab"}));
      ASSERT_TRUE(t.send_text("12"));
      ASSERT_TRUE(t.send_keys({"Tab"}));
      ASSERT_TRUE(t.send_text("A99CT"));
      if (i == acked_now) break;  // its F3 goes with the kill
      ASSERT_TRUE(t.send_keys({"F3"}));
      ASSERT_TRUE(t.wait_for("QSO Added.")) << call << "\n" << t.describe();
      acknowledged.insert(call);
      ASSERT_TRUE(t.wait_gone("QSO Added.")) << t.describe();
      ASSERT_TRUE(t.send_keys({"F9"}));
    }
    // The last one is killed before, during or after its write; the pane keeps the last screen
    // the program drew, so it tells whether "QSO Added." was shown.
    const int delay_us = static_cast<int>(rng() % 12000);
    std::thread killer([&] {
      std::this_thread::sleep_for(std::chrono::microseconds(delay_us));
      ::kill(logger, SIGKILL);
    });
    t.send_keys({"F3"});
    killer.join();
    kills++;
    int status = 0;
    t.wait_exit(5000, &status);
    const std::string last_screen = t.capture();
    const std::string last = "K" + std::to_string(serial) + "X";
    if (last_screen.find("QSO Added.") != std::string::npos) acknowledged.insert(last);
    t.kill();
    // The log as the next start sees it: sound, every acknowledged contact in it.
    std::set<std::string> stored;
    for (const LogRow& row : dump_log(contest)) {
      std::string call = row.call();
      call.erase(call.find_last_not_of(' ') + 1);
      stored.insert(call);
    }
    if (HasFailure()) return;
    for (const std::string& call : acknowledged) {
      ASSERT_TRUE(stored.count(call))
          << call << " was acknowledged and is lost (kill " << kills << ")";
    }
    for (const std::string& call : stored) ASSERT_TRUE(typed.count(call)) << call;
    if (!acknowledged.count(last)) {
      if (stored.count(last)) {
        in_flight_kept++;
        acknowledged.insert(last);  // from now on it must stay
      } else {
        in_flight_lost++;
      }
    }
    // The logger's temp.$$$ stays behind after a kill; the launcher makes it again.
  }
  std::printf(
      "kill loop: %d kills, %zu contacts acknowledged, 0 lost; %d killed while being "
      "added: %d stored, %d not stored\n",
      kills, acknowledged.size(), in_flight_kept + in_flight_lost, in_flight_kept, in_flight_lost);
}

}  // namespace

namespace {

// A storm of keys typed into the pane and the terminal closed under it at a random moment:
// the program ends through its quit steps (temp.$$$ removed, files closed) every time.
TEST(KillLoop, AHangUpDuringAKeyStormEndsTheProgram) {
  std::mt19937 rng(1225);
  const std::string command = shell_quote(bin_path("pelgo")) + " ss W1AW";
  const char* storm_keys[] = {"F3",     "F9", "Tab",  "Enter", "Escape", "F2", "F10", "Up",
                              "PageUp", "F7", "Down", "F1",    "BSpace", "y",  "n"};
  for (int round = 0; round < 5; round++) {
    SCOPED_TRACE("round " + std::to_string(round));
    TempDir contest;
    contest.write("pelss.opt", options_bytes(1, 0.0, 0.0));
    TmuxSession t;
    ASSERT_TRUE(t.start(command, contest.path(), logger_pane_env())) << t.error();
    ASSERT_TRUE(t.wait_for("Start New Contest.", 8000)) << t.describe();
    ASSERT_TRUE(t.send_keys({"y"}));
    ASSERT_TRUE(t.wait_gone("Start New Contest.")) << t.describe();
    const pid_t pane = static_cast<pid_t>(std::atol(t.display("#{pane_pid}").c_str()));
    const pid_t logger = descendant_named(pane, "pellow-ss");
    ASSERT_GT(logger, 0);
    const auto until =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(100 + rng() % 600);
    while (std::chrono::steady_clock::now() < until) {
      t.send_text("K" + std::to_string(rng() % 1000) + "A");
      t.send_keys({storm_keys[rng() % std::size(storm_keys)], storm_keys[rng() % 3]});
    }
    t.kill();  // the terminal goes away under the storm
    bool ended = false;
    for (int waited = 0; waited < 5000 && !ended; waited += 20) {
      ended = ::kill(logger, 0) != 0;
      if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_TRUE(ended) << "pellow-ss still runs after the hang-up";
    EXPECT_FALSE(contest.exists("temp.$$$")) << "the quit steps did not run";
    EXPECT_FALSE(contest.exists("sweep.jnl")) << "the log was not closed";
    dump_log(contest);  // sound
  }
}

}  // namespace

// The voice messages' player thread.
#include "radio/wav_player.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "platform/console.h"
#include "platform/programs.h"

namespace radio {

namespace {

// What the player thread shares with the main thread. Never destroyed: the thread waits on it
// until the process ends, and a condition variable must not be destroyed under a waiter.
struct Shared {
  std::mutex lock;
  std::condition_variable wake;
  std::deque<std::string> waiting;  // files to play after the one playing
  pid_t playing = -1;               // the player's process (its own group), or -1
  bool started = false;
};
Shared& shared() {
  static Shared* s = new Shared;
  return *s;
}

std::string trimmed(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return std::string(text);
}

// Starts the player on `file`: its pid, or -1. Only async-signal-safe calls in the child.
pid_t start_player(const std::string& player, const std::string& file) {
  const char* argv[] = {kWavPlayer, "-q", "--", file.c_str(), nullptr};
  const pid_t pid = ::fork();
  if (pid != 0) return pid;
  pc_child_default_signals();
  ::setpgid(0, 0);
  // Nothing of the player reaches the screen or reads the keyboard.
  const int null = ::open("/dev/null", O_RDWR);
  ::dup2(null, 0);
  ::dup2(null, 1);
  ::dup2(null, 2);
  ::close_range(3, ~0U, 0);
  ::execv(player.c_str(), const_cast<char* const*>(argv));
  ::_exit(127);
}

void run() {
  Shared& s = shared();
  std::unique_lock<std::mutex> g(s.lock);
  for (;;) {
    s.wake.wait(g, [&s] { return !s.waiting.empty(); });
    const std::string file = std::move(s.waiting.front());
    s.waiting.pop_front();
    const std::string player = pc_find_program(kWavPlayer);
    const pid_t pid = player.empty() ? -1 : start_player(player, file);
    if (pid > 0) {
      s.playing = pid;
      ::setpgid(pid, pid);  // also here: a stop right after the start finds the group
      g.unlock();
      ::waitpid(pid, nullptr, 0);
      g.lock();
      s.playing = -1;
    }
    pc_wake_from_thread();  // the main thread shows that it is done
  }
}

}  // namespace

bool wav_message(std::string_view text) {
  const std::string name = trimmed(text);
  if (name.size() < 5 || !pc_plain_file_name(name.c_str())) return false;
  std::string end = name.substr(name.size() - 4);
  for (char& c : end) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return end == ".wav";
}

bool wav_play(std::string_view text, std::string* problem) {
  const std::string name = trimmed(text);
  struct stat st {};
  if (!wav_message(name) || ::lstat(name.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
    if (problem) *problem = "no such file";
    return false;
  }
  if (pc_find_program(kWavPlayer).empty()) {
    if (problem) *problem = "no player";
    return false;
  }
  Shared& s = shared();
  std::lock_guard<std::mutex> g(s.lock);
  if (!s.started) {
    std::thread(run).detach();
    s.started = true;
  }
  s.waiting.push_back("./" + name);
  s.wake.notify_all();
  return true;
}

void wav_stop() {
  Shared& s = shared();
  std::lock_guard<std::mutex> g(s.lock);
  s.waiting.clear();
  if (s.playing > 0) ::kill(-s.playing, SIGTERM);
}

bool wav_playing() {
  Shared& s = shared();
  std::lock_guard<std::mutex> g(s.lock);
  return s.playing > 0 || !s.waiting.empty();
}

}  // namespace radio

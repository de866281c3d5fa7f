// The keyer daemon's UDP requests and the thread that waits for its answers.
#include "radio/keyer.h"

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <deque>
#include <mutex>
#include <thread>

#include "platform/console.h"
#include "radio/radio_settings.h"

namespace radio {

namespace {

constexpr char kEsc = 27;
constexpr std::size_t kMaxText = 200;

struct Sent {
  unsigned id;
  long long due_ms;  // after this the message counts as sent, answered or not
};

std::mutex lock;
int sock = -1;
int stop_pipe[2] = {-1, -1};
std::thread listener;
std::deque<Sent> waiting;
unsigned next_id = 1;
int speed = 24;
std::string problem_text;

long long now_ms() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

bool send_raw(const std::string& bytes) {
  if (sock < 0) return false;
  // A refusal reported here may belong to an earlier datagram (the daemon was not yet
  // listening): it is taken and the datagram sent once more.
  for (int attempt = 0; attempt < 2; ++attempt) {
    const ssize_t n = ::send(sock, bytes.data(), bytes.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
    if (n == static_cast<ssize_t>(bytes.size())) return true;
    if (n >= 0 || errno != ECONNREFUSED) break;
  }
  problem_text = "keyer not answering";
  return false;
}

// Waits for the daemon's answers ("h" and the id of the reply request) until stopped.
void listen(int s, int stop_fd) {
  char buffer[512];
  for (;;) {
    pollfd fds[2] = {{s, POLLIN, 0}, {stop_fd, POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0) continue;
    if (fds[1].revents) return;
    const ssize_t n = ::recv(s, buffer, sizeof buffer, MSG_DONTWAIT);
    if (n <= 0) {
      if (n < 0 && errno == ECONNREFUSED) {
        std::lock_guard<std::mutex> g(lock);
        problem_text = "no keyer at its port";
        waiting.clear();
        pc_wake_from_thread();
      }
      continue;
    }
    std::string reply(buffer, static_cast<std::size_t>(n));
    while (!reply.empty() && (reply.back() == '\n' || reply.back() == '\r')) reply.pop_back();
    if (reply.size() < 2 || reply[0] != 'h') continue;
    unsigned id = 0;
    for (char c : reply.substr(1)) id = c >= '0' && c <= '9' ? id * 10 + (c - '0') : 0;
    std::lock_guard<std::mutex> g(lock);
    problem_text.clear();
    // The daemon answers in order: this message and every one before it are sent.
    auto at =
        std::find_if(waiting.begin(), waiting.end(), [id](const Sent& x) { return x.id == id; });
    if (at != waiting.end()) waiting.erase(waiting.begin(), at + 1);
    pc_wake_from_thread();
  }
}

// Closes the descriptors (the listener has ended or was never started).
void close_fds_locked() {
  for (int* fd : {&sock, &stop_pipe[0], &stop_pipe[1]}) {
    if (*fd >= 0) ::close(*fd);
    *fd = -1;
  }
  waiting.clear();
}

}  // namespace

std::string cw_text(std::string_view text) {
  static constexpr std::string_view kept = "/?.,=+-*<(!&>~";
  std::string out;
  for (char c : text) {
    const char u = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (u == ' ' || u == '\t') {
      if (!out.empty() && out.back() != ' ') out += ' ';
    } else if ((u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') ||
               kept.find(u) != std::string_view::npos) {
      out += u;
    }
    if (out.size() == kMaxText) break;
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

long long cw_duration_ms(std::string_view text, int wpm) {
  // A character is about 10 units with its gap (PARIS: 50 units for five and a word gap).
  const long long unit = 1200 / std::max(1, wpm);
  long long units = 0;
  for (char c : text) units += c == ' ' ? 4 : 10;
  return units * unit;
}

bool keyer_open(const std::string& host, int port, int wpm, std::string* problem) {
  keyer_close();
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_DGRAM;
  addrinfo* found = nullptr;
  if (!radio_host_valid(host) ||
      ::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0 || !found) {
    if (problem) *problem = "keyer host not found";
    return false;
  }
  std::lock_guard<std::mutex> g(lock);
  sock = ::socket(found->ai_family, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  const bool made = sock >= 0 && ::connect(sock, found->ai_addr, found->ai_addrlen) == 0 &&
                    ::pipe2(stop_pipe, O_CLOEXEC) == 0;
  ::freeaddrinfo(found);
  if (!made) {
    close_fds_locked();
    if (problem) *problem = "no socket for the keyer";
    return false;
  }
  problem_text.clear();
  listener = std::thread(listen, sock, stop_pipe[0]);
  speed = std::clamp(wpm, kMinWpm, kMaxWpm);
  send_raw(std::string{kEsc} + "2" + std::to_string(speed));
  return true;
}

void keyer_close() {
  std::thread ending;
  {
    std::lock_guard<std::mutex> g(lock);
    if (stop_pipe[1] >= 0) {
      const char c = 1;
      (void)!::write(stop_pipe[1], &c, 1);
    }
    ending = std::move(listener);
  }
  // The listener takes the lock for an answer: it is joined without holding it.
  if (ending.joinable()) ending.join();
  std::lock_guard<std::mutex> g(lock);
  close_fds_locked();
}

bool keyer_send(const std::string& text) {
  if (text.empty()) return false;
  std::lock_guard<std::mutex> g(lock);
  if (sock < 0) return false;
  const unsigned id = next_id++;
  if (!send_raw(std::string{kEsc} + "h" + std::to_string(id)) || !send_raw(text)) return false;
  // Overdue: its own time after the messages before it, and three seconds more.
  long long start = now_ms();
  if (!waiting.empty()) start = std::max(start, waiting.back().due_ms - 3000);
  waiting.push_back({id, start + cw_duration_ms(text, speed) + 3000});
  return true;
}

void keyer_abort() {
  std::lock_guard<std::mutex> g(lock);
  if (sock < 0) return;
  send_raw(std::string{kEsc} + "4");
  waiting.clear();
}

void keyer_set_speed(int wpm) {
  std::lock_guard<std::mutex> g(lock);
  speed = std::clamp(wpm, kMinWpm, kMaxWpm);
  if (sock >= 0) send_raw(std::string{kEsc} + "2" + std::to_string(speed));
}

KeyerState keyer_state() {
  std::lock_guard<std::mutex> g(lock);
  const long long now = now_ms();
  while (!waiting.empty() && waiting.front().due_ms < now) waiting.pop_front();
  KeyerState s;
  s.open = sock >= 0;
  s.waiting = static_cast<int>(waiting.size());
  s.wpm = speed;
  s.problem = problem_text;
  return s;
}

}  // namespace radio

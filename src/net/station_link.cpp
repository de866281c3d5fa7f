// The link thread over the MQTT client library: connect and reconnect with back-off, the
// check that the station name is free, the subscription, the whole own log sent again on
// every connection, the queue of arrived messages handed to the main loop, and the bounded
// wait at the end for what is still on its way to the broker.
#include "net/station_link.h"

#include <dlfcn.h>
#include <mosquitto.h>
#include <mqtt_protocol.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <mutex>
#include <random>
#include <thread>

#include "net/group_log.h"
#include "platform/console.h"

namespace net {

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kKeepAliveSeconds = 10;
constexpr int kFirstPauseMs = 500;           // pause before the first reconnection
constexpr int kLongestPauseMs = 8000;        // the pause doubles up to this
constexpr int kSettleMs = 2000;              // a connection this old has had the retained state
constexpr int kClaimMs = 1000;               // a holder of the name answers within this
constexpr int kDrainMs = 3000;               // stopping waits at most this for queued messages
constexpr std::size_t kQueueLimit = 200000;  // arrived messages waiting for the main loop
constexpr int kQos = 1;

enum class Phase { connecting, claiming, holding };

struct Link {
  LinkConfig config;
  std::string run_id;  // unique per run: the client id and the name check
  std::string claim_topic, inuse_topic;
  std::thread thread;
  std::atomic<bool> stop{false};
  std::atomic<bool> drain{true};
  std::atomic<bool> running{false};
  std::atomic<bool> connected{false};  // connected and holding the station name
  std::atomic<bool> got_connack{false};
  std::atomic<bool> refused{false};  // the last CONNACK refused the connection
  std::atomic<bool> name_in_use{false};
  std::atomic<bool> write_refused{false};
  std::atomic<bool> refill{false};
  std::atomic<long> published{0};
  std::atomic<long> pending{0};  // published, not yet acknowledged by the broker
  std::atomic<Phase> phase{Phase::connecting};
  std::mutex mutex;  // guards the fields below and the pause
  std::condition_variable wake;
  std::deque<LinkMessage> queue;
  int connects = 0;
  bool settled = false;
  long overflow = 0;
  bool news_in_use = false, news_refused = false;
  LinkProblem problem = LinkProblem::none;
  std::string state = "not started";
  mosquitto* mosq = nullptr;
};

Link link;
std::mutex publish_mutex;  // guards link.mosq for publishing from the main thread
bool library_ready = false;

// The client library is loaded when the link first starts, not with the program: a station
// whose network stays off never maps it, nor the TLS libraries it brings. It is found by its
// versioned name in the system's library directories, as the program's other libraries are.
constexpr const char* kClientLibrary = "libmosquitto.so.1";
#define PELLOW_CLIENT_FUNCTIONS(X)     \
  X(mosquitto_connect_async)           \
  X(mosquitto_connect_callback_set)    \
  X(mosquitto_destroy)                 \
  X(mosquitto_disconnect)              \
  X(mosquitto_disconnect_callback_set) \
  X(mosquitto_int_option)              \
  X(mosquitto_lib_init)                \
  X(mosquitto_loop)                    \
  X(mosquitto_message_callback_set)    \
  X(mosquitto_new)                     \
  X(mosquitto_publish)                 \
  X(mosquitto_publish_v5_callback_set) \
  X(mosquitto_reason_string)           \
  X(mosquitto_reconnect_async)         \
  X(mosquitto_subscribe)               \
  X(mosquitto_threaded_set)            \
  X(mosquitto_tls_set)                 \
  X(mosquitto_unsubscribe)             \
  X(mosquitto_username_pw_set)
struct Client {
#define PELLOW_CLIENT_MEMBER(name) decltype(&::name) name = nullptr;
  PELLOW_CLIENT_FUNCTIONS(PELLOW_CLIENT_MEMBER)
#undef PELLOW_CLIENT_MEMBER
};
Client client;

// Loads the client library and its functions once; false (with the reason) when it cannot.
bool load_client(std::string* problem) {
  static void* handle = nullptr;
  if (handle) return true;
  void* h = dlopen(kClientLibrary, RTLD_NOW | RTLD_LOCAL);
  bool ok = h != nullptr;
#define PELLOW_CLIENT_LOOKUP(name)                                      \
  if (ok) {                                                             \
    client.name = reinterpret_cast<decltype(&::name)>(dlsym(h, #name)); \
    ok = client.name != nullptr;                                        \
  }
  PELLOW_CLIENT_FUNCTIONS(PELLOW_CLIENT_LOOKUP)
#undef PELLOW_CLIENT_LOOKUP
  if (!ok) {
    if (h) dlclose(h);
    client = Client{};
    if (problem) *problem = std::string(kClientLibrary) + " cannot be loaded";
    return false;
  }
  handle = h;
  return true;
}

void set_state(const std::string& s, LinkProblem problem) {
  std::lock_guard<std::mutex> lock(link.mutex);
  link.state = s;
  link.problem = problem;
}

void hand_over() {
  pc_wake_from_thread();
}

// Publishes from the link thread; counts it as on its way until the broker acknowledges it.
void send(mosquitto* m, const std::string& topic, const std::string& payload, bool retain) {
  if (client.mosquitto_publish(m, nullptr, topic.c_str(), static_cast<int>(payload.size()),
                               payload.empty() ? nullptr : payload.data(), kQos,
                               retain) == MOSQ_ERR_SUCCESS) {
    ++link.published;
    ++link.pending;
  }
}

std::string new_run_id() {
  std::random_device rd;
  std::mt19937_64 gen((static_cast<std::uint64_t>(rd()) << 32) ^ rd() ^
                      static_cast<std::uint64_t>(Clock::now().time_since_epoch().count()));
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(gen()));
  return text;
}

void name_taken() {
  link.name_in_use = true;
  {
    std::lock_guard<std::mutex> lock(link.mutex);
    link.news_in_use = true;
  }
  set_state("Station name " + link.config.station + " is in use.", LinkProblem::name_in_use);
  hand_over();
}

void on_connect(mosquitto* m, void*, int rc) {
  link.got_connack = true;
  link.refused = rc != 0;
  if (rc != 0) {
    const bool login = rc == 4 || rc == 5 || rc == MQTT_RC_BAD_USERNAME_OR_PASSWORD ||
                       rc == MQTT_RC_NOT_AUTHORIZED;
    set_state(login ? "refused: user or password"
                    : std::string("refused: ") + client.mosquitto_reason_string(rc),
              LinkProblem::refused);
    hand_over();
    return;
  }
  // Before anything is sent or taken in: does a connected station hold this name?
  link.phase = Phase::claiming;
  client.mosquitto_subscribe(m, nullptr, link.claim_topic.c_str(), kQos);
  client.mosquitto_subscribe(m, nullptr, link.inuse_topic.c_str(), kQos);
  send(m, link.claim_topic, link.run_id, false);
  set_state("checking the station name", LinkProblem::none);
}

// The name is this station's: the group's contacts are taken in and the whole log is sent.
void hold_name(mosquitto* m) {
  link.phase = Phase::holding;
  client.mosquitto_unsubscribe(m, nullptr, link.claim_topic.c_str());
  client.mosquitto_unsubscribe(m, nullptr, link.inuse_topic.c_str());
  client.mosquitto_subscribe(m, nullptr, group_subscription(link.config.call).c_str(), kQos);
  link.connected = true;
  // The broker keeps the current state of every station: send the whole log again (not
  // when the link is being stopped without sending, as before a change of name).
  const bool sending = !link.stop || link.drain;
  for (const NetContact& c : sending ? own_snapshot() : std::vector<NetContact>{})
    send(m, contact_topic(link.config.call, link.config.station, c.date_time), contact_payload(c),
         true);
  {
    std::lock_guard<std::mutex> lock(link.mutex);
    ++link.connects;
  }
  set_state(link.write_refused ? "writes refused: user not " + link.config.station : "connected",
            link.write_refused ? LinkProblem::write_denied : LinkProblem::none);
  hand_over();
}

void on_publish(mosquitto*, void*, int, int reason, const mosquitto_property*) {
  --link.pending;
  if (reason != MQTT_RC_NOT_AUTHORIZED || link.write_refused) return;
  // A broker with one user per station lets each write only under its own name.
  link.write_refused = true;
  {
    std::lock_guard<std::mutex> lock(link.mutex);
    link.news_refused = true;
  }
  set_state("writes refused: user not " + link.config.station, LinkProblem::write_denied);
  hand_over();
}

void on_disconnect(mosquitto*, void*, int) {
  link.connected = false;
  hand_over();
}

// The level after the station in a topic of the group, when it is a name-check topic.
bool name_check_topic(const std::string& topic, std::string* station, std::string* what) {
  const std::size_t last = topic.rfind('/');
  if (last == std::string::npos) return false;
  *what = topic.substr(last + 1);
  if (*what != "claim" && *what != "inuse") return false;
  const std::size_t before = topic.rfind('/', last - 1);
  if (before == std::string::npos) return false;
  *station = topic.substr(before + 1, last - before - 1);
  return true;
}

void on_message(mosquitto* m, void*, const mosquitto_message* msg) {
  const std::string topic = msg->topic ? msg->topic : "";
  std::string station, what;
  if (!msg->retain && name_check_topic(topic, &station, &what)) {
    if (station != link.config.station || msg->payloadlen <= 0 || msg->payloadlen > 64) return;
    const std::string id(static_cast<const char*>(msg->payload),
                         static_cast<std::size_t>(msg->payloadlen));
    if (id == link.run_id && what == "inuse" && link.phase != Phase::holding) {
      name_taken();
    } else if (id != link.run_id && what == "claim") {
      // Another run claims this name: the holder answers; of two claiming at once the
      // smaller id keeps it.
      if (link.phase == Phase::claiming && id < link.run_id)
        name_taken();
      else if (link.phase != Phase::connecting)
        send(m, link.inuse_topic, id, false);
    }
    return;
  }
  if (link.phase != Phase::holding) return;
  LinkMessage lm;
  lm.topic = topic;
  lm.retained = msg->retain;
  if (lm.topic.size() > kMaxTopicBytes) lm.topic.resize(kMaxTopicBytes + 1);
  if (msg->payloadlen < 0 || static_cast<std::size_t>(msg->payloadlen) > kMaxPayloadBytes)
    lm.oversize = true;
  else
    lm.payload.assign(static_cast<const char*>(msg->payload),
                      static_cast<std::size_t>(msg->payloadlen));
  {
    std::lock_guard<std::mutex> lock(link.mutex);
    if (link.queue.size() >= kQueueLimit) {
      ++link.overflow;
      return;
    }
    link.queue.push_back(std::move(lm));
  }
  hand_over();
}

// Waits `ms` or until the link is stopped.
void pause(int ms) {
  std::unique_lock<std::mutex> lock(link.mutex);
  link.wake.wait_for(lock, std::chrono::milliseconds(ms), [] { return link.stop.load(); });
}

// Why a connection attempt or a connection ended, from the library's code.
void note_failure(int rc) {
  if (link.name_in_use) return;
  if (link.refused) return;  // on_connect said why
  // The library names a failed handshake (certificate, CA, host name) itself; anything else
  // before the broker's answer is a broker that does not answer.
  if (rc == MOSQ_ERR_TLS || rc == MOSQ_ERR_TLS_HANDSHAKE)
    set_state("TLS failed (certificate, CA, host)", LinkProblem::tls);
  else if (rc == MOSQ_ERR_EAI)
    set_state("broker host not found", LinkProblem::unreachable);
  else if (!link.got_connack)
    set_state("broker not reachable", LinkProblem::unreachable);
  else
    set_state("not connected", LinkProblem::none);
}

void run_link() {
  const std::string id = "pellow-" + link.config.station + "-" + link.run_id;
  mosquitto* m = client.mosquitto_new(id.c_str(), true, nullptr);
  if (!m) {
    set_state("cannot start the client", LinkProblem::none);
    link.running = false;
    return;
  }
  client.mosquitto_threaded_set(m, true);
  client.mosquitto_int_option(m, MOSQ_OPT_PROTOCOL_VERSION, MQTT_PROTOCOL_V5);
  client.mosquitto_int_option(m, MOSQ_OPT_TCP_NODELAY,
                              1);  // a contact is one small packet: send it now
  if (!link.config.user.empty())
    client.mosquitto_username_pw_set(
        m, link.config.user.c_str(),
        link.config.password.empty() ? nullptr : link.config.password.c_str());
  if (!link.config.ca_file.empty() &&
      client.mosquitto_tls_set(m, link.config.ca_file.c_str(), nullptr, nullptr, nullptr,
                               nullptr) != MOSQ_ERR_SUCCESS) {
    set_state("CA file cannot be used", LinkProblem::tls);
    client.mosquitto_destroy(m);
    link.running = false;
    return;
  }
  client.mosquitto_connect_callback_set(m, on_connect);
  client.mosquitto_disconnect_callback_set(m, on_disconnect);
  client.mosquitto_message_callback_set(m, on_message);
  client.mosquitto_publish_v5_callback_set(m, on_publish);
  {
    std::lock_guard<std::mutex> lock(publish_mutex);
    link.mosq = m;
  }

  bool socket_up = false, ever_connected = false;
  int pause_ms = kFirstPauseMs;
  Clock::time_point claimed_at{}, connected_at{}, stop_seen{};
  bool settle_pending = false, stopping = false;
  set_state("connecting", LinkProblem::none);
  // Once stopped, what is under way may still go out: the log of a connection being made,
  // the messages not yet acknowledged; never longer than kDrainMs.
  auto finished = [&] {
    if (!link.stop) return false;
    if (!stopping) {
      stopping = true;
      stop_seen = Clock::now();
    }
    if (!link.drain || !socket_up || link.name_in_use || link.write_refused) return true;
    if (Clock::now() - stop_seen > std::chrono::milliseconds(kDrainMs)) return true;
    return link.phase == Phase::holding && link.pending <= 0;
  };
  while (!finished()) {
    if (link.name_in_use) {  // off the network until the name changes (a new start)
      if (socket_up) {
        client.mosquitto_disconnect(m);
        client.mosquitto_loop(m, 50, 1);
        socket_up = false;
      }
      pause(kLongestPauseMs);
      continue;
    }
    if (!socket_up) {
      if (stopping) break;
      link.got_connack = false;
      link.refused = false;
      link.phase = Phase::connecting;
      link.pending = 0;
      const int rc = ever_connected
                         ? client.mosquitto_reconnect_async(m)
                         : client.mosquitto_connect_async(m, link.config.host.c_str(),
                                                          link.config.port, kKeepAliveSeconds);
      if (rc != MOSQ_ERR_SUCCESS) {
        note_failure(rc);
        pause(pause_ms);
        pause_ms = std::min(pause_ms * 2, kLongestPauseMs);
        continue;
      }
      ever_connected = true;
      socket_up = true;
    }
    const Phase before = link.phase;
    const int rc = client.mosquitto_loop(m, 100, 1);
    if (before == Phase::connecting && link.phase == Phase::claiming) claimed_at = Clock::now();
    if (link.phase == Phase::claiming && !link.name_in_use &&
        Clock::now() - claimed_at > std::chrono::milliseconds(kClaimMs)) {
      hold_name(m);
      connected_at = Clock::now();
      settle_pending = true;
      pause_ms = kFirstPauseMs;
    }
    if (link.refill.exchange(false) && link.phase == Phase::holding)
      client.mosquitto_subscribe(m, nullptr, group_subscription(link.config.call).c_str(), kQos);
    if (settle_pending && link.connected &&
        Clock::now() - connected_at > std::chrono::milliseconds(kSettleMs)) {
      settle_pending = false;
      {
        std::lock_guard<std::mutex> lock(link.mutex);
        link.settled = true;
      }
      hand_over();
    }
    if (rc != MOSQ_ERR_SUCCESS) {
      socket_up = false;
      settle_pending = false;
      link.phase = Phase::connecting;
      if (link.connected) {
        link.connected = false;
        hand_over();
      }
      note_failure(rc);
      hand_over();
      if (!stopping) {
        pause(pause_ms);
        pause_ms = std::min(pause_ms * 2, kLongestPauseMs);
      }
    }
  }
  if (socket_up) {
    client.mosquitto_disconnect(m);
    client.mosquitto_loop(m, 50, 1);
  }
  {
    std::lock_guard<std::mutex> lock(publish_mutex);
    link.mosq = nullptr;
  }
  client.mosquitto_destroy(m);
  link.connected = false;
  link.running = false;
}

}  // namespace

bool link_available() {
  return true;
}

bool link_start(const LinkConfig& config, std::string* problem) {
  link_stop();
  if (config.host.empty()) {
    if (problem) *problem = "no broker host";
    return false;
  }
  if (!load_client(problem)) {
    set_state(problem ? *problem : std::string(kClientLibrary) + " cannot be loaded",
              LinkProblem::none);
    return false;
  }
  if (!library_ready) {
    client.mosquitto_lib_init();
    library_ready = true;
  }
  link.config = config;
  if (link.run_id.empty()) link.run_id = new_run_id();
  const std::string own = "pellow/fd/" + config.call + "/" + config.station + "/";
  link.claim_topic = own + "claim";
  link.inuse_topic = own + "inuse";
  link.stop = false;
  link.drain = true;
  link.running = true;
  link.connected = false;
  link.name_in_use = false;
  link.write_refused = false;
  link.refill = false;
  link.phase = Phase::connecting;
  {
    std::lock_guard<std::mutex> lock(link.mutex);
    link.queue.clear();
    link.connects = 0;
    link.settled = false;
    link.overflow = 0;
    link.news_in_use = link.news_refused = false;
    link.problem = LinkProblem::none;
  }
  link.thread = std::thread(run_link);
  return true;
}

void link_stop(bool drain) {
  if (!link.thread.joinable()) return;
  {
    std::lock_guard<std::mutex> lock(link.mutex);
    link.drain = drain;
    link.stop = true;
  }
  link.wake.notify_all();
  link.thread.join();
  link.config.password.assign(link.config.password.size(), '\0');
  link.config = LinkConfig{};
  set_state("off", LinkProblem::none);
}

bool link_running() {
  return link.running;
}

bool link_connected() {
  return link.connected;
}

std::string link_state_text() {
  std::lock_guard<std::mutex> lock(link.mutex);
  // A thread that gave up stays joinable until link_stop, so its last message, such as "CA file
  // cannot be used", remains visible.
  return link.running || link.thread.joinable() ? link.state : "off";
}

LinkProblem link_problem() {
  std::lock_guard<std::mutex> lock(link.mutex);
  return link.problem;
}

bool link_refill() {
  if (!link.connected) return false;
  link.refill = true;
  return true;
}

std::string link_run_id() {
  if (link.run_id.empty()) link.run_id = new_run_id();
  return link.run_id;
}

void link_publish(const std::string& topic, const std::string& payload) {
  std::lock_guard<std::mutex> lock(publish_mutex);
  if (!link.mosq || !link.connected) return;
  send(link.mosq, topic, payload, true);
}

LinkNews link_take() {
  LinkNews news;
  std::lock_guard<std::mutex> lock(link.mutex);
  news.messages.assign(std::make_move_iterator(link.queue.begin()),
                       std::make_move_iterator(link.queue.end()));
  link.queue.clear();
  news.connects = link.connects;
  link.connects = 0;
  news.settled = link.settled;
  link.settled = false;
  news.queue_overflow = link.overflow;
  link.overflow = 0;
  news.name_in_use = link.news_in_use;
  news.write_refused = link.news_refused;
  link.news_in_use = link.news_refused = false;
  return news;
}

long link_published() {
  return link.published;
}

}  // namespace net

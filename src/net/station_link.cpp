// The link thread over the MQTT client library: connect and reconnect with back-off, the
// subscription, the whole own log sent again on every connection, and the queue of arrived
// messages handed to the main loop.
#include "net/station_link.h"

#include <dlfcn.h>
#include <mosquitto.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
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
constexpr std::size_t kQueueLimit = 200000;  // arrived messages waiting for the main loop
constexpr int kQos = 1;

struct Link {
  LinkConfig config;
  std::thread thread;
  std::atomic<bool> stop{false};
  std::atomic<bool> running{false};
  std::atomic<bool> connected{false};
  std::atomic<long> published{0};
  std::mutex mutex;  // guards the fields below and the pause
  std::condition_variable wake;
  std::deque<LinkMessage> queue;
  int connects = 0;
  bool settled = false;
  long overflow = 0;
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
  X(mosquitto_connack_string)          \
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
  X(mosquitto_reconnect_async)         \
  X(mosquitto_strerror)                \
  X(mosquitto_subscribe)               \
  X(mosquitto_threaded_set)            \
  X(mosquitto_tls_set)                 \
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

void set_state(const std::string& s) {
  std::lock_guard<std::mutex> lock(link.mutex);
  link.state = s;
}

void hand_over() {
  pc_wake_from_thread();
}

void on_connect(mosquitto* m, void*, int rc) {
  if (rc != 0) {
    set_state(std::string("refused: ") + client.mosquitto_connack_string(rc));
    return;
  }
  client.mosquitto_subscribe(m, nullptr, group_subscription(link.config.call).c_str(), kQos);
  link.connected = true;
  // The broker keeps the current state of every station: send the whole log again.
  for (const NetContact& c : own_snapshot()) {
    const std::string payload = contact_payload(c);
    if (client.mosquitto_publish(
            m, nullptr, contact_topic(link.config.call, link.config.station, c.date_time).c_str(),
            static_cast<int>(payload.size()), payload.data(), kQos, true) == MOSQ_ERR_SUCCESS)
      ++link.published;
  }
  {
    std::lock_guard<std::mutex> lock(link.mutex);
    ++link.connects;
    link.state = "connected";
  }
  hand_over();
}

void on_disconnect(mosquitto*, void*, int) {
  link.connected = false;
  set_state("not connected");
  hand_over();
}

void on_message(mosquitto*, void*, const mosquitto_message* msg) {
  LinkMessage m;
  m.topic = msg->topic ? msg->topic : "";
  m.retained = msg->retain;
  if (m.topic.size() > kMaxTopicBytes) m.topic.resize(kMaxTopicBytes + 1);
  if (msg->payloadlen < 0 || static_cast<std::size_t>(msg->payloadlen) > kMaxPayloadBytes)
    m.oversize = true;
  else
    m.payload.assign(static_cast<const char*>(msg->payload),
                     static_cast<std::size_t>(msg->payloadlen));
  {
    std::lock_guard<std::mutex> lock(link.mutex);
    if (link.queue.size() >= kQueueLimit) {
      ++link.overflow;
      return;
    }
    link.queue.push_back(std::move(m));
  }
  hand_over();
}

// Waits `ms` or until the link is stopped.
void pause(int ms) {
  std::unique_lock<std::mutex> lock(link.mutex);
  link.wake.wait_for(lock, std::chrono::milliseconds(ms), [] { return link.stop.load(); });
}

void run_link() {
  const std::string id = "pellow-" + link.config.call + "-" + link.config.station;
  mosquitto* m = client.mosquitto_new(id.c_str(), true, nullptr);
  if (!m) {
    set_state("cannot start the client");
    link.running = false;
    return;
  }
  client.mosquitto_threaded_set(m, true);
  client.mosquitto_int_option(m, MOSQ_OPT_PROTOCOL_VERSION, MQTT_PROTOCOL_V311);
  client.mosquitto_int_option(m, MOSQ_OPT_TCP_NODELAY,
                              1);  // a contact is one small packet: send it now
  if (!link.config.user.empty())
    client.mosquitto_username_pw_set(
        m, link.config.user.c_str(),
        link.config.password.empty() ? nullptr : link.config.password.c_str());
  if (!link.config.ca_file.empty() &&
      client.mosquitto_tls_set(m, link.config.ca_file.c_str(), nullptr, nullptr, nullptr,
                               nullptr) != MOSQ_ERR_SUCCESS) {
    set_state("CA file cannot be used");
    client.mosquitto_destroy(m);
    link.running = false;
    return;
  }
  client.mosquitto_connect_callback_set(m, on_connect);
  client.mosquitto_disconnect_callback_set(m, on_disconnect);
  client.mosquitto_message_callback_set(m, on_message);
  {
    std::lock_guard<std::mutex> lock(publish_mutex);
    link.mosq = m;
  }

  bool socket_up = false, ever_connected = false;
  int pause_ms = kFirstPauseMs;
  Clock::time_point connected_at{};
  bool settle_pending = false;
  set_state("connecting");
  while (!link.stop) {
    if (!socket_up) {
      const int rc = ever_connected
                         ? client.mosquitto_reconnect_async(m)
                         : client.mosquitto_connect_async(m, link.config.host.c_str(),
                                                          link.config.port, kKeepAliveSeconds);
      if (rc != MOSQ_ERR_SUCCESS) {
        set_state(rc == MOSQ_ERR_ERRNO ? "broker not reachable" : client.mosquitto_strerror(rc));
        pause(pause_ms);
        pause_ms = std::min(pause_ms * 2, kLongestPauseMs);
        continue;
      }
      ever_connected = true;
      socket_up = true;
    }
    const bool was_connected = link.connected;
    const int rc = client.mosquitto_loop(m, 100, 1);
    if (!was_connected && link.connected) {
      connected_at = Clock::now();
      settle_pending = true;
      pause_ms = kFirstPauseMs;
    }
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
      if (link.connected) {
        link.connected = false;
        hand_over();
      }
      set_state(rc == MOSQ_ERR_CONN_REFUSED ? "refused by the broker" : "not connected");
      pause(pause_ms);
      pause_ms = std::min(pause_ms * 2, kLongestPauseMs);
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
  if (!load_client(problem)) return false;
  if (!library_ready) {
    client.mosquitto_lib_init();
    library_ready = true;
  }
  link.config = config;
  link.stop = false;
  link.running = true;
  link.connected = false;
  {
    std::lock_guard<std::mutex> lock(link.mutex);
    link.queue.clear();
    link.connects = 0;
    link.settled = false;
    link.overflow = 0;
  }
  link.thread = std::thread(run_link);
  return true;
}

void link_stop() {
  if (!link.thread.joinable()) return;
  {
    std::lock_guard<std::mutex> lock(link.mutex);
    link.stop = true;
  }
  link.wake.notify_all();
  link.thread.join();
  link.config.password.assign(link.config.password.size(), '\0');
  link.config = LinkConfig{};
  set_state("off");
}

bool link_running() {
  return link.running;
}

bool link_connected() {
  return link.connected;
}

std::string link_state_text() {
  std::lock_guard<std::mutex> lock(link.mutex);
  return link.running || link.thread.joinable() ? link.state : "off";
}

void link_publish(const std::string& topic, const std::string& payload) {
  std::lock_guard<std::mutex> lock(publish_mutex);
  if (!link.mosq || !link.connected) return;
  if (client.mosquitto_publish(link.mosq, nullptr, topic.c_str(), static_cast<int>(payload.size()),
                               payload.empty() ? nullptr : payload.data(), kQos,
                               true) == MOSQ_ERR_SUCCESS)
    ++link.published;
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
  return news;
}

long link_published() {
  return link.published;
}

}  // namespace net

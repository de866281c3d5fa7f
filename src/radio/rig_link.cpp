// The rig link thread over the rig control library.
#include "radio/rig_link.h"

#include <hamlib/rig.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdarg>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/console.h"

namespace radio {

namespace {

constexpr int kPollMs = 250;        // a reading four times a second
constexpr int kFirstPauseMs = 250;  // the first pause before the rig is opened again
constexpr int kLongestPauseMs = 4000;
constexpr int kStopWaitMs = 300;  // how long rig_stop waits for the thread

struct Request {
  enum Kind { tune, morse, morse_stop, keyer_speed } kind;
  long long hz = 0;
  std::string text;
};

// What one link thread shares with the main thread; a thread left behind by rig_stop keeps
// its own, so a new link never meets it.
struct Shared {
  std::mutex lock;
  std::condition_variable wake;
  bool stop = false;
  bool finished = false;
  RigReading reading;
  std::deque<Request> requests;
};

std::shared_ptr<Shared> current;

// The library's messages never reach the terminal the program draws on.
int quiet(enum rig_debug_level_e, rig_ptr_t, const char*, va_list) {
  return 0;
}

void set_reading(Shared& s, bool connected, long long hz, const std::string& mode,
                 const std::string& problem) {
  bool changed = false;
  {
    std::lock_guard<std::mutex> g(s.lock);
    RigReading& r = s.reading;
    changed = r.connected != connected || r.hz != hz || r.mode != mode || r.problem != problem;
    if (changed) {
      r.connected = connected;
      r.hz = hz;
      r.mode = mode;
      r.problem = problem;
      ++r.serial;
    }
  }
  if (changed) pc_wake_from_thread();
}

// Waits `ms` or until a request or the stop arrives; true when the link is to stop.
bool pause(Shared& s, int ms) {
  std::unique_lock<std::mutex> g(s.lock);
  s.wake.wait_for(g, std::chrono::milliseconds(ms), [&s] { return s.stop || !s.requests.empty(); });
  return s.stop;
}

std::string problem_text(int code) {
  switch (code) {
    case -RIG_EIO:
    case -RIG_ETIMEOUT:
      return "no answer";
    case -RIG_ECONF:
    case -RIG_EINVAL:
      return "bad setting";
    case -RIG_ENAVAIL:
    case -RIG_ENIMPL:
      return "not supported";
    default:
      return "not answering";
  }
}

RIG* open_rig(const RigConfig& c, std::string* problem) {
  RIG* rig = rig_init(static_cast<rig_model_t>(c.model));
  if (!rig) {
    *problem = "unknown rig model";
    return nullptr;
  }
  rig_set_conf(rig, rig_token_lookup(rig, "rig_pathname"), c.path.c_str());
  if (c.baud > 0)
    rig_set_conf(rig, rig_token_lookup(rig, "serial_speed"), std::to_string(c.baud).c_str());
  rig_set_conf(rig, rig_token_lookup(rig, "timeout"), "500");
  rig_set_conf(rig, rig_token_lookup(rig, "retry"), "0");
  const int r = rig_open(rig);
  if (r != RIG_OK) {
    *problem = r == -RIG_EIO ? "cannot open " + c.path : problem_text(r);
    rig_cleanup(rig);
    return nullptr;
  }
  return rig;
}

// Carries out the queued requests; false when the rig stopped answering.
bool serve_requests(Shared& s, RIG* rig) {
  for (;;) {
    Request q;
    {
      std::lock_guard<std::mutex> g(s.lock);
      if (s.requests.empty()) return true;
      q = std::move(s.requests.front());
      s.requests.pop_front();
    }
    int r = RIG_OK;
    if (q.kind == Request::tune) {
      r = rig_set_freq(rig, RIG_VFO_CURR, static_cast<freq_t>(q.hz));
    } else if (q.kind == Request::morse) {
      r = rig_send_morse(rig, RIG_VFO_CURR, q.text.c_str());
    } else if (q.kind == Request::keyer_speed) {
      value_t v;
      v.i = static_cast<int>(q.hz);
      r = rig_set_level(rig, RIG_VFO_CURR, RIG_LEVEL_KEYSPD, v);
    } else {
      r = rig_stop_morse(rig, RIG_VFO_CURR);
    }
    if (r == -RIG_EIO || r == -RIG_ETIMEOUT) return false;
  }
}

void run(std::shared_ptr<Shared> s, RigConfig config) {
  int pause_ms = kFirstPauseMs;
  while (!s->stop) {
    std::string problem;
    RIG* rig = open_rig(config, &problem);
    if (!rig) {
      set_reading(*s, false, 0, "", problem);
      {
        // Requests made while the rig is away are not kept for later.
        std::lock_guard<std::mutex> g(s->lock);
        s->requests.clear();
      }
      if (pause(*s, pause_ms)) break;
      pause_ms = std::min(pause_ms * 2, kLongestPauseMs);
      continue;
    }
    pause_ms = kFirstPauseMs;
    bool answering = true;
    while (answering && !s->stop) {
      answering = serve_requests(*s, rig);
      freq_t f = 0;
      rmode_t mode = RIG_MODE_NONE;
      pbwidth_t width = 0;
      if (answering) answering = rig_get_freq(rig, RIG_VFO_CURR, &f) == RIG_OK;
      if (answering) answering = rig_get_mode(rig, RIG_VFO_CURR, &mode, &width) == RIG_OK;
      if (!answering) break;
      const char* name = mode == RIG_MODE_NONE ? "" : rig_strrmode(mode);
      set_reading(*s, true, static_cast<long long>(f + 0.5), rig_mode_class(name ? name : ""), "");
      if (pause(*s, kPollMs)) break;
    }
    rig_close(rig);
    rig_cleanup(rig);
    if (!answering) set_reading(*s, false, 0, "", "no answer");
  }
  std::lock_guard<std::mutex> g(s->lock);
  s->finished = true;
  s->wake.notify_all();
}

void queue(Request q) {
  if (!current) return;
  {
    std::lock_guard<std::mutex> g(current->lock);
    if (!current->reading.connected || current->requests.size() >= 16) return;
    current->requests.push_back(std::move(q));
  }
  current->wake.notify_all();
}

}  // namespace

bool rig_available() {
  return true;
}

int rig_server_model() {
  return RIG_MODEL_NETRIGCTL;
}

bool rig_start(const RigConfig& config, std::string* problem) {
  rig_stop();
  if (config.model <= 0 || config.path.empty()) {
    if (problem) *problem = "no rig set up";
    return false;
  }
  rig_set_debug(RIG_DEBUG_NONE);
  rig_set_debug_callback(quiet, nullptr);
  auto s = std::make_shared<Shared>();
  s->reading.running = true;
  s->reading.problem = "opening";
  current = s;
  std::thread(run, s, config).detach();
  return true;
}

void rig_stop() {
  if (!current) return;
  std::shared_ptr<Shared> s = std::move(current);
  std::unique_lock<std::mutex> g(s->lock);
  s->stop = true;
  s->wake.notify_all();
  s->wake.wait_for(g, std::chrono::milliseconds(kStopWaitMs), [&s] { return s->finished; });
}

RigReading rig_reading() {
  if (!current) return RigReading{};
  std::lock_guard<std::mutex> g(current->lock);
  return current->reading;
}

void rig_tune(long long hz) {
  if (hz > 0) queue({Request::tune, hz, {}});
}

void rig_send_morse(const std::string& text) {
  if (!text.empty()) queue({Request::morse, 0, text});
}

void rig_stop_morse() {
  queue({Request::morse_stop, 0, {}});
}

void rig_keyer_speed(int wpm) {
  if (wpm > 0) queue({Request::keyer_speed, wpm, {}});
}

namespace {

int collect_model(const struct rig_caps* caps, rig_ptr_t data) {
  auto* list = static_cast<std::vector<RigModel>*>(data);
  list->push_back({static_cast<int>(caps->rig_model), caps->mfg_name ? caps->mfg_name : "",
                   caps->model_name ? caps->model_name : ""});
  return 1;
}

}  // namespace

std::vector<RigModel> rig_models() {
  rig_set_debug(RIG_DEBUG_NONE);
  rig_set_debug_callback(quiet, nullptr);
  rig_load_all_backends();
  std::vector<RigModel> list;
  rig_list_foreach(collect_model, &list);
  std::sort(list.begin(), list.end(), [](const RigModel& a, const RigModel& b) {
    return a.maker != b.maker ? a.maker < b.maker
           : a.name != b.name ? a.name < b.name
                              : a.number < b.number;
  });
  return list;
}

}  // namespace radio

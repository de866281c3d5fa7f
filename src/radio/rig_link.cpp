// The rig link thread over the rig control library.
#include "radio/rig_link.h"

#include <dlfcn.h>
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

// The library is loaded when a link first starts or its models are first listed, not with the
// program: a station whose radio stays off never maps it, nor the libraries it brings. It is
// found by its versioned name in the system's library directories, as the program's other
// libraries are; its headers give the types and constants only.
const char* library_name = "libhamlib.so.4";
#define PELLOW_RIG_FUNCTIONS(X) \
  X(rig_cleanup)                \
  X(rig_close)                  \
  X(rig_get_freq)               \
  X(rig_get_mode)               \
  X(rig_init)                   \
  X(rig_list_foreach)           \
  X(rig_load_all_backends)      \
  X(rig_open)                   \
  X(rig_send_morse)             \
  X(rig_set_conf)               \
  X(rig_set_debug)              \
  X(rig_set_debug_callback)     \
  X(rig_set_freq)               \
  X(rig_set_level)              \
  X(rig_stop_morse)             \
  X(rig_strrmode)               \
  X(rig_token_lookup)
struct Library {
#define PELLOW_RIG_MEMBER(name) decltype(&::name) name = nullptr;
  PELLOW_RIG_FUNCTIONS(PELLOW_RIG_MEMBER)
#undef PELLOW_RIG_MEMBER
};
// Filled once and never changed after: the link threads call through it.
Library lib;
bool library_loaded = false;

// The library's messages never reach the terminal the program draws on.
int quiet(enum rig_debug_level_e, rig_ptr_t, const char*, va_list) {
  return 0;
}

// Loads the library and its functions once (main thread); "" or why it cannot be used.
std::string load_library() {
  if (library_loaded) return "";
  void* h = dlopen(library_name, RTLD_NOW | RTLD_LOCAL);
  if (!h) return "rig library not found";
  Library found;
  bool ok = true;
#define PELLOW_RIG_LOOKUP(name)                                        \
  if (ok) {                                                            \
    found.name = reinterpret_cast<decltype(&::name)>(dlsym(h, #name)); \
    ok = found.name != nullptr;                                        \
  }
  PELLOW_RIG_FUNCTIONS(PELLOW_RIG_LOOKUP)
#undef PELLOW_RIG_LOOKUP
  if (!ok) {
    dlclose(h);
    return "rig library too old";
  }
  lib = found;
  library_loaded = true;
  lib.rig_set_debug(RIG_DEBUG_NONE);
  lib.rig_set_debug_callback(quiet, nullptr);
  return "";
}

// Why the last start found no usable library ("" when it did); shown as the rig's state.
std::string library_problem;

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
  RIG* rig = lib.rig_init(static_cast<rig_model_t>(c.model));
  if (!rig) {
    *problem = "unknown rig model";
    return nullptr;
  }
  lib.rig_set_conf(rig, lib.rig_token_lookup(rig, "rig_pathname"), c.path.c_str());
  if (c.baud > 0)
    lib.rig_set_conf(rig, lib.rig_token_lookup(rig, "serial_speed"),
                     std::to_string(c.baud).c_str());
  lib.rig_set_conf(rig, lib.rig_token_lookup(rig, "timeout"), "500");
  lib.rig_set_conf(rig, lib.rig_token_lookup(rig, "retry"), "0");
  const int r = lib.rig_open(rig);
  if (r != RIG_OK) {
    *problem = r == -RIG_EIO ? "cannot open " + c.path : problem_text(r);
    lib.rig_cleanup(rig);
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
      r = lib.rig_set_freq(rig, RIG_VFO_CURR, static_cast<freq_t>(q.hz));
    } else if (q.kind == Request::morse) {
      r = lib.rig_send_morse(rig, RIG_VFO_CURR, q.text.c_str());
    } else if (q.kind == Request::keyer_speed) {
      value_t v;
      v.i = static_cast<int>(q.hz);
      r = lib.rig_set_level(rig, RIG_VFO_CURR, RIG_LEVEL_KEYSPD, v);
    } else {
      r = lib.rig_stop_morse(rig, RIG_VFO_CURR);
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
      if (answering) answering = lib.rig_get_freq(rig, RIG_VFO_CURR, &f) == RIG_OK;
      if (answering) answering = lib.rig_get_mode(rig, RIG_VFO_CURR, &mode, &width) == RIG_OK;
      if (!answering) break;
      const char* name = mode == RIG_MODE_NONE ? "" : lib.rig_strrmode(mode);
      set_reading(*s, true, static_cast<long long>(f + 0.5), rig_mode_class(name ? name : ""), "");
      if (pause(*s, kPollMs)) break;
    }
    lib.rig_close(rig);
    lib.rig_cleanup(rig);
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

void rig_library_name(const char* soname) {
  if (!library_loaded) library_name = soname;
}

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
  library_problem = load_library();
  if (!library_problem.empty()) {
    if (problem) *problem = library_problem;
    return false;
  }
  auto s = std::make_shared<Shared>();
  s->reading.running = true;
  s->reading.problem = "opening";
  current = s;
  std::thread(run, s, config).detach();
  return true;
}

void rig_stop() {
  library_problem.clear();
  if (!current) return;
  std::shared_ptr<Shared> s = std::move(current);
  std::unique_lock<std::mutex> g(s->lock);
  s->stop = true;
  s->wake.notify_all();
  s->wake.wait_for(g, std::chrono::milliseconds(kStopWaitMs), [&s] { return s->finished; });
}

RigReading rig_reading() {
  if (!current) {
    RigReading none;
    none.problem = library_problem;
    return none;
  }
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

std::vector<RigModel> rig_models(std::string* problem) {
  const std::string missing = load_library();
  if (problem) *problem = missing;
  if (!missing.empty()) return {};
  lib.rig_load_all_backends();
  std::vector<RigModel> list;
  lib.rig_list_foreach(collect_model, &list);
  std::sort(list.begin(), list.end(), [](const RigModel& a, const RigModel& b) {
    return a.maker != b.maker ? a.maker < b.maker
           : a.name != b.name ? a.name < b.name
                              : a.number < b.number;
  });
  return list;
}

}  // namespace radio

// The radio settings file and the launcher's --rig.
#include "radio/radio_settings.h"

#include <cctype>
#include <cstdlib>
#include <fstream>

#include "platform/hostport.h"
#include "platform/pcfile.h"

namespace radio {

namespace {

constexpr std::size_t kLineLimit = 256;  // longer lines are damage

// At most seven digits are taken, so v stays within 9999999 and cannot overflow before the range
// is checked. A sign or a blank fails, leading zeros pass ("0024" gives 24), and `out` is written
// only on success.
bool parse_number(const std::string& text, int low, int high, int* out) {
  if (text.empty() || text.size() > 7) return false;
  int v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  if (v < low || v > high) return false;
  *out = v;
  return true;
}

// Adds to what `problem` already holds, so several faults read as one list, as in "a bad baud, a
// bad wpm".
void note(std::string* problem, const std::string& what) {
  if (!problem) return;
  if (!problem->empty()) *problem += ", ";
  *problem += what;
}

}  // namespace

bool radio_host_valid(const std::string& host) {
  return pc_host_valid(host, kHostChars);
}

bool radio_host_port(const std::string& text, std::string* host, int* port) {
  return pc_parse_host_port(text, kHostChars, host, port);
}

// The length test also refuses a bare "/dev/", and having the prefix checked first is what lets
// the loop start at the sixth character.
bool radio_device_valid(const std::string& device) {
  if (device.size() <= 5 || device.size() > static_cast<std::size_t>(kDeviceChars) ||
      device.compare(0, 5, "/dev/") != 0 || device.find("..") != std::string::npos)
    return false;
  for (char c : device.substr(5))
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_' && c != '/' &&
        c != '.')
      return false;
  return true;
}

bool radio_baud_valid(int baud) {
  static const int speeds[] = {0, 1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200};
  for (int s : speeds)
    if (s == baud) return true;
  return false;
}

// The defaults go in before the file is opened, so `s` is usable even when this returns false.
// Damage inside the file still returns true and shows only in `problem`.
bool radio_settings_read(const char* file, RadioSettings* s, std::string* problem) {
  *s = RadioSettings{};
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  std::string line;
  int lines = 0;
  while (std::getline(in, line)) {
    // Blank and comment lines count too; at the 65th line reading stops, and what was read before
    // it stays.
    if (++lines > 64) {
      note(problem, "too many lines");
      break;
    }
    // Binary mode leaves the '\r' of a CRLF line in place, and it would otherwise end up in the
    // value.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    const std::size_t eq = line.find('=');
    if (line.size() > kLineLimit || eq == std::string::npos) {
      note(problem, "a damaged line");
      continue;
    }
    // The first '=' splits the line and later ones belong to the value. Blanks are not trimmed:
    // "wpm = 30" has the key "wpm " and matches no branch.
    const std::string key = line.substr(0, eq), value = line.substr(eq + 1);
    int n = 0;
    // Stays true for an unknown key, so that line is passed over without a note.
    bool ok = true;
    if (key == "rig") {
      if (value == "off") {
        s->rig = RigKind::off;
      } else if (value == "model") {
        s->rig = RigKind::model;
      } else if (value == "server") {
        s->rig = RigKind::server;
      } else {
        ok = false;
      }
    } else if (key == "model") {
      ok = parse_number(value, 1, 9999999, &n);
      if (ok) s->model = n;
    } else if (key == "device") {
      // An empty value is good here because radio_settings_text writes "device=" when none is set.
      ok = value.empty() || radio_device_valid(value);
      if (ok) s->device = value;
    } else if (key == "baud") {
      // The range alone is not enough: 14400 lies within it but is not in the table of speeds.
      ok = parse_number(value, 0, 115200, &n) && radio_baud_valid(n);
      if (ok) s->baud = n;
    } else if (key == "rig_host") {
      ok = radio_host_valid(value);
      if (ok) s->rig_host = value;
    } else if (key == "rig_port") {
      ok = pc_parse_port(value, &s->rig_port);
    } else if (key == "keyer") {
      if (value == "off") {
        s->keyer = KeyerKind::off;
      } else if (value == "daemon") {
        s->keyer = KeyerKind::daemon;
      } else if (value == "rig") {
        s->keyer = KeyerKind::rig;
      } else {
        ok = false;
      }
    } else if (key == "keyer_host") {
      ok = radio_host_valid(value);
      if (ok) s->keyer_host = value;
    } else if (key == "keyer_port") {
      ok = pc_parse_port(value, &s->keyer_port);
    } else if (key == "wpm") {
      ok = parse_number(value, kMinWpm, kMaxWpm, &n);
      if (ok) s->wpm = n;
    }
    if (!ok) note(problem, "a bad " + key);
  }
  // Checked after the loop because the keys may come in any order. Only the rig is turned off; the
  // model and device read stay in `s`.
  if (s->rig == RigKind::model && (s->model == 0 || s->device.empty())) {
    note(problem, "no rig model or device");
    s->rig = RigKind::off;
  }
  return true;
}

std::string radio_settings_text(const RadioSettings& s) {
  // Indexed by the enum's value, so both lists must keep the order of RigKind and KeyerKind, and
  // their words must match those radio_settings_read compares.
  static const char* const rigs[] = {"off", "model", "server"};
  static const char* const keyers[] = {"off", "daemon", "rig"};
  std::string t = "# Radio settings of this contest directory (Options, Radio)\n";
  t += std::string("rig=") + rigs[static_cast<int>(s.rig)] + "\n";
  auto line = [&t](const char* key, const std::string& value) {
    t += key;
    t += '=';
    t += value;
    t += '\n';
  };
  line("model", std::to_string(s.model));
  line("device", s.device);
  line("baud", std::to_string(s.baud));
  line("rig_host", s.rig_host);
  line("rig_port", std::to_string(s.rig_port));
  t += std::string("keyer=") + keyers[static_cast<int>(s.keyer)] + "\n";
  line("keyer_host", s.keyer_host);
  line("keyer_port", std::to_string(s.keyer_port));
  line("wpm", std::to_string(s.wpm));
  return t;
}

bool radio_settings_write(const char* file, const RadioSettings& s) {
  const std::string t = radio_settings_text(s);
  return pc_file_replace(file, t.data(), static_cast<int>(t.size()), 0644) == 0;
}

// Call it after radio_settings_read, which resets the whole struct and would undo the override.
bool radio_settings_from_switch(RadioSettings* s, std::string* problem) {
  const char* v = std::getenv(kRigSwitchVariable);
  if (!v || !*v) return true;
  std::string host;
  // Without a port in the switch this default holds, not the rig_port read from the file.
  int port = kDefaultRigPort;
  if (!radio_host_port(v, &host, &port)) {
    if (problem) *problem = std::string("--rig ") + v + ": not HOST[:PORT]";
    return false;
  }
  s->rig = RigKind::server;
  s->rig_host = host;
  s->rig_port = port;
  return true;
}

}  // namespace radio

// net.fd and the launcher's switches.
#include "net/net_settings.h"

#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <fstream>

#include "net/contact_text.h"
#include "platform/hostport.h"
#include "platform/pcfile.h"

namespace net {

// Turns the key=value lines of net.fd into a NetSettings and back, checking each value it reads on
// its own, so one bad value does not cost the others. At start-up net_start runs settings_read and
// then settings_from_switches on net_settings, in that order, so that the switches win over the
// file. The limits on user, password and CA file count characters.
NetSettings net_settings;

namespace {

constexpr std::size_t kLineLimit = 256;  // longer lines of net.fd are refused

// Bytes above 0x7E fail whether char is signed (then they are below 0x20) or not. Empty text
// passes, which lets a login or CA file be left blank.
bool printable_text(const std::string& s, std::size_t limit) {
  if (s.size() > limit) return false;
  for (char c : s)
    if (c < 0x20 || c > 0x7E) return false;
  return true;
}

void note(std::string* problem, const char* what) {
  if (!problem) return;
  if (!problem->empty()) *problem += ", ";
  *problem += what;
}

}  // namespace

std::string default_station_name() {
  // Zero-filled and one byte held back, so a name cut off by gethostname still ends in a null.
  char host[256] = {};
  if (gethostname(host, sizeof host - 1) != 0) host[0] = '\0';
  std::string name;
  // The limit counts kept characters, not those read: "shack_2.local" gives "SHACK2".
  for (const char* p = host; *p && *p != '.' && name.size() < kStationChars; ++p) {
    const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(*p)));
    if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-') name += c;
  }
  return name.empty() ? "STATION" : name;
}

bool host_valid(const std::string& host) {
  return pc_host_valid(host, kHostChars);
}

bool parse_host_port(const std::string& text, std::string* host, int* port) {
  int p = kDefaultPort;
  if (!pc_parse_host_port(text, kHostChars, host, &p)) return false;
  *port = p;
  return true;
}

bool settings_read(const char* file, NetSettings* s, std::string* problem) {
  *s = NetSettings{};
  // Set before the file is opened, so a missing net.fd still leaves a usable name.
  s->station = default_station_name();
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    // The first '=' splits the line, so a password such as "a=b" stays whole.
    const std::size_t eq = line.find('=');
    if (line.size() > kLineLimit || eq == std::string::npos) {
      note(problem, "a damaged line");
      continue;
    }
    // Nothing is trimmed: "port =1883" yields the key "port ", which matches no branch and is
    // passed over without a note.
    const std::string key = line.substr(0, eq), value = line.substr(eq + 1);
    if (key == "on") {
      if (value == "1" || value == "0")
        s->enabled = value == "1";
      else
        note(problem, "on");
    } else if (key == "host") {
      if (value.empty() || host_valid(value))
        s->host = value;
      else
        note(problem, "host");
    } else if (key == "port") {
      if (!pc_parse_port(value, &s->port)) note(problem, "port");
    } else if (key == "station") {
      if (station_name_valid(value))
        s->station = value;
      else
        note(problem, "station");
    } else if (key == "user") {
      if (printable_text(value, kUserChars))
        s->user = value;
      else
        note(problem, "user");
    } else if (key == "password") {
      if (printable_text(value, kPasswordChars))
        s->password = value;
      else
        note(problem, "password");
    } else if (key == "cafile") {
      if (printable_text(value, kCaFileChars))
        s->ca_file = value;
      else
        note(problem, "cafile");
    }
  }
  // True even when values were refused; only `problem` tells of those.
  return true;
}

bool settings_write(const char* file, const NetSettings& s) {
  std::string text =
      "# Pellow-FD network settings. Keep this file private: it holds the broker password.\n";
  text += "on=" + std::string(s.enabled ? "1" : "0") + "\n";
  text += "host=" + s.host + "\n";
  text += "port=" + std::to_string(s.port) + "\n";
  text += "station=" + s.station + "\n";
  text += "user=" + s.user + "\n";
  text += "password=" + s.password + "\n";
  text += "cafile=" + s.ca_file + "\n";
  // Created 0600 whatever the umask allows more: the file holds the password.
  const bool ok = pc_file_replace(file, text.data(), static_cast<int>(text.size()), 0600) == 0;
  text.assign(text.size(), '\0');
  return ok;
}

bool settings_from_switches(NetSettings* s, std::string* problem) {
  const char* net = std::getenv(kNetSwitchVariable);
  const char* station = std::getenv(kStationSwitchVariable);
  // Both switches are tried on a copy, so a good --net beside a bad --station changes nothing.
  NetSettings t = *s;
  if (net && *net) {
    if (!parse_host_port(net, &t.host, &t.port)) {
      if (problem) *problem = "--net: not HOST[:PORT]";
      return false;
    }
    // Only --net turns the network on; --station alone leaves the file's choice.
    t.enabled = true;
  }
  if (station && *station) {
    std::string name = station;
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (!station_name_valid(name)) {
      if (problem) *problem = "--station: A-Z 0-9 -, 1 to 8";
      return false;
    }
    t.station = name;
  }
  *s = t;
  return true;
}

}  // namespace net

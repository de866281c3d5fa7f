// The network settings of a Field Day station: on or off, the broker's host and port, this
// station's name, the login and the CA file for TLS; kept in net.fd beside the log (mode 0600:
// it holds the password), overridden for one run by the launcher's --net and --station (the
// " Network " dialogue of the Options menu edits them: net_dialogue.h).
#pragma once

#include <string>

namespace net {

inline constexpr const char* kSettingsFile = "net.fd";
inline constexpr int kDefaultPort = 1883;
inline constexpr int kHostChars = 30;
inline constexpr int kUserChars = 16;
inline constexpr int kPasswordChars = 64;
inline constexpr int kCaFileChars = 30;
// The launcher hands --net HOST[:PORT] and --station NAME over in these variables.
inline constexpr const char* kNetSwitchVariable = "PELLOW_NET";
inline constexpr const char* kStationSwitchVariable = "PELLOW_STATION";

struct NetSettings {
  bool enabled = false;
  std::string host;
  int port = kDefaultPort;
  std::string station;  // A-Z, 0-9, '-', 1 to 8 characters
  std::string user;
  std::string password;  // never shown or logged
  std::string ca_file;
};

extern NetSettings net_settings;  // the settings in use

// This station's default name: the computer's host name, upper case, letters, digits and
// '-' only, at most 8 characters ("STATION" when nothing is left).
std::string default_station_name();
// True for a broker host name or address: letters, digits, '.', '-', 1 to 30 characters.
bool host_valid(const std::string& host);
// Splits "HOST[:PORT]"; false when either part is not valid.
bool parse_host_port(const std::string& text, std::string* host, int* port);

// Reads `file` into `s` (defaults for what is missing). Values that are damaged or out of
// range keep their defaults and are named in `problem`. False when the file is missing.
bool settings_read(const char* file, NetSettings* s, std::string* problem);
// Writes `s` to `file` with mode 0600 (through a new file renamed over the old one).
bool settings_write(const char* file, const NetSettings& s);
// Applies the launcher's switches (the two variables) to `s`: on with that broker and
// station for this run. False with the reason when a value is not valid (`s` unchanged).
bool settings_from_switches(NetSettings* s, std::string* problem);

}  // namespace net

// The radio settings of a contest directory: the rig (off, a rig model on a serial device, or
// a rig server on HOST:PORT that several programs share), the CW keyer (off, the keyer daemon
// on HOST:PORT over UDP, or the rig's own keyer) and the keying speed; kept in a small text
// file of key=value lines beside the log, and overridden for one run by the launcher's --rig.
#pragma once

#include <string>

namespace radio {

inline constexpr int kDefaultRigPort = 4532;    // the rig server's usual port
inline constexpr int kDefaultKeyerPort = 6789;  // the keyer daemon's usual UDP port
inline constexpr int kHostChars = 30;
inline constexpr int kDeviceChars = 30;
inline constexpr int kMinWpm = 5;
inline constexpr int kMaxWpm = 60;
// The launcher hands --rig HOST[:PORT] over in this variable.
inline constexpr const char* kRigSwitchVariable = "PELLOW_RIG";

enum class RigKind { off, model, server };
enum class KeyerKind { off, daemon, rig };

struct RadioSettings {
  RigKind rig = RigKind::off;
  int model = 0;                       // the rig library's model number (RigKind::model)
  std::string device;                  // its serial device, e.g. /dev/ttyUSB0
  int baud = 0;                        // its speed; 0: the model's default
  std::string rig_host = "localhost";  // RigKind::server
  int rig_port = kDefaultRigPort;
  KeyerKind keyer = KeyerKind::off;
  std::string keyer_host = "localhost";  // KeyerKind::daemon
  int keyer_port = kDefaultKeyerPort;
  int wpm = 24;
};

// True for a host name or address: letters, digits, '.', '-', 1 to kHostChars characters,
// not beginning with '-'.
bool radio_host_valid(const std::string& host);
// Splits "HOST[:PORT]" (`port` keeps its value when none is given); false when a part is bad.
bool radio_host_port(const std::string& text, std::string* host, int* port);
// True for a serial device path: /dev/ followed by letters, digits, '-', '_', '/' or '.'
// (no "..": the path stays under /dev), at most kDeviceChars characters.
bool radio_device_valid(const std::string& device);
// True for a speed a serial line takes (1200 ... 115200) or 0.
bool radio_baud_valid(int baud);

// Reads `file` into `s` (defaults for what is missing). Damaged values keep their defaults and
// are named in `problem`. False when the file is missing or cannot be read.
bool radio_settings_read(const char* file, RadioSettings* s, std::string* problem);
// The text radio_settings_write stores for `s`.
std::string radio_settings_text(const RadioSettings& s);
// Writes `s` to `file` whole (a new file renamed over the old one). False when it failed.
bool radio_settings_write(const char* file, const RadioSettings& s);
// Applies the launcher's --rig (the variable) to `s`: the rig server at HOST[:PORT] for this
// run. True when the variable is not set or was applied; false with the reason otherwise.
bool radio_settings_from_switch(RadioSettings* s, std::string* problem);

}  // namespace radio

// The mode classes of the rig library's mode names (also built without the library).
#include <array>

#include "radio/rig_link.h"

namespace radio {

// Looks the name up by exact, case-sensitive comparison in three fixed lists: "CWR" gives "CW",
// "PKTUSB" gives "DG", "usb" matches nothing and gives an empty string.
std::string rig_mode_class(std::string_view m) {
  static constexpr std::array<std::string_view, 2> cw = {"CW", "CWR"};
  static constexpr std::array<std::string_view, 14> data = {
      "RTTY", "RTTYR", "PKTLSB", "PKTUSB", "PKTFM", "PKTAM", "FAX",
      "PSK",  "PSKR",  "FT8",    "FT4",    "DSTAR", "C4FM",  "WSPR"};
  static constexpr std::array<std::string_view, 13> voice = {
      "USB", "LSB", "AM",  "FM",  "WFM",     "AMS",    "DSB",
      "FMN", "SAM", "SAL", "SAH", "ECSSUSB", "ECSSLSB"};
  for (std::string_view c : cw)
    if (m == c) return "CW";
  for (std::string_view d : data)
    if (m == d) return "DG";
  for (std::string_view v : voice)
    if (m == v) return "PH";
  return "";
}

}  // namespace radio

const char* radio_mode_now() {
  const radio::RigReading r = radio::rig_reading();
  if (!r.connected) return "";
  // Returns the matching literal rather than a pointer into r, which is a local copy gone on
  // return; a mode outside these three ends as "".
  for (const char* m : {"CW", "PH", "DG"})
    if (r.mode == m) return m;
  return "";
}

// The contact as it travels between the stations of a Field Day group: the record's fields as
// plain texts, the topic names of the broker, and the small versioned text form of a message
// with its strict parser. Everything that arrives is checked here before it is used.
//
// Topic of one contact:  pellow/fd/<CALL>/<STATION>/<KEY>
//   CALL     the contest call sign, '/' written as '_' (W1AW/3 -> W1AW_3)
//   STATION  the sending station's name: A-Z, 0-9 and '-', 1 to 8 characters
//   KEY      the contact's time stamp with blanks as '_' (Sat_Jun_27_18:04:11_2026)
// Payload (version 1): printable ASCII lines ended by LF, in this order and no other:
//   PFD 1
//   call=N0CALL        (1-12: A-Z 0-9 /)
//   sect=CT            (0-25)
//   time=Sat Jun 27 18:04:11 2026   (24, the contact's time stamp; must match KEY)
//   day=0000...        (25 binary digits: the day key)
//   exch=2A            (0-3)
//   freq=14.025        (0-8)
//   band=20            (1-6)
//   oper=K1ABC         (0-12)
//   mark=ON            (0-3: ON, OFF or nothing)
//   mode=CW            (CW, PH or DG: the mode class the contact was logged in; the line is
//                       left out when the contact keeps none, so such a contact reads as the
//                       nine lines of the first stations did)
// Values are sent without trailing blanks and padded with blanks to their widths on arrival.
// An empty retained payload clears the contact (it was erased). Anything else is refused.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace net {

inline constexpr int kPayloadVersion = 1;             // the "PFD 1" of the first line
inline constexpr std::size_t kMaxPayloadBytes = 400;  // longer payloads are refused unread
inline constexpr std::size_t kMaxTopicBytes = 96;     // longer topics are refused
inline constexpr int kStationChars = 8;               // characters of a station name
inline constexpr int kContactFields = 10;             // fields of the Field Day record
inline constexpr int kTimeChars = 24;                 // the time stamp without its line end

// One contact: the Field Day record's ten fields, blank-padded and zero-terminated, and the
// station that logged it.
struct NetContact {
  char call[13];
  char section[26];
  char date_time[26];  // 24 characters and the line end, as the log stores it
  char day_key[26];
  char exchange[4];
  char frequency[9];
  char band[7];
  char operator_[13];
  char on_off[4];
  char mode[3];  // "CW", "PH", "DG", or blanks
  char station[kStationChars + 1];
};

// The field names of the payload in record order ("call", "sect", ...).
extern const char* const contact_field_names[kContactFields];
// The widths of the record's fields (characters, without the terminator), in record order.
extern const int contact_field_widths[kContactFields];
// The text of field `i` (0..9, record order) of `c`.
char* contact_field(NetContact& c, int i);
const char* contact_field(const NetContact& c, int i);

// Why a message was refused (for the dropped count and the tests).
enum class Refusal {
  none,
  too_long,     // payload or topic beyond its limit
  bad_topic,    // not pellow/fd/<CALL>/<STATION>/<KEY>, or a bad level
  other_call,   // another contest call
  own_station,  // this station's own name
  bad_version,  // the first line is not "PFD 1"
  bad_field,    // a field missing, out of order, too long, not printable or malformed
  key_differs,  // the payload's time stamp is not the topic's key
};

// The topic level of a call sign ('/' as '_'), or of a time stamp (blanks as '_', trailing
// blanks and the line end cut).
std::string topic_call(std::string_view call);
std::string topic_key(std::string_view date_time);
// The topic of a contact; the subscription of a group ("pellow/fd/<CALL>/+/+").
std::string contact_topic(std::string_view call, std::string_view station,
                          std::string_view date_time);
std::string group_subscription(std::string_view call);

// True for a valid station name: A-Z, 0-9 and '-', 1 to 8 characters.
bool station_name_valid(std::string_view name);

// The payload of a contact.
std::string contact_payload(const NetContact& c);

// A checked message: the station and key of its topic, and the contact (when not a clear).
struct ParsedMessage {
  std::string station;
  std::string key;
  bool clear = false;  // empty payload: the contact was erased
  NetContact contact{};
};

// Checks a message that arrived for the group of `own_call` at station `own_station`:
// Refusal::none with `out` filled, or the reason it is dropped (for own_station the topic's
// station and key are filled in).
Refusal parse_message(std::string_view topic, std::string_view payload, std::string_view own_call,
                      std::string_view own_station, ParsedMessage* out);

}  // namespace net

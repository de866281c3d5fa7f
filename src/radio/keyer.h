// The CW keyer daemon: messages sent as CW through its UDP port (6789 by default). Each message
// goes out at once as one datagram, preceded by a reply request, so that the daemon answers
// when it has sent it; the daemon plays messages in the order they came, and the program keeps
// the list of those not yet answered (a second message typed while one is sent waits behind
// it). Abort stops the message being sent and drops the waiting ones; the speed is set with
// the daemon's own request. A thread of its own waits for the answers and wakes the key wait.
#pragma once

#include <string>
#include <string_view>

namespace radio {

// What the keyer is doing.
struct KeyerState {
  bool open = false;    // a socket to the daemon is open
  int waiting = 0;      // messages sent and not yet answered (the first is being sent)
  int wpm = 0;          // the speed last set
  std::string problem;  // why the daemon cannot be reached, in a few words
};

// Opens the socket to the daemon at host:port and sets the speed (closing one that is open).
// False with the reason when the host cannot be found or the socket made.
bool keyer_open(const std::string& host, int port, int wpm, std::string* problem);
// Closes the socket (nothing more is sent; what the daemon has, it sends).
void keyer_close();
// Sends `text` (already as cw_text gives it); false when nothing was sent (closed, empty, or
// the daemon cannot be reached).
bool keyer_send(const std::string& text);
// Stops the message being sent and drops the waiting ones.
void keyer_abort();
// Sets the speed (kMinWpm ... kMaxWpm, clipped).
void keyer_set_speed(int wpm);
// The state (main thread); messages whose answer is long overdue count as sent.
KeyerState keyer_state();

// The characters of `text` the keyer can send: letters upper-cased, digits, blanks (runs become
// one), and / ? . , = + - the prosign marks * < ( ! & > and the pause mark ~; every other
// character is dropped. At most 200 characters.
std::string cw_text(std::string_view text);
// How long `text` takes at `wpm` in milliseconds (the standard word of 50 units).
long long cw_duration_ms(std::string_view text, int wpm);

}  // namespace radio

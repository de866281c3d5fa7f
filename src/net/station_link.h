// The link of one station to the group's MQTT broker: a thread of its own that connects,
// makes sure no other connected station uses its name, subscribes to the group's contacts,
// reconnects with a growing pause when the connection is lost, sends the station's whole log
// again after every connection, and hands what arrives to the main loop through a queue
// (waking the key wait). Nothing here ever makes the screen or the keyboard wait: publishing
// only queues the message in the client library; stopping waits a bounded time for what is
// queued to reach the broker.
//
// The name check: after connecting, a station publishes its run's id (not retained) on
//   pellow/fd/<CALL>/<STATION>/claim
// and waits a moment. A station that holds the name answers with the claimant's id on
//   pellow/fd/<CALL>/<STATION>/inuse
// and the claimant then stays off the network. Two stations claiming at once: the smaller id
// keeps the name.
#pragma once

#include <string>
#include <vector>

#include "net/contact_text.h"

namespace net {

// Where and who: the broker, the optional login and CA file, the group's call, this station.
struct LinkConfig {
  std::string host;
  int port = 1883;
  std::string user;
  std::string password;  // never shown, never written to a log
  std::string ca_file;   // TLS with this CA file when not empty
  std::string call;      // the contest call (topic level form)
  std::string station;   // this station's name
};

// One message as it arrived (the payload cut off when it is beyond kMaxPayloadBytes).
struct LinkMessage {
  std::string topic;
  std::string payload;
  bool oversize = false;  // the payload was too long and was not kept
  bool retained = false;  // the broker's stored copy, sent because this station subscribed
};

// What the link handed over since the last take.
struct LinkNews {
  std::vector<LinkMessage> messages;
  int connects = 0;            // connections made (the group view is then confirmed again)
  bool settled = false;        // a connection has lasted long enough for the sweep
  long queue_overflow = 0;     // messages lost because the queue was full
  bool name_in_use = false;    // another connected station holds the name: the link stays off
  bool write_refused = false;  // the broker refused a message this station published
};

// Why the link is not (fully) on the network, for the title row.
enum class LinkProblem {
  none,
  refused,       // the broker refused the login (user or password, or not allowed)
  tls,           // the TLS handshake failed (certificate, CA, host name)
  unreachable,   // no broker answers at that address
  name_in_use,   // another connected station holds the station name
  write_denied,  // the broker drops what this station publishes (its user may not write there)
};

// True when the program was built with the MQTT client library.
bool link_available();
// Starts the link thread (stopping one that runs): false with the reason when it cannot run.
bool link_start(const LinkConfig& config, std::string* problem);
// Stops the link thread and disconnects; returns at once when none runs. With `drain`, what is
// under way still goes out first (a connection being made sends the log; messages not yet
// acknowledged are waited for), for a few seconds at most.
void link_stop(bool drain = true);
// True while the link runs; true while it is connected to the broker.
bool link_running();
bool link_connected();
// A short text of the link's state for the settings dialogue ("connected", ...).
std::string link_state_text();
// Why the link is off the network now (none while connected and writing, or connecting).
LinkProblem link_problem();
// Asks the broker for everything it holds of the group again (the retained messages come
// again as they do after a subscription); false while not connected.
bool link_refill();
// The id of this run (part of the MQTT client id, unique per run).
std::string link_run_id();
// Publishes a retained message, QoS 1 (an empty payload clears the topic). Queued in the
// client library; nothing happens while not connected (the next connection sends all again).
void link_publish(const std::string& topic, const std::string& payload);
// Takes what arrived (main thread).
LinkNews link_take();
// Messages the link has published since it started (for the benchmark).
long link_published();

}  // namespace net

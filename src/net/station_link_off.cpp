// The link of a build without the MQTT client library: the network part is not there, and
// the settings dialogue says so.
#include "net/station_link.h"

namespace net {

bool link_available() {
  return false;
}

bool link_start(const LinkConfig&, std::string* problem) {
  if (problem) *problem = "built without libmosquitto";
  return false;
}

void link_stop(bool) {}

bool link_running() {
  return false;
}

bool link_connected() {
  return false;
}

std::string link_state_text() {
  return "not in this build";
}

LinkProblem link_problem() {
  return LinkProblem::none;
}

bool link_refill() {
  return false;
}

std::string link_run_id() {
  return "";
}

void link_publish(const std::string&, const std::string&) {}

LinkNews link_take() {
  return {};
}

long link_published() {
  return 0;
}

}  // namespace net

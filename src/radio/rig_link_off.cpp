// The rig link of a program built without the rig control library: there is no rig.
#include "radio/rig_link.h"

namespace radio {

bool rig_available() {
  return false;
}
int rig_server_model() {
  return 2;
}
bool rig_start(const RigConfig&, std::string* problem) {
  if (problem) *problem = "built without rig control";
  return false;
}
void rig_stop() {}
RigReading rig_reading() {
  return RigReading{};
}
void rig_tune(long long) {}
void rig_send_morse(const std::string&) {}
void rig_stop_morse() {}
void rig_keyer_speed(int) {}
std::vector<RigModel> rig_models(std::string* problem) {
  if (problem) *problem = "built without rig control";
  return {};
}
void rig_library_name(const char*) {}

}  // namespace radio

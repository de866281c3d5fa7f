// The link to the rig: a thread of its own opens the rig through the rig control library (a
// model on a serial device, or the rig server that several programs share), reads its
// frequency and mode a few times a second, tunes it and sends CW through its keyer when asked,
// and reopens it by itself, waiting longer between tries, when it stops answering. The main
// thread only reads the last reading and queues requests: the screen and the keyboard never
// wait on the rig, and stopping never waits longer than a moment.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace radio {

// Which rig and where.
struct RigConfig {
  int model = 0;     // the library's model number; rig_server_model() for the rig server
  std::string path;  // the serial device, or HOST:PORT of the rig server
  int baud = 0;      // the serial speed; 0: the model's default
};

// What the rig said last.
struct RigReading {
  bool running = false;      // the link thread runs
  bool connected = false;    // the rig answers
  long long hz = 0;          // its frequency (0: not known)
  std::string mode;          // "CW", "PH", "DG" or "" (not known)
  std::string problem;       // why it is not connected, in a few words
  unsigned long serial = 0;  // grows with every change of the reading
};

// A model of the library's list.
struct RigModel {
  int number = 0;
  std::string maker;
  std::string name;
};

// True when the program was built with the rig control library.
bool rig_available();
// The model number of the rig server (the library's network model).
int rig_server_model();
// Starts the link (stopping one that runs): false with the reason when it cannot run. The rig
// control library is loaded by the first start; when it is missing or lacks a function the
// link does not run and the reading's problem says so until the next start or stop.
bool rig_start(const RigConfig& config, std::string* problem);
// Stops the link; waits at most a moment for the thread (a rig that hangs is left behind).
void rig_stop();
// The last reading (main thread).
RigReading rig_reading();
// Tunes the rig to `hz` (queued; the reading follows when the rig has it).
void rig_tune(long long hz);
// Sends `text` as CW through the rig's keyer (queued), or stops what it sends.
void rig_send_morse(const std::string& text);
void rig_stop_morse();
// The models the library knows, by maker and name; none, with the reason in `problem`, when
// the library cannot be loaded.
std::vector<RigModel> rig_models(std::string* problem = nullptr);
// The versioned name the library is loaded by, before it is first loaded (the tests name one
// that is not there); the programs keep the default.
void rig_library_name(const char* soname);

// The mode class of a mode name of the rig library: "CW" for CW and CWR, "DG" for the data
// modes (RTTY, packet, PSK, FT8 ...), "PH" for the voice modes (SSB, AM, FM ...), "" when the
// name is empty or unknown.
std::string rig_mode_class(std::string_view library_mode);
// Sets the speed of the rig's keyer in words per minute (queued).
void rig_keyer_speed(int wpm);

}  // namespace radio

// The mode class the rig is in now: "CW", "PH" or "DG"; "" when no rig is read (off, not
// answering, or a mode of no class). Main thread.
const char* radio_mode_now();

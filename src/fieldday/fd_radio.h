// The radio rules of Pellow-FD: the form's Freq, Band and Mode for the rig, and the fields of
// its CW messages (own call, the call in the form, the mine entry's class and section).
#pragma once

#include "radio/radio_rules.h"

namespace fieldday {
extern const RadioRules fd_radio;
}  // namespace fieldday

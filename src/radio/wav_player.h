// Voice messages for phone: a message whose text is the name of a WAV file of the contest
// directory is played through the sound player (aplay, found as the other outside programs
// are, never in the contest directory) instead of being keyed. A thread of its own starts the
// player for each file in turn and waits for it; a message played while one plays waits
// behind it; stopping ends the one playing and drops the waiting ones.
#pragma once

#include <string>
#include <string_view>

namespace radio {

// The program the files are played with, and its name's search.
inline constexpr const char* kWavPlayer = "aplay";

// True when `text` (blanks around it taken away) names a WAV file: a plain file name of the
// current directory ending in ".wav" (any case).
bool wav_message(std::string_view text);
// Plays the file `text` names after those waiting; false with the reason when it cannot: not a
// plain file here, or no player installed.
bool wav_play(std::string_view text, std::string* problem);
// Ends the file being played and drops the waiting ones.
void wav_stop();
// True while a file plays or waits.
bool wav_playing();

}  // namespace radio

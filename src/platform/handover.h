// The hand-over file temp.$$$ shared by the launcher and the loggers: the station call sign
// as a zero-terminated string of at most 10 characters in 11 bytes, each character stored
// shifted up by a position-dependent amount.
#pragma once

#include <cstddef>
#include <cstdint>

inline constexpr const char* kHandoverFile = "temp.$$$";
inline constexpr std::size_t kHandoverBytes = 11;
// Shift of the character at position i: kHandoverBase + kHandoverStep * i (modulo 256).
inline constexpr int kHandoverBase = 23;
inline constexpr int kHandoverStep = 7;

// The stored byte for character `c` at position `i`, and back.
std::uint8_t handover_encode_char(char c, int i);
char handover_decode_char(std::uint8_t stored, int i);
// Encodes a call (at most 10 characters) into the 11 bytes of the file; returns false when
// the call is empty, too long or holds a character that would be stored as zero.
bool handover_encode(const char* call, std::uint8_t out[kHandoverBytes]);
// Decodes the 11 stored bytes into `call` (zero-terminated); false when no terminator is found
// within them (the first 10 characters are decoded all the same).
bool handover_decode(const std::uint8_t in[kHandoverBytes], char call[kHandoverBytes]);
// Writes temp.$$$ with the call in the current directory (through pc_file_replace, never
// through a link). 0, or a pc_file_replace result (kReplaceFailed also for a call that cannot
// be encoded; kReplaceLink when temp.$$$ or its temporary is a link, left as it is).
int handover_write(const char* call);

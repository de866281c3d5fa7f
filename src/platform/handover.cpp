// The hand-over file temp.$$$: the launcher leaves the station call sign there for the loggers.
// Each character is stored shifted up by base + step * position (modulo 256); the string ends
// with a plain zero byte and the rest of the 11 bytes are zero.
#include "platform/handover.h"

#include <cstring>

#include "platform/pcfile.h"

std::uint8_t handover_encode_char(char c, int i) {
  return static_cast<std::uint8_t>(static_cast<unsigned char>(c) + kHandoverBase +
                                   kHandoverStep * i);
}

char handover_decode_char(std::uint8_t stored, int i) {
  return static_cast<char>(static_cast<std::uint8_t>(stored - kHandoverBase - kHandoverStep * i));
}

bool handover_encode(const char* call, std::uint8_t out[kHandoverBytes]) {
  std::memset(out, 0, kHandoverBytes);
  if (!call) return false;
  std::size_t n = std::strlen(call);
  if (n == 0 || n > kHandoverBytes - 1) return false;
  for (std::size_t i = 0; i < n; ++i) {
    std::uint8_t b = handover_encode_char(call[i], static_cast<int>(i));
    // A character that encodes to zero would end the stored string early.
    if (b == 0) {
      std::memset(out, 0, kHandoverBytes);
      return false;
    }
    out[i] = b;
  }
  return true;
}

bool handover_decode(const std::uint8_t in[kHandoverBytes], char call[kHandoverBytes]) {
  std::size_t i = 0;
  for (; i < kHandoverBytes - 1 && in[i] != 0; ++i)
    call[i] = handover_decode_char(in[i], static_cast<int>(i));
  call[i] = '\0';
  return i < kHandoverBytes - 1 || in[i] == 0;
}

int handover_write(const char* call) {
  std::uint8_t bytes[kHandoverBytes];
  if (!handover_encode(call, bytes)) return kReplaceFailed;
  return pc_file_replace(kHandoverFile, bytes, kHandoverBytes, 0644);
}

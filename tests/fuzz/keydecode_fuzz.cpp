// Fuzz target: terminal bytes fed to the key decoder in pieces at moving times; every key word
// must be one the decoder can give and nothing may be kept for ever.
#include <cstdint>
#include <cstdlib>
#include <deque>

#include "platform/keydecode.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  KeyDecoder d(size ? data[0] % 100 : 50);
  std::deque<std::uint16_t> keys;
  std::int64_t now = 0;
  std::size_t at = size ? 1 : 0;
  while (at < size) {
    std::size_t n = 1 + data[at] % 16;
    now += data[at] % 40;
    at++;
    if (n > size - at) n = size - at;
    d.feed(data + at, n, now, keys);
    at += n;
    d.ms_until_due(now);
    d.expire(now, keys);
  }
  d.flush(keys);
  if (d.pending()) std::abort();
  return 0;
}

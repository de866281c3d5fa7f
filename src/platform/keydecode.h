// The terminal's key decoder: bytes typed on a terminal in, BIOS key words (scan code << 8 |
// ASCII) out. It copes with many keys in one read and with a key split across reads, takes an
// ESC followed by a key in the same burst as Alt+key, turns a lone ESC into Esc after a short
// quiet time, maps typed UTF-8 text to code page 437, and drops what it does not know.
// Pure code: no I/O, no clock of its own (the caller passes the time of each read).
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>

// Default quiet time after a lone ESC before it counts as the Esc key, in milliseconds.
inline constexpr int kEscTimeoutMs = 50;

class KeyDecoder {
 public:
  // A decoder whose lone ESC becomes Esc after `esc_timeout_ms` of quiet.
  explicit KeyDecoder(int esc_timeout_ms = kEscTimeoutMs) : esc_timeout_ms_(esc_timeout_ms) {}

  // Changes the lone-ESC quiet time (milliseconds, at least 0).
  void set_esc_timeout(int ms) { esc_timeout_ms_ = ms < 0 ? 0 : ms; }
  int esc_timeout() const { return esc_timeout_ms_; }

  // Decodes `n` bytes read at time `now_ms` (any steady millisecond clock) and appends the key
  // word of every finished key to `keys`. Kept input whose quiet time has already run out is
  // settled first; an unfinished key at the end is kept for the next call.
  void feed(const std::uint8_t* data, std::size_t n, std::int64_t now_ms,
            std::deque<std::uint16_t>& keys);

  // Milliseconds from `now_ms` until kept input must be settled: -1 when nothing is kept,
  // 0 when it is due.
  int ms_until_due(std::int64_t now_ms) const;

  // Settles kept input whose quiet time has run out (a lone ESC becomes Esc, a torn sequence
  // is dropped); returns true when it did.
  bool expire(std::int64_t now_ms, std::deque<std::uint16_t>& keys);

  // Settles kept input now, whatever the time.
  void flush(std::deque<std::uint16_t>& keys);

  // True while an unfinished key is kept.
  bool pending() const { return !held_.empty(); }

  // Forgets kept input (used when the terminal is handed back after an outside program).
  void reset() {
    held_.clear();
    skipping_ = false;
  }

 private:
  std::size_t parse(const std::uint8_t* p, std::size_t n, bool at_end,
                    std::deque<std::uint16_t>& keys);
  std::size_t parse_escape(const std::uint8_t* p, std::size_t n, bool at_end,
                           std::deque<std::uint16_t>& keys);
  std::size_t parse_csi(const std::uint8_t* p, std::size_t n, bool at_end, int mods,
                        std::deque<std::uint16_t>& keys);
  std::size_t parse_ss3(const std::uint8_t* p, std::size_t n, bool at_end, int mods,
                        std::deque<std::uint16_t>& keys);
  std::size_t parse_utf8(const std::uint8_t* p, std::size_t n, bool at_end,
                         std::deque<std::uint16_t>& keys);

  int esc_timeout_ms_;
  std::string held_;         // an unfinished key carried over to the next read
  std::int64_t due_ms_ = 0;  // when held_ must be settled
  bool skipping_ = false;    // inside an over-long escape sequence: skip to its final byte
};

// Key-word helpers shared with the tests: the BIOS word for a plain character typed on a US
// keyboard (ASCII 1-127 with its scan code; CP437 0x80-0xFF with scan 0); 0 when none.
std::uint16_t key_word_for_char(std::uint8_t c);
// The BIOS word of Alt + the character `c` (letters, digits, '-' and '='); 0 when the BIOS
// keyboard has none.
std::uint16_t key_word_for_alt(std::uint8_t c);

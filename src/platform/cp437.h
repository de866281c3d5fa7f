// Code page 437: the glyph of every character byte as Unicode and UTF-8 (one terminal column
// each), and the way back from Unicode to a CP437 byte for typed text and screen read-back.
#pragma once

#include <cstdint>
#include <string_view>

// The Unicode code point shown for CP437 byte `b`. Bytes 0x00-0x1F and 0x7F have picture
// glyphs of their own (0x00 shows as a blank); 0x80-0xFF are the code page's characters.
char32_t cp437_codepoint(std::uint8_t b);

// The UTF-8 bytes of that glyph (1 to 3 bytes, no terminator needed).
std::string_view cp437_utf8(std::uint8_t b);

// The CP437 byte whose glyph is `cp` (ASCII maps to itself, U+0020 to 0x20, the picture glyphs
// to 0x01-0x1F and 0x7F), plus a few look-alikes (Greek beta, micro, ohm, ...); -1 when the
// code page has no such character.
int cp437_from_codepoint(char32_t cp);

// Writes the UTF-8 form of `cp` to out[0..3] and returns its length (0 for a code point beyond
// U+10FFFF or a surrogate, which have none).
int utf8_encode(char32_t cp, char* out);

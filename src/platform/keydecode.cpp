// Streaming key decoder: terminal bytes to BIOS key words.
//
// Terminals send plain characters as themselves (UTF-8 beyond ASCII) and the other keys as
// escape sequences: CSI (ESC [ params final), SS3 (ESC O final), the Linux console's ESC [ [ x,
// and an ESC prefix for Alt. The BIOS words produced are those of the PC keyboard service the
// program reads (the 84-key set: keys that only the enhanced keyboard service reports, such as
// Alt+arrows or Ctrl+Up, give nothing; F11 and F12 arrive as Shift+F1 and Shift+F2, which the
// Linux console and rxvt send as those codes).
#include "platform/keydecode.h"

#include <array>
#include <cstdint>

#include "platform/cp437.h"

namespace {
constexpr std::size_t kNeedMore = SIZE_MAX;         // the sequence goes on past the input
constexpr std::size_t kNotSequence = SIZE_MAX - 1;  // ESC [ or ESC O not starting a sequence
constexpr std::size_t kMaxSequence = 32;            // longer escape sequences are skipped

// Modifier bits, as xterm numbers them in its "1 + bits" parameter.
constexpr int kShift = 1;
constexpr int kAlt = 2;
constexpr int kCtrl = 4;
constexpr int kMeta = 8;

// Scan codes of the US keyboard for each ASCII character (shifted characters share the key).
constexpr std::array<std::uint8_t, 128> make_scan() {
  std::array<std::uint8_t, 128> s{};
  const char* letters = "abcdefghijklmnopqrstuvwxyz";
  const std::uint8_t letter_scan[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                                        0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                                        0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
  for (int i = 0; i < 26; ++i) {
    s[static_cast<unsigned char>(letters[i])] = letter_scan[i];
    s[static_cast<unsigned char>(letters[i] - 32)] = letter_scan[i];
    s[static_cast<unsigned>(i + 1)] = letter_scan[i];  // Ctrl+letter
  }
  const char* row = "1234567890-=";
  const char* shifted = "!@#$%^&*()_+";
  for (int i = 0; i < 12; ++i) {
    s[static_cast<unsigned char>(row[i])] = static_cast<std::uint8_t>(0x02 + i);
    s[static_cast<unsigned char>(shifted[i])] = static_cast<std::uint8_t>(0x02 + i);
  }
  const char* punct = "[]{};:'\"`~\\|,<.>/? ";
  const std::uint8_t punct_scan[] = {0x1A, 0x1B, 0x1A, 0x1B, 0x27, 0x27, 0x28, 0x28, 0x29, 0x29,
                                     0x2B, 0x2B, 0x33, 0x33, 0x34, 0x34, 0x35, 0x35, 0x39};
  for (int i = 0; punct[i]; ++i) s[static_cast<unsigned char>(punct[i])] = punct_scan[i];
  s[0x08] = 0x0E;  // Backspace
  s[0x09] = 0x0F;  // Tab
  s[0x0A] = 0x1C;  // Ctrl+Enter
  s[0x0D] = 0x1C;  // Enter
  s[0x1B] = 0x01;  // Esc
  s[0x1C] = 0x2B;  // Ctrl+Backslash
  s[0x1D] = 0x1B;  // Ctrl+]
  s[0x1E] = 0x07;  // Ctrl+6
  s[0x1F] = 0x0C;  // Ctrl+-
  return s;
}
constexpr std::array<std::uint8_t, 128> kScan = make_scan();

// Word of each byte below 0x80 typed on its own: DEL is the Backspace key, NUL gives nothing.
constexpr std::array<std::uint16_t, 128> make_plain() {
  std::array<std::uint16_t, 128> w{};
  for (int c = 1; c < 127; ++c) w[c] = static_cast<std::uint16_t>(kScan[c] << 8 | c);
  w[0x7F] = 0x0E08;
  return w;
}
constexpr std::array<std::uint16_t, 128> kPlain = make_plain();

constexpr std::uint16_t kEscWord = 0x011B;
constexpr std::uint16_t kShiftTabWord = 0x0F00;
constexpr std::uint16_t kEnterWord = 0x1C0D;
constexpr std::uint16_t kCtrlEnterWord = 0x1C0A;
constexpr std::uint16_t kTabWord = 0x0F09;
constexpr std::uint16_t kBackspaceWord = 0x0E08;

// Keys that come as sequences.
// clang-format off
enum class Named { F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, Up, Down, Left, Right, Home, End,
                   PgUp, PgDn, Ins, Del, None };
// clang-format on

// The BIOS word of a named key under the modifier bits; 0 when the BIOS gives nothing.
std::uint16_t named_word(Named k, int mods) {
  const bool alt = mods & (kAlt | kMeta), ctrl = mods & kCtrl, shift = mods & kShift;
  if (k <= Named::F10) {
    int i = static_cast<int>(k);
    int scan = alt ? 0x68 + i : ctrl ? 0x5E + i : shift ? 0x54 + i : 0x3B + i;
    return static_cast<std::uint16_t>(scan << 8);
  }
  struct Codes {
    std::uint8_t plain, ctrl;
  };
  static constexpr Codes kCodes[] = {
      {0x48, 0},    {0x50, 0},    {0x4B, 0x73}, {0x4D, 0x74}, {0x47, 0x77},
      {0x4F, 0x75}, {0x49, 0x84}, {0x51, 0x76}, {0x52, 0},    {0x53, 0},
  };
  if (k == Named::None) return 0;
  const Codes& c = kCodes[static_cast<int>(k) - static_cast<int>(Named::Up)];
  if (alt) return 0;
  if (ctrl) return static_cast<std::uint16_t>(c.ctrl << 8);
  return static_cast<std::uint16_t>(c.plain << 8);
}

// Named key of the VT220-style "ESC [ n ~" codes (1-8 editing keys, 11-21 F1-F10).
Named tilde_key(int n) {
  using N = Named;
  static constexpr Named kTilde[22] = {
      N::None, N::Home, N::Ins, N::Del, N::End, N::PgUp, N::PgDn, N::Home, N::End, N::None, N::None,
      N::F1,   N::F2,   N::F3,  N::F4,  N::F5,  N::None, N::F6,   N::F7,   N::F8,  N::F9,   N::F10};
  return n >= 0 && n < 22 ? kTilde[n] : Named::None;
}

// The Linux console and rxvt send Shift+F1 ... Shift+F10 as the VT220's F11 ... F20
// ("ESC [ 23 ~" ... "ESC [ 34 ~", with the gaps at 27 and 30): the key and the Shift they
// stand for, or None.
Named shifted_tilde_key(int n) {
  using N = Named;
  static constexpr Named kShifted[12] = {N::F1, N::F2,   N::F3, N::F4, N::None, N::F5,
                                         N::F6, N::None, N::F7, N::F8, N::F9,   N::F10};
  return n >= 23 && n <= 34 ? kShifted[n - 23] : Named::None;
}

// Named key of a final letter: arrows, Home/End, F1-F4.
Named letter_key(std::uint8_t f) {
  static constexpr char kLetters[] = "ABCDHFPQRS";
  static constexpr Named kKeys[] = {Named::Up,  Named::Down, Named::Right, Named::Left, Named::Home,
                                    Named::End, Named::F1,   Named::F2,    Named::F3,   Named::F4};
  for (int i = 0; kLetters[i]; ++i)
    if (kLetters[i] == f) return kKeys[i];
  return Named::None;
}

// Modifier bits from xterm's parameter (1 + bits); none when absent or out of range.
int mods_of(int param) {
  return param >= 2 && param <= 16 ? param - 1 : 0;
}

void push(std::deque<std::uint16_t>& keys, std::uint16_t w) {
  if (w) keys.push_back(w);
}

// A character with modifiers, as modifyOtherKeys and "CSI u" report it.
std::uint16_t char_word(int cp, int mods) {
  const bool alt = mods & (kAlt | kMeta), ctrl = mods & kCtrl, shift = mods & kShift;
  if (cp <= 0) return 0;
  if (cp == 13) return ctrl ? kCtrlEnterWord : alt ? 0 : kEnterWord;
  if (cp == 9) return (ctrl || alt) ? 0 : shift ? kShiftTabWord : kTabWord;
  if (cp == 27) return alt ? 0 : kEscWord;
  if (cp == 8 || cp == 127) return alt ? 0 : kBackspaceWord;
  if (cp >= 0x80) {
    if (alt || ctrl) return 0;
    int b = cp437_from_codepoint(static_cast<char32_t>(cp));
    return b >= 0x80 ? static_cast<std::uint16_t>(b) : 0;
  }
  if (alt) return key_word_for_alt(static_cast<std::uint8_t>(cp));
  if (ctrl) {
    if (cp == ' ') return kPlain[' '];
    if (cp >= 'a' && cp <= 'z') cp -= 32;
    if (cp == '6') cp = '^';
    if (cp == '-') cp = '_';
    if (cp > '@' && cp <= '_') return kPlain[cp & 0x1F];
    return 0;  // Ctrl with a digit or punctuation: nothing on the PC keyboard
  }
  return kPlain[cp];
}
}  // namespace

std::uint16_t key_word_for_char(std::uint8_t c) {
  if (c < 0x80) return kPlain[c];
  return c;
}

std::uint16_t key_word_for_alt(std::uint8_t c) {
  if (c >= 0x80) return 0;
  if (c == ' ') return kPlain[' '];
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))
    return static_cast<std::uint16_t>(kScan[c] << 8);
  if (c < 0x21 || c == 0x7F) return 0;
  int scan = kScan[c];
  if (scan >= 0x02 && scan <= 0x0D) return static_cast<std::uint16_t>((0x78 + scan - 2) << 8);
  return 0;
}

void KeyDecoder::feed(const std::uint8_t* data, std::size_t n, std::int64_t now_ms,
                      std::deque<std::uint16_t>& keys) {
  expire(now_ms, keys);
  if (skipping_ && now_ms >= due_ms_) skipping_ = false;  // a pause ends a runaway sequence
  if (n == 0) return;
  if (held_.empty()) {
    std::size_t used = parse(data, n, false, keys);
    if (used < n) held_.assign(reinterpret_cast<const char*>(data) + used, n - used);
  } else {
    held_.append(reinterpret_cast<const char*>(data), n);
    std::size_t used =
        parse(reinterpret_cast<const std::uint8_t*>(held_.data()), held_.size(), false, keys);
    held_.erase(0, used);
  }
  if (!held_.empty() || skipping_) due_ms_ = now_ms + esc_timeout_ms_;
}

int KeyDecoder::ms_until_due(std::int64_t now_ms) const {
  if (held_.empty()) return -1;
  std::int64_t left = due_ms_ - now_ms;
  if (left <= 0) return 0;
  return left > 1000000 ? 1000000 : static_cast<int>(left);
}

bool KeyDecoder::expire(std::int64_t now_ms, std::deque<std::uint16_t>& keys) {
  if (held_.empty() || now_ms < due_ms_) return false;
  flush(keys);
  return true;
}

void KeyDecoder::flush(std::deque<std::uint16_t>& keys) {
  if (held_.empty()) return;
  parse(reinterpret_cast<const std::uint8_t*>(held_.data()), held_.size(), true, keys);
  held_.clear();
}

std::size_t KeyDecoder::parse(const std::uint8_t* p, std::size_t n, bool at_end,
                              std::deque<std::uint16_t>& keys) {
  std::size_t i = 0;
  while (i < n) {
    std::uint8_t c = p[i];
    if (skipping_) {
      // The rest of an over-long sequence: parameters and intermediates up to the final byte.
      if (c >= 0x20 && c <= 0x3F) {
        ++i;
        continue;
      }
      skipping_ = false;
      if (c >= 0x40 && c <= 0x7E) ++i;
      continue;
    }
    if (c < 0x80 && c != 0x1B) {
      push(keys, kPlain[c]);
      ++i;
      continue;
    }
    std::size_t used = c == 0x1B ? parse_escape(p + i, n - i, at_end, keys)
                                 : parse_utf8(p + i, n - i, at_end, keys);
    if (used == kNeedMore) break;
    i += used;
  }
  return i;
}

// p[0] is ESC. Returns the bytes used, or kNeedMore.
std::size_t KeyDecoder::parse_escape(const std::uint8_t* p, std::size_t n, bool at_end,
                                     std::deque<std::uint16_t>& keys) {
  if (n < 2) {
    if (!at_end) return kNeedMore;
    keys.push_back(kEscWord);  // a lone ESC
    return 1;
  }
  std::uint8_t b = p[1];
  if (b == '[' || b == 'O') {
    std::size_t r = b == '[' ? parse_csi(p + 2, n - 2, at_end, 0, keys)
                             : parse_ss3(p + 2, n - 2, at_end, 0, keys);
    if (r == kNeedMore) return kNeedMore;
    if (r == kNotSequence) {
      // Alt+[ has no BIOS key; Alt+O does.
      if (b == 'O') push(keys, key_word_for_alt('O'));
      return 2;
    }
    return 2 + r;
  }
  if (b == 0x1B) {
    // ESC ESC [ ... and ESC ESC O ...: Alt with a key that sends a sequence (Alt+F4).
    if (n < 3) {
      if (!at_end) return kNeedMore;
      keys.push_back(kEscWord);
      return 1;
    }
    std::uint8_t c = p[2];
    if (c == '[' || c == 'O') {
      std::size_t r = c == '[' ? parse_csi(p + 3, n - 3, at_end, kAlt, keys)
                               : parse_ss3(p + 3, n - 3, at_end, kAlt, keys);
      if (r == kNeedMore) return kNeedMore;
      if (r != kNotSequence) return 3 + r;
    }
    keys.push_back(kEscWord);  // Esc, then the second ESC starts afresh
    return 1;
  }
  if (b == '\t') {
    keys.push_back(kShiftTabWord);
    return 2;
  }
  if (b >= 0x80) {
    keys.push_back(kEscWord);  // Esc, then a typed character
    return 1;
  }
  // Alt + a character; Alt with a control key (Alt+Enter, Alt+Backspace, ...) gives nothing.
  if (b >= 0x20 && b < 0x7F) push(keys, key_word_for_alt(b));
  return 2;
}

// Bytes after ESC [. Returns the bytes used, kNeedMore, or kNotSequence.
std::size_t KeyDecoder::parse_csi(const std::uint8_t* p, std::size_t n, bool at_end, int mods,
                                  std::deque<std::uint16_t>& keys) {
  if (n == 0) return at_end ? kNotSequence : kNeedMore;
  if (p[0] == '[') {
    // Linux console: ESC [ [ A..E are F1..F5.
    if (n < 2) return at_end ? 1 : kNeedMore;
    std::uint8_t f = p[1];
    if (f >= 'A' && f <= 'E') {
      push(keys, named_word(static_cast<Named>(f - 'A'), mods));
      return 2;
    }
    return (f >= 0x40 && f <= 0x7E) ? 2 : 1;
  }
  int params[4] = {-1, -1, -1, -1};
  int count = 0, cur = -1;
  bool bad = false, sub = false;
  std::size_t i = 0;
  if (p[0] >= '<' && p[0] <= '?') {
    bad = true;  // a private report (we ask the terminal for none)
    i = 1;
  }
  for (; i < n; ++i) {
    std::uint8_t c = p[i];
    if (c >= '0' && c <= '9') {
      if (!sub) cur = cur < 0 ? c - '0' : (cur > 99999 ? cur : cur * 10 + (c - '0'));
    } else if (c == ';') {
      if (count < 4) params[count] = cur;
      ++count;
      cur = -1;
      sub = false;
    } else if (c == ':') {
      sub = true;  // sub-parameters: only the first value of each parameter counts
    } else if (c >= '<' && c <= '?') {
      bad = true;
    } else {
      break;
    }
    if (i >= kMaxSequence) {
      skipping_ = true;
      return i + 1;
    }
  }
  if (i == n) return at_end ? n : kNeedMore;
  std::uint8_t f = p[i];
  if (i == 0 && (f < 0x20 || f > 0x7E)) return kNotSequence;  // ESC [ then a control key
  if (f != '$' && f >= 0x20 && f <= 0x2F) {
    bad = true;  // intermediates: no key of ours has them
    while (i < n && p[i] >= 0x20 && p[i] <= 0x2F) {
      if (++i >= kMaxSequence) {
        skipping_ = true;
        return i;
      }
    }
    if (i == n) return at_end ? n : kNeedMore;
    f = p[i];
  }
  if (f != '$' && (f < 0x40 || f > 0x7E)) return i;  // torn: drop it, keep the byte that broke it
  if (count < 4) params[count] = cur;
  ++count;
  std::size_t used = i + 1;
  if (f == 'M' && !bad && i == 0) {
    // An X10 mouse report carries three raw bytes after ESC [ M.
    if (n < used + 3) return at_end ? n : kNeedMore;
    return used + 3;
  }
  if (bad) return used;
  const int p0 = params[0], p1 = params[1];
  mods |= mods_of(p1);
  switch (f) {
    case '~':
      if (p0 == 27) {
        push(keys, char_word(params[2], mods));  // modifyOtherKeys: ESC [ 27 ; m ; c ~
      } else if (shifted_tilde_key(p0) != Named::None) {
        push(keys, named_word(shifted_tilde_key(p0), mods | kShift));
      } else {
        push(keys, named_word(tilde_key(p0), mods));
      }
      break;
    case '$':
      push(keys, named_word(tilde_key(p0), mods | kShift));
      break;  // rxvt
    case '^':
      // rxvt: Ctrl+F1 ... Ctrl+F10 end in '^'; Ctrl+Shift+F1 ... as F11 ... F20 with '^' are
      // taken as Ctrl+F1 ...
      push(keys,
           named_word(shifted_tilde_key(p0) != Named::None ? shifted_tilde_key(p0) : tilde_key(p0),
                      mods | kCtrl));
      break;
    case '@':
      push(keys, named_word(tilde_key(p0), mods | kCtrl | kShift));
      break;
    case 'Z':
      keys.push_back(kShiftTabWord);
      break;
    case 'u':
      push(keys, char_word(p0, mods));
      break;  // ESC [ c ; m u
    case 'a':
      push(keys, named_word(Named::Up, mods | kShift));
      break;
    case 'b':
      push(keys, named_word(Named::Down, mods | kShift));
      break;
    case 'c':
      push(keys, named_word(Named::Right, mods | kShift));
      break;
    case 'd':
      push(keys, named_word(Named::Left, mods | kShift));
      break;
    default:
      push(keys, named_word(letter_key(f), mods));
      break;
  }
  return used;
}

// Bytes after ESC O. Returns the bytes used, kNeedMore, or kNotSequence.
std::size_t KeyDecoder::parse_ss3(const std::uint8_t* p, std::size_t n, bool at_end, int mods,
                                  std::deque<std::uint16_t>& keys) {
  std::size_t i = 0;
  int params[2] = {-1, -1};
  int count = 0;
  for (; i < n && ((p[i] >= '0' && p[i] <= '9') || p[i] == ';'); ++i) {
    if (i >= 8) return i;  // not a key: drop what came
    if (p[i] == ';') {
      ++count;
    } else if (count < 2) {
      int& v = params[count];
      v = v < 0 ? p[i] - '0' : v * 10 + (p[i] - '0');
    }
  }
  if (i == n) {
    if (i == 0) return at_end ? kNotSequence : kNeedMore;
    return at_end ? n : kNeedMore;
  }
  std::uint8_t f = p[i];
  if (f < 0x40 || f > 0x7E) return i == 0 ? kNotSequence : i;
  // Old xterm puts the modifier in the only parameter (ESC O 2 P), newer ones in the second.
  mods |= mods_of(count >= 1 ? params[1] : params[0]);
  static constexpr char kKeypad[] = "0123456789";
  if (f >= 'p' && f <= 'y') {
    push(keys, key_word_for_char(static_cast<std::uint8_t>(kKeypad[f - 'p'])));
  } else {
    switch (f) {
      case 'M':
        keys.push_back(kEnterWord);
        break;
      case 'j':
        push(keys, key_word_for_char('*'));
        break;
      case 'k':
        push(keys, key_word_for_char('+'));
        break;
      case 'l':
        push(keys, key_word_for_char(','));
        break;
      case 'm':
        push(keys, key_word_for_char('-'));
        break;
      case 'n':
        push(keys, key_word_for_char('.'));
        break;
      case 'o':
        push(keys, key_word_for_char('/'));
        break;
      case 'X':
        push(keys, key_word_for_char('='));
        break;
      case 'a':
        push(keys, named_word(Named::Up, mods | kCtrl));
        break;  // rxvt Ctrl+arrows
      case 'b':
        push(keys, named_word(Named::Down, mods | kCtrl));
        break;
      case 'c':
        push(keys, named_word(Named::Right, mods | kCtrl));
        break;
      case 'd':
        push(keys, named_word(Named::Left, mods | kCtrl));
        break;
      default:
        push(keys, named_word(letter_key(f), mods));
        break;
    }
  }
  return i + 1;
}

// p[0] is 0x80 or above. Returns the bytes used, or kNeedMore.
std::size_t KeyDecoder::parse_utf8(const std::uint8_t* p, std::size_t n, bool at_end,
                                   std::deque<std::uint16_t>& keys) {
  std::uint8_t c = p[0];
  std::size_t len;
  char32_t cp;
  if (c >= 0xC2 && c <= 0xDF) {
    len = 2;
    cp = c & 0x1F;
  } else if (c >= 0xE0 && c <= 0xEF) {
    len = 3;
    cp = c & 0x0F;
  } else if (c >= 0xF0 && c <= 0xF4) {
    len = 4;
    cp = c & 0x07;
  } else {
    return 1;  // not a lead byte
  }
  for (std::size_t k = 1; k < len; ++k) {
    if (k >= n) return at_end ? n : kNeedMore;
    if ((p[k] & 0xC0) != 0x80) return k;  // broken: drop it, keep the byte that broke it
    cp = (cp << 6) | (p[k] & 0x3F);
  }
  const bool overlong = (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000);
  if (overlong || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return len;
  int b = cp437_from_codepoint(cp);
  if (b >= 0x80) keys.push_back(static_cast<std::uint16_t>(b));
  return len;
}

// Key decoder: terminal byte sequences to BIOS key words, across split reads and timeouts.
#include "platform/keydecode.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "screen/video.h"

namespace {
// The code get_key makes of a BIOS word: ASCII, or scan code + 128 when ASCII is 0.
int code_of(std::uint16_t w) {
  // For example, 0x1E61 gives 0x61, the letter a, while 0x3B00 has no ASCII half and gives 0x3B |
  // 0x80 = 0xBB, or 187. The scan code is lost whenever there is an ASCII half.
  return (w & 0xFF) ? (w & 0xFF) : (((w >> 8) | 0x80) & 0xFF);
}

// The code of the extended key with BIOS scan code `scan`.
constexpr int ext(int scan) {
  // Must make the same number as code_of does for a word whose low byte is 0, since the tables
  // compare the two: ext(0x54) and code_of(0x5400) are both 0xD4.
  return (scan | 0x80) & 0xFF;
}

std::vector<int> codes(const std::deque<std::uint16_t>& keys) {
  std::vector<int> v;
  for (auto w : keys) v.push_back(code_of(w));
  return v;
}

// Feeds `bytes` in one read at time 0, then lets any lone ESC time out.
std::vector<int> decode(const std::string& bytes, KeyDecoder& d) {
  std::deque<std::uint16_t> keys;
  d.feed(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), 0, keys);
  // Time 1000 is far beyond the default quiet time of 50 ms, so whatever feed held back as
  // possibly unfinished is settled here.
  d.expire(1000, keys);
  return codes(keys);
}

// A new decoder for each call, so nothing left pending by one table row can change the next.
std::vector<int> decode(const std::string& bytes) {
  KeyDecoder d;
  return decode(bytes, d);
}

// `bytes` is a std::string so that a row can contain a zero byte, given with its length. `keys`
// holds the codes of code_of, not whole BIOS words, and is empty where the input must give no key.
struct Case {
  const char* name;
  std::string bytes;
  std::vector<int> keys;
};

const std::vector<Case>& cases() {
  static const std::vector<Case> k = {
      // Plain keys.
      {"text", "W1AW", {'W', '1', 'A', 'W'}},
      {"backspace DEL", "\x7f", {KEY_BACKSPACE}},
      {"backspace BS", "\x08", {KEY_BACKSPACE}},
      {"tab", "\t", {KEY_TAB}},
      {"enter", "\r", {KEY_ENTER}},
      {"ctrl+J is ctrl+enter", "\n", {KEY_CTRL_ENTER}},
      {"ctrl letters", std::string("\x01\x1a", 2), {1, 26}},
      {"NUL gives nothing", std::string("a\0b", 3), {'a', 'b'}},
      {"lone esc", "\x1b", {KEY_ESC}},
      {"esc esc", "\x1b\x1b", {KEY_ESC, KEY_ESC}},
      // Function keys in every dialect.
      {"F1 ss3", "\x1bOP", {KEY_F1}},
      {"F2 ss3", "\x1bOQ", {KEY_F2}},
      {"F3 ss3", "\x1bOR", {KEY_F3}},
      {"F4 ss3", "\x1bOS", {KEY_F4}},
      {"F1 rxvt", "\x1b[11~", {KEY_F1}},
      {"F2 rxvt", "\x1b[12~", {KEY_F2}},
      {"F3 rxvt", "\x1b[13~", {KEY_F3}},
      {"F4 rxvt", "\x1b[14~", {KEY_F4}},
      {"F1-F5 linux",
       "\x1b[[A\x1b[[B\x1b[[C\x1b[[D\x1b[[E",
       {KEY_F1, KEY_F2, KEY_F3, KEY_F4, KEY_F5}},
      {"F5-F10",
       "\x1b[15~\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~",
       {KEY_F5, KEY_F6, KEY_F7, KEY_F8, KEY_F9, KEY_F10}},
      // Editing and cursor keys.
      {"home", "\x1b[1~\x1b[H\x1bOH\x1b[7~", {KEY_HOME, KEY_HOME, KEY_HOME, KEY_HOME}},
      {"end", "\x1b[4~\x1b[F\x1bOF\x1b[8~", {KEY_END, KEY_END, KEY_END, KEY_END}},
      {"ins del pgup pgdn", "\x1b[2~\x1b[3~\x1b[5~\x1b[6~", {KEY_INS, KEY_DEL, KEY_PGUP, KEY_PGDN}},
      {"arrows csi", "\x1b[A\x1b[B\x1b[C\x1b[D", {KEY_UP, KEY_DOWN, KEY_RIGHT, KEY_LEFT}},
      {"arrows ss3", "\x1bOA\x1bOB\x1bOC\x1bOD", {KEY_UP, KEY_DOWN, KEY_RIGHT, KEY_LEFT}},
      {"shift+tab csi", "\x1b[Z", {KEY_SHIFT_TAB}},
      {"shift+tab esc tab", "\x1b\t", {KEY_SHIFT_TAB}},
      // Alt.
      {"alt+x", "\x1bx", {KEY_ALT_X}},
      {"alt+shift+x", "\x1bX", {KEY_ALT_X}},
      {"alt+digits",
       "\x1b"
       "1\x1b"
       "0\x1b-\x1b=",
       {ext(0x78), ext(0x81), ext(0x82), ext(0x83)}},
      {"alt+F4 modifier", "\x1b[1;3S", {KEY_ALT_F4}},
      {"alt+F4 esc prefix", "\x1b\x1b[14~", {KEY_ALT_F4}},
      {"alt+F4 esc prefix ss3", "\x1b\x1bOS", {KEY_ALT_F4}},
      {"alt+punctuation has no key", "\x1b;\x1b[", {}},
      {"alt+enter has no key", "\x1b\r", {}},
      // Modifiers.
      {"shift+F1", "\x1b[1;2P", {ext(0x54)}},
      {"ctrl+F1", "\x1b[1;5P", {ext(0x5E)}},
      {"alt+F1", "\x1b[1;3P", {ext(0x68)}},
      {"shift+F5", "\x1b[15;2~", {ext(0x58)}},
      {"ctrl+F10", "\x1b[21;5~", {ext(0x67)}},
      {"shift+F1 old xterm", "\x1bO2P", {ext(0x54)}},
      {"ctrl+left/right", "\x1b[1;5D\x1b[1;5C", {ext(0x73), ext(0x74)}},
      {"ctrl+home/end", "\x1b[1;5H\x1b[1;5F", {ext(0x77), ext(0x75)}},
      // get_key sets bit 7 of the scan code: Ctrl+PgUp (0x84) reads as 132.
      {"ctrl+pgup/pgdn", "\x1b[5;5~\x1b[6;5~", {ext(0x84), ext(0x76)}},
      {"shift+arrow is the arrow", "\x1b[1;2A", {KEY_UP}},
      {"alt/ctrl+up have no key", "\x1b[1;3A\x1b[1;5A\x1b\x1b[A", {}},
      {"ctrl+enter modifyOtherKeys", "\x1b[27;5;13~", {KEY_CTRL_ENTER}},
      {"ctrl+enter csi u", "\x1b[13;5u", {KEY_CTRL_ENTER}},
      {"shift+tab modifyOtherKeys", "\x1b[27;2;9~", {KEY_SHIFT_TAB}},
      {"alt+x csi u", "\x1b[120;3u", {KEY_ALT_X}},
      {"rxvt shift/ctrl", "\x1b[2$\x1b[11^\x1bOd\x1b[a", {KEY_INS, ext(0x5E), ext(0x73), KEY_UP}},
      {"keypad application", "\x1bOM\x1bOp\x1bOy\x1bOk", {KEY_ENTER, '0', '9', '+'}},
      // UTF-8 text.
      {"utf8 latin", "\xc3\xa9\xc3\xb1\xc2\xb0", {0x82, 0xA4, 0xF8}},
      {"utf8 box and shade", "\xe2\x94\x80\xe2\x96\x92", {0xC4, 0xB1}},
      {"utf8 look-alike beta", "\xce\xb2", {0xE1}},
      {"utf8 with no cp437 char", "a\xe2\x82\xac\xf0\x9f\x98\x80z", {'a', 'z'}},
      {"esc then utf8", "\x1b\xc3\xa9", {KEY_ESC, 0x82}},
      {"high ASCII collides with up", "\xe2\x95\x9a", {KEY_UP}},  // CP437 200
      // Several keys in one read.
      {"burst", "AB\x1b[A\x1bOPx\r", {'A', 'B', KEY_UP, KEY_F1, 'x', KEY_ENTER}},
      // Unknown and broken input: dropped, nothing after it lost.
      {"unknown tilde", "\x1b[99~x", {'x'}},
      // F11 and F12 send what the Linux console and rxvt send for Shift+F1 and Shift+F2.
      {"F11 F12 are shift+F1 shift+F2", "\x1b[23~\x1b[24~x", {ext(0x54), ext(0x55), 'x'}},
      {"F11 F20 gaps have no key", "\x1b[27~\x1b[30~\x1b[35~x", {'x'}},
      {"paste markers", "\x1b[200~\x1b[201~x", {'x'}},
      {"device report", "\x1b[?1;2cx", {'x'}},
      {"focus events", "\x1b[I\x1b[Ox", {'x'}},
      {"intermediates", "\x1b[5 qx", {'x'}},
      {"unknown final", "\x1b[1;2;3;4;5;6xy", {'y'}},
      {"x10 mouse report", "\x1b[M !!x", {'x'}},
      {"unknown ss3", "\x1bOzx", {'x'}},
      {"torn by enter", "\x1b[1;\r", {KEY_ENTER}},
      {"torn by esc", "\x1b[12\x1b[A", {KEY_UP}},
      {"over-long sequence", "\x1b[" + std::string(200, '1') + "~z", {'z'}},
      {"bad utf8 lead",
       "\xff\xfe"
       "a",
       {'a'}},
      {"utf8 cut short",
       "\xc3(\xe2\x82"
       "A",
       {'(', 'A'}},
      {"utf8 overlong",
       "\xc0\xaf\xe0\x80\xaf"
       "b",
       {'b'}},
      {"utf8 surrogate",
       "\xed\xa0\x80"
       "c",
       {'c'}},
  };
  return k;
}

TEST(KeyDecoder, TableInOneRead) {
  for (const Case& c : cases()) EXPECT_EQ(decode(c.bytes), c.keys) << c.name;
}

// Every case split into two reads at every point, and fed one byte at a time, decodes the same
// as in one read when the pieces come within the quiet time.
TEST(KeyDecoder, TableSplitAcrossReads) {
  for (const Case& c : cases()) {
    // Both pieces hold at least one byte, so a row of a single byte has no cut and is covered only
    // by the byte-by-byte run below.
    for (std::size_t cut = 1; cut < c.bytes.size(); ++cut) {
      KeyDecoder d;
      std::deque<std::uint16_t> keys;
      const auto* p = reinterpret_cast<const std::uint8_t*>(c.bytes.data());
      d.feed(p, cut, 0, keys);
      // 20 ms after the first piece, still within the default 50 ms. After a longer gap a cut
      // behind ESC would rightly give a separate ESC key, and the row would no longer match.
      d.feed(p + cut, c.bytes.size() - cut, 20, keys);
      d.expire(1000, keys);
      EXPECT_EQ(codes(keys), c.keys) << c.name << " cut at " << cut;
    }
    KeyDecoder d;
    std::deque<std::uint16_t> keys;
    for (std::size_t i = 0; i < c.bytes.size(); ++i)
      d.feed(reinterpret_cast<const std::uint8_t*>(c.bytes.data()) + i, 1, 0, keys);
    // Needed for rows that end in a lone ESC, which gives no key until time has passed.
    d.expire(1000, keys);
    EXPECT_EQ(codes(keys), c.keys) << c.name << " byte by byte";
  }
}

// Ctrl+F1 ... Ctrl+F8 and Shift+F1 ... Shift+F8 (the CW messages) as each usual terminal sends
// them: xterm, the VTE-based terminals and konsole with the modifier parameter (F1-F4 as SS3 or
// CSI finals, F5-F8 as "~" codes), older konsole and xterm with the modifier as the SS3's only
// parameter, tmux as xterm does, rxvt with '^' and '$', and the Linux console, whose Shift+Fn
// are F11 ... F20 and whose Ctrl+Fn are the plain keys (nothing to tell them apart).
TEST(KeyDecoder, MessageKeysOfTheUsualTerminals) {
  struct Row {
    const char* terminal;
    std::vector<std::string> bytes;  // F1 ... F8 with the modifier
    int first_scan;                  // the BIOS scan code of the modifier with F1
  };
  const Row rows[] = {
      {"xterm/VTE/konsole/tmux ctrl",
       {"\x1b[1;5P", "\x1b[1;5Q", "\x1b[1;5R", "\x1b[1;5S", "\x1b[15;5~", "\x1b[17;5~",
        "\x1b[18;5~", "\x1b[19;5~"},
       0x5E},
      {"xterm/VTE/konsole/tmux shift",
       {"\x1b[1;2P", "\x1b[1;2Q", "\x1b[1;2R", "\x1b[1;2S", "\x1b[15;2~", "\x1b[17;2~",
        "\x1b[18;2~", "\x1b[19;2~"},
       0x54},
      {"old konsole ctrl",
       {"\x1bO5P", "\x1bO5Q", "\x1bO5R", "\x1bO5S", "\x1b[15;5~", "\x1b[17;5~", "\x1b[18;5~",
        "\x1b[19;5~"},
       0x5E},
      {"old VTE shift",
       {"\x1bO1;2P", "\x1bO1;2Q", "\x1bO1;2R", "\x1bO1;2S", "\x1b[15;2~", "\x1b[17;2~",
        "\x1b[18;2~", "\x1b[19;2~"},
       0x54},
      {"rxvt ctrl",
       {"\x1b[11^", "\x1b[12^", "\x1b[13^", "\x1b[14^", "\x1b[15^", "\x1b[17^", "\x1b[18^",
        "\x1b[19^"},
       0x5E},
      {"rxvt and linux console shift",
       {"\x1b[23~", "\x1b[24~", "\x1b[25~", "\x1b[26~", "\x1b[28~", "\x1b[29~", "\x1b[31~",
        "\x1b[32~"},
       0x54},
      {"rxvt ctrl+shift as F11 ...",
       {"\x1b[23^", "\x1b[24^", "\x1b[25^", "\x1b[26^", "\x1b[28^", "\x1b[29^", "\x1b[31^",
        "\x1b[32^"},
       0x5E},
  };
  for (const Row& r : rows) {
    ASSERT_EQ(r.bytes.size(), 8u) << r.terminal;
    std::string all;
    std::vector<int> expected;
    for (int n = 0; n < 8; ++n) {
      EXPECT_EQ(decode(r.bytes[static_cast<std::size_t>(n)]),
                std::vector<int>{ext(r.first_scan + n)})
          << r.terminal << " F" << n + 1;
      all += r.bytes[static_cast<std::size_t>(n)];
      expected.push_back(ext(r.first_scan + n));
    }
    EXPECT_EQ(decode(all), expected) << r.terminal << " in one read";
  }
}

// Whole words are checked here because code_of hides the scan code. The letters a and A share scan
// code 0x1E and differ only in the low byte; Enter and Ctrl+Enter share 0x1C. A character from
// UTF-8 text has scan code 0, as in 0x0082.
TEST(KeyDecoder, BiosWords) {
  struct W {
    std::string bytes;
    std::uint16_t word;
  } table[] = {
      {"a", 0x1E61},      {"A", 0x1E41},      {"\r", 0x1C0D},        {"\n", 0x1C0A},
      {"\x7f", 0x0E08},   {"\t", 0x0F09},     {"1", 0x0231},         {"\x1bx", 0x2D00},
      {"\x1b[Z", 0x0F00}, {"\x1bOP", 0x3B00}, {"\x1b[1;3S", 0x6B00}, {"\xc3\xa9", 0x0082},
  };
  for (const W& w : table) {
    KeyDecoder d;
    std::deque<std::uint16_t> keys;
    d.feed(reinterpret_cast<const std::uint8_t*>(w.bytes.data()), w.bytes.size(), 0, keys);
    // Stops the test before keys[0] is read from an empty queue.
    ASSERT_EQ(keys.size(), 1u) << w.bytes;
    EXPECT_EQ(keys[0], w.word) << w.bytes;
  }
  // The lone ESC cannot be a table row, since the loop never lets time pass and the key would not
  // appear.
  KeyDecoder d;
  std::deque<std::uint16_t> keys;
  d.feed(reinterpret_cast<const std::uint8_t*>("\x1b"), 1, 0, keys);
  d.expire(100, keys);
  ASSERT_EQ(keys.size(), 1u);
  EXPECT_EQ(keys[0], 0x011B);
}

// The ESC is fed at 1000 and so falls due at 1050. At 1030 there are 20 ms left, at 1049 expire
// does nothing and returns false, and at exactly 1050 it gives the key and returns true. With
// nothing pending, ms_until_due answers -1 instead of a time.
TEST(KeyDecoder, LoneEscWaitsForTheQuietTime) {
  KeyDecoder d;  // 50 ms
  std::deque<std::uint16_t> keys;
  d.feed(reinterpret_cast<const std::uint8_t*>("\x1b"), 1, 1000, keys);
  EXPECT_TRUE(keys.empty());
  EXPECT_TRUE(d.pending());
  EXPECT_EQ(d.ms_until_due(1000), 50);
  EXPECT_EQ(d.ms_until_due(1030), 20);
  EXPECT_FALSE(d.expire(1049, keys));
  EXPECT_TRUE(keys.empty());
  EXPECT_TRUE(d.expire(1050, keys));
  EXPECT_EQ(codes(keys), std::vector<int>{KEY_ESC});
  EXPECT_FALSE(d.pending());
  EXPECT_EQ(d.ms_until_due(2000), -1);
}

// The A completes the sequence, so the key is there straight from feed, with no call of expire.
TEST(KeyDecoder, SequenceCompletedWithinQuietTime) {
  KeyDecoder d;
  std::deque<std::uint16_t> keys;
  d.feed(reinterpret_cast<const std::uint8_t*>("\x1b"), 1, 0, keys);
  d.feed(reinterpret_cast<const std::uint8_t*>("[A"), 2, 30, keys);
  EXPECT_EQ(codes(keys), std::vector<int>{KEY_UP});
}

TEST(KeyDecoder, KeyAfterQuietTimeIsNotAlt) {
  // The caller did not look at the clock between the reads: feed settles the old ESC first.
  KeyDecoder d;
  // The gap of 60 ms is past the quiet time. If feed joined the bytes without comparing times
  // first, the x would come out as Alt+X.
  std::deque<std::uint16_t> keys;
  d.feed(reinterpret_cast<const std::uint8_t*>("\x1b"), 1, 0, keys);
  d.feed(reinterpret_cast<const std::uint8_t*>("x"), 1, 60, keys);
  EXPECT_EQ(codes(keys), (std::vector<int>{KEY_ESC, 'x'}));
}

// The same two bytes are read both ways: with a quiet time of 10 ms a gap of 20 separates them
// into ESC and x, and with 200 ms a gap of 150 joins them into Alt+X.
TEST(KeyDecoder, QuietTimeIsConfigurable) {
  KeyDecoder d(10);
  std::deque<std::uint16_t> keys;
  d.feed(reinterpret_cast<const std::uint8_t*>("\x1b"), 1, 0, keys);
  EXPECT_EQ(d.ms_until_due(0), 10);
  d.feed(reinterpret_cast<const std::uint8_t*>("x"), 1, 20, keys);
  EXPECT_EQ(codes(keys), (std::vector<int>{KEY_ESC, 'x'}));
  d.set_esc_timeout(200);
  keys.clear();
  // The clock may start from 0 again because the x left nothing pending; only the gap up to the
  // next feed counts.
  d.feed(reinterpret_cast<const std::uint8_t*>("\x1b"), 1, 0, keys);
  d.feed(reinterpret_cast<const std::uint8_t*>("x"), 1, 150, keys);
  EXPECT_EQ(codes(keys), std::vector<int>{KEY_ALT_X});
}

// Input that stops half way must be settled by the timeout and must not swallow the next key. What
// remains depends on where it stopped: ESC O becomes Alt+O, ESC [ gives nothing because that Alt
// key has no code, and an ESC before a cut UTF-8 character is still given while the partial
// character is dropped.
TEST(KeyDecoder, UnfinishedInputSettledAtTimeout) {
  struct T {
    const char* name;
    std::string first;
    std::vector<int> keys;  // after the quiet time and then "a"
  } table[] = {
      {"torn csi", "\x1b[1;", {'a'}},
      {"esc O alone is alt+O", "\x1bO", {ext(0x18), 'a'}},
      {"esc [ alone", "\x1b[", {'a'}},
      {"esc esc [", "\x1b\x1b[", {KEY_ESC, 'a'}},
      {"utf8 lead alone", "\xc3", {'a'}},
      {"esc then utf8 lead", "\x1b\xe2\x94", {KEY_ESC, 'a'}},
      {"runaway sequence", "\x1b[" + std::string(100, ';'), {'a'}},
  };
  for (const T& t : table) {
    KeyDecoder d;
    std::deque<std::uint16_t> keys;
    d.feed(reinterpret_cast<const std::uint8_t*>(t.first.data()), t.first.size(), 0, keys);
    d.expire(100, keys);
    // Fed after the quiet time, so the a must arrive as itself and not as the end of the old
    // sequence or part of the old character.
    d.feed(reinterpret_cast<const std::uint8_t*>("a"), 1, 200, keys);
    EXPECT_EQ(codes(keys), t.keys) << t.name;
    EXPECT_FALSE(d.pending()) << t.name;
  }
}

// flush and reset both empty the decoder without looking at the clock, but flush gives the held
// key while reset throws the input away.
TEST(KeyDecoder, FlushAndReset) {
  KeyDecoder d;
  std::deque<std::uint16_t> keys;
  d.feed(reinterpret_cast<const std::uint8_t*>("\x1b"), 1, 0, keys);
  d.flush(keys);
  EXPECT_EQ(codes(keys), std::vector<int>{KEY_ESC});
  keys.clear();
  d.feed(reinterpret_cast<const std::uint8_t*>("\x1b["), 2, 0, keys);
  d.reset();
  EXPECT_FALSE(d.pending());
  // Only 1 ms later, so the timeout cannot be what ended the old sequence. Had reset kept the ESC
  // [, this byte would complete it as the up arrow.
  d.feed(reinterpret_cast<const std::uint8_t*>("A"), 1, 1, keys);
  EXPECT_EQ(codes(keys), std::vector<int>{'A'});
}

// Random bytes in random pieces never crash the decoder, every key it gives is a real code,
// and it decodes a plain arrow key correctly right after.
TEST(KeyDecoder, GarbageIsHarmless) {
  // The seed is fixed and the numbers are used directly, and the standard defines the output of
  // mt19937, so a failing round can be repeated exactly.
  std::mt19937 rng(12345);
  // Bytes that start, continue and end sequences. Two of three bytes are drawn from here on
  // average, as evenly random bytes would seldom form anything that gets deep into the decoder.
  const std::string alphabet = "\x1b[O;0123456789~ABCDPQRSZu$^@\xc3\xa9\xe2\x94\x80\r\t\x7f";
  for (int round = 0; round < 300; ++round) {
    // Quiet times from 0 to 59 ms, so waiting not at all is covered too.
    KeyDecoder d(static_cast<int>(rng() % 60));
    std::deque<std::uint16_t> keys;
    std::int64_t now = 0;
    for (int piece = 0; piece < 20; ++piece) {
      std::string bytes;
      // May be 0, which makes feed take an empty read.
      int len = static_cast<int>(rng() % 40);
      for (int i = 0; i < len; ++i)
        bytes += (rng() % 3) ? alphabet[rng() % alphabet.size()] : static_cast<char>(rng() % 256);
      // Steps of 0 to 79 ms fall on both sides of the quiet time, so sequences are sometimes
      // joined across pieces and sometimes settled between them.
      now += rng() % 80;
      d.feed(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), now, keys);
      // This may look ahead by up to 79 ms, so the next feed can carry an earlier time than the
      // last expire, and the decoder has to cope with that.
      if (rng() % 2) d.expire(now + rng() % 80, keys);
    }
    for (auto w : keys) {
      int code = code_of(w);
      ASSERT_GE(code, 1);
      ASSERT_LE(code, 255);
    }
    // Longer than any quiet time used here, so the expire settles whatever the last piece left
    // open. Without it, the ESC of the arrow could meet an unfinished sequence.
    now += 1000;
    d.expire(now, keys);
    // Drops the keys of the random input, including one that expire may just have added, so that
    // only the arrow is compared.
    keys.clear();
    d.feed(reinterpret_cast<const std::uint8_t*>("\x1b[A"), 3, now + 2000, keys);
    EXPECT_EQ(codes(keys), std::vector<int>{KEY_UP}) << "round " << round;
  }
}
}  // namespace

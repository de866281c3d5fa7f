// The hand-over file temp.$$$: byte layout of a known call, round trips, refused calls.
#include "platform/handover.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "fresh_dir.h"
#include "platform/pcfile.h"

namespace {

using InTempDir = FreshDirTest;

TEST_F(InTempDir, WritesTheKnownBytesOfW1aw) {
  ASSERT_EQ(handover_write("W1AW"), 0);
  // 'W'+23, '1'+30, 'A'+37, 'W'+44, then a plain zero and zero fill to 11 bytes.
  const std::string expected("\x6E\x4F\x66\x83\0\0\0\0\0\0\0", 11);
  EXPECT_EQ(dir_.read(kHandoverFile), expected);
}

TEST_F(InTempDir, RewritingReplacesTheWholeFile) {
  // The old content is longer than the record, so a rewrite that only overwrote the start would
  // leave x's behind and fail the size check.
  dir_.write(kHandoverFile, std::string(40, 'x'));
  ASSERT_EQ(handover_write("K9X"), 0);
  std::string bytes = dir_.read(kHandoverFile);
  // Stops the test on a short file, because the decoder is handed a bare pointer and no length.
  ASSERT_EQ(bytes.size(), kHandoverBytes);
  char call[kHandoverBytes];
  ASSERT_TRUE(handover_decode(reinterpret_cast<const std::uint8_t*>(bytes.data()), call));
  EXPECT_STREQ(call, "K9X");
}

TEST_F(InTempDir, ALinkInPlaceOfTheFileIsLeftAsItIs) {
  TempDir outside;
  outside.write("target", "outside");
  // A link at either name, the final one or the one with ".new" added, must make the write refuse.
  for (const std::string& name :
       {std::string(kHandoverFile), std::string(kHandoverFile) + ".new"}) {
    SCOPED_TRACE(name);
    ASSERT_EQ(symlink(outside.file("target").c_str(), name.c_str()), 0);
    EXPECT_EQ(handover_write("W1AW"), kReplaceLink);
    EXPECT_EQ(outside.read("target"), "outside");
    EXPECT_TRUE(pc_file_is_link(name.c_str()));
    // Without this the first link would still be there in the second round and could cause the
    // refusal meant for the ".new" link.
    ASSERT_EQ(unlink(name.c_str()), 0);
  }
}

TEST(Handover, CallsRoundTrip) {
  for (const char* call : {"W1AW", "K", "VE3ABC/QRP", "N0CALL", "KH6/W1AW"}) {
    std::uint8_t bytes[kHandoverBytes];
    ASSERT_TRUE(handover_encode(call, bytes)) << call;
    // The end mark is stored unshifted: "K" becomes 75 + 23 = 98, then 0.
    EXPECT_EQ(bytes[std::strlen(call)], 0) << call;
    char back[kHandoverBytes];
    ASSERT_TRUE(handover_decode(bytes, back)) << call;
    EXPECT_STREQ(back, call);
  }
}

TEST(Handover, EveryCharacterAndPositionRoundTripsModulo256) {
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(handover_encode_char('A', i), static_cast<std::uint8_t>('A' + 23 + 7 * i));
    // Zero is left out because it ends the string. 233 at position 0 encodes to 256, stored as 0,
    // and still decodes here; only handover_encode refuses it.
    for (int c = 1; c < 256; ++c)
      ASSERT_EQ(static_cast<unsigned char>(
                    handover_decode_char(handover_encode_char(static_cast<char>(c), i), i)),
                c)
          << "char " << c << " at " << i;
  }
  // 0xF0 + 23 wraps round to 0x07.
  EXPECT_EQ(handover_encode_char('\xF0', 0), 0x07);
}

TEST(Handover, RefusesCallsThatDoNotFit) {
  std::uint8_t bytes[kHandoverBytes];
  EXPECT_FALSE(handover_encode("", bytes));
  // Ten characters is the limit, as the eleventh byte holds the zero.
  EXPECT_FALSE(handover_encode("ABCDEFGHIJK", bytes));  // 11 characters
  EXPECT_TRUE(handover_encode("ABCDEFGHIJ", bytes));    // 10
  // Character 233 at position 0 would be stored as zero and end the string.
  EXPECT_FALSE(handover_encode("\xE9", bytes));
  EXPECT_EQ(handover_write(""), kReplaceFailed);
}

TEST(Handover, DecodeWithoutTerminatorIsReported) {
  std::uint8_t bytes[kHandoverBytes];
  // The stored values run from 90 + 23 = 113 to 90 + 93 = 183, so none of the eleven is zero.
  for (int i = 0; i < 11; ++i) bytes[i] = handover_encode_char('Z', i);
  char call[kHandoverBytes];
  EXPECT_FALSE(handover_decode(bytes, call));
  // Even on failure the buffer holds a terminated string, cut to ten characters.
  EXPECT_STREQ(call, "ZZZZZZZZZZ");
}

}  // namespace

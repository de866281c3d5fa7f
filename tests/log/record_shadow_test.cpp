// The copy of a field table's variables: it tells a changed variable of any field, puts every
// one back, and passes over what the table does not name.
#include "log/record_shadow.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

struct Record {
  char call[13];
  char band[7];
  unsigned char block[5];
  char note[4];  // not in the table
};
Record rec;

// The fourth row has a length of 4 but a null variable, so a copy that went by length alone would
// read through a null pointer.
const FieldDesc kTable[] = {
    {'S', 'S', 'D', sizeof rec.call, 1, rec.call},
    {'S', 'N', 'N', sizeof rec.band, 0, rec.band},
    {'B', 'N', 'N', sizeof rec.block, 0, rec.block},
    {'S', 'N', 'N', 4, 0, nullptr},  // a field without a variable
    {'E', 'N', 'N', 0, 0, nullptr},
};

// Sets all 29 bytes of the shared record, so no test depends on what an earlier one left there;
// the 13 and 7 take in the literals' terminators.
void fill() {
  std::memcpy(rec.call, "W1AW        ", 13);
  std::memcpy(rec.band, "20    ", 7);
  std::memcpy(rec.block, "\x01\x00\x02\x00\x03", 5);
  std::memcpy(rec.note, "abc", 4);
}

// Takes the length from the record, because the block holds zero bytes that would end a C string
// early.
std::string bytes() {
  return std::string(reinterpret_cast<const char*>(&rec), sizeof rec);
}

TEST(RecordShadow, TellsAChangeOfEachFieldAndPutsEveryFieldBack) {
  struct Case {
    const char* what;
    void (*change)();
  };
  // The changes at call[12] and block[3] lie at or beyond a zero byte, where a string comparison
  // would miss them.
  const Case cases[] = {
      {"first character of the call", [] { rec.call[0] = 'K'; }},
      {"terminator of the call", [] { rec.call[12] = 'X'; }},
      {"the band", [] { rec.band[1] = '5'; }},
      {"a zero byte of the block", [] { rec.block[3] = 0x7F; }},
      {"the last byte of the block", [] { rec.block[4] = 0; }},
  };
  for (const Case& c : cases) {
    fill();
    const std::string before = bytes();
    // The copy must be taken after fill() and before the change, since it is the state that
    // restore() returns to.
    const RecordShadow shadow(kTable);
    EXPECT_TRUE(shadow.matches()) << c.what;
    c.change();
    EXPECT_FALSE(shadow.matches()) << c.what;
    shadow.restore();
    EXPECT_TRUE(shadow.matches()) << c.what;
    EXPECT_EQ(bytes(), before) << c.what;
  }
}

TEST(RecordShadow, LeavesWhatTheTableDoesNotName) {
  fill();
  const RecordShadow shadow(kTable);
  std::memcpy(rec.note, "xyz", 4);
  EXPECT_TRUE(shadow.matches());
  rec.call[3] = '9';
  shadow.restore();
  EXPECT_STREQ(rec.note, "xyz");
  EXPECT_EQ(rec.call[3], 'W');
}

TEST(RecordShadow, NoTableIsAnEmptyCopy) {
  fill();
  const RecordShadow shadow(nullptr);
  rec.call[0] = 'K';
  EXPECT_TRUE(shadow.matches());
  shadow.restore();
  EXPECT_EQ(rec.call[0], 'K');
}

TEST(RecordKept, PutsTheVariablesBackWhenItGoes) {
  fill();
  const std::string before = bytes();
  {
    // The inner braces end this object's life before the check below, so its destructor does the
    // restoring.
    const RecordKept kept(kTable);
    std::memcpy(rec.call, "K9XYZ       ", 13);
    rec.block[0] = 9;
  }
  EXPECT_EQ(bytes(), before);
}

}  // namespace

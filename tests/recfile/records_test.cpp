// The record operations and field tables: adding, finding in every mode, stepping, reading,
// rewriting with its undo of key changes, deleting, record number reuse, packing and unpacking.
#include <gtest/gtest.h>

#include "recfile/fields.h"
#include "recfile_support.h"

namespace {

std::uint8_t buffer[4000];

class Log : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = dir_.file("sweep.dat");
    ASSERT_EQ(kf_create(&file_, path_.c_str(), buffer, sizeof buffer), 0);
  }
  void TearDown() override { kf_close(&file_); }
  int add(const std::string& call, const std::string& section, int serial) {
    row_.fill(call, section, serial);
    return kf_add(&file_, row_.t);
  }
  std::int32_t current() { return state_of(file_).current_record; }
  std::string read_call() {
    SsRow r;
    EXPECT_EQ(kf_read(&file_, r.t), 0);
    return r.field(0);
  }
  TempDir dir_;
  std::string path_;
  KeyFile file_;
  SsRow row_;
};

TEST_F(Log, AddReadAndRecordNumbers) {
  ASSERT_EQ(add("W1AW        ", "CT ", 1), 0);
  EXPECT_EQ(current(), 1);
  ASSERT_EQ(add("K1XX        ", "CT ", 2), 0);
  ASSERT_EQ(add("N0CALL      ", "MN ", 3), 0);
  EXPECT_EQ(current(), 3);
  SsRow back;
  ASSERT_EQ(kf_read(&file_, back.t), 0);
  EXPECT_EQ(back.line(), row_.line());

  // Deleting the second and adding a fourth reuses number 2.
  ASSERT_EQ(kf_find(&file_, 1, "K1XX        ", 'S', KF_FIND_EXACT), 0);
  EXPECT_EQ(current(), 2);
  ASSERT_EQ(kf_delete(&file_, row_.t), 0);
  EXPECT_EQ(current(), -1);
  EXPECT_EQ(kf_read(&file_, back.t), KF_NO_CURRENT);
  ASSERT_EQ(add("AA1A        ", "EMA", 4), 0);
  EXPECT_EQ(current(), 2);
  ASSERT_EQ(add("AA2A        ", "EMA", 5), 0);
  EXPECT_EQ(current(), 4);  // the counter never went back
  EXPECT_EQ(walk_fault(path_), "");
}

TEST_F(Log, UniqueKeyTakenStoresNothingAndFreesTheNumber) {
  ASSERT_EQ(add("W1AW        ", "CT ", 1), 0);
  EXPECT_EQ(add("W1AW        ", "NH ", 2), KF_DUPLICATE);
  // Nothing of the refused record stays: no section entry NH, no second sequence entry.
  EXPECT_EQ(kf_find(&file_, 2, "NH ", 'S', KF_FIND_EXACT), -1);
  EXPECT_EQ(kf_step(&file_, 3, KF_STEP_LAST), 0);
  EXPECT_EQ(current(), 1);
  // Its number 2 is free: the next record takes it.
  ASSERT_EQ(kf_step(&file_, 18, KF_STEP_FIRST), 0);
  EXPECT_EQ(current(), 2);
  ASSERT_EQ(add("K1XX        ", "NH ", 3), 0);
  EXPECT_EQ(current(), 2);
  EXPECT_EQ(kf_step(&file_, 18, KF_STEP_FIRST), -1);
  EXPECT_EQ(walk_fault(path_), "");
}

TEST_F(Log, FindModes) {
  ASSERT_EQ(add("AA1A", "CT ", 1), 0);
  ASSERT_EQ(add("CC1C", "CT ", 2), 0);
  ASSERT_EQ(add("EE1E", "NH ", 3), 0);
  struct Case {
    const char* key;
    int mode;
    int result;
    const char* call;  // the current record's call, "" for none
  };
  const Case cases[] = {
      {"CC1C", KF_FIND_EXACT, 0, "CC1C"},
      {"BB1B", KF_FIND_EXACT, -1, ""},
      {"CC1C", KF_FIND_AFTER, 0, "EE1E"},
      {"BB1B", KF_FIND_AFTER, 0, "CC1C"},
      {"EE1E", KF_FIND_AFTER, -1, ""},
      {"ZZ", KF_FIND_AFTER, -1, ""},
      {"CC1C", KF_FIND_AT_OR_AFTER, 0, "CC1C"},
      {"BB1B", KF_FIND_AT_OR_AFTER, KF_FOUND_GREATER, "CC1C"},
      {"ZZ", KF_FIND_AT_OR_AFTER, -1, ""},
      {"CC1C", KF_FIND_BEFORE, 0, "AA1A"},
      {"DD", KF_FIND_BEFORE, 0, "CC1C"},
      {"ZZ", KF_FIND_BEFORE, 0, "EE1E"},
      {"AA1A", KF_FIND_BEFORE, -1, ""},
      {"CC1C", KF_FIND_AT_OR_BEFORE, 0, "CC1C"},
      {"DD", KF_FIND_AT_OR_BEFORE, KF_FOUND_SMALLER, "CC1C"},
      {"ZZ", KF_FIND_AT_OR_BEFORE, KF_FOUND_SMALLER, "EE1E"},
      {"A", KF_FIND_AT_OR_BEFORE, -1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " mode " + std::to_string(c.mode));
    EXPECT_EQ(kf_find(&file_, 1, c.key, 'S', c.mode), c.result);
    if (*c.call) {
      ASSERT_NE(current(), -1);
      EXPECT_EQ(read_call(), c.call);
    } else {
      EXPECT_EQ(current(), -1);
    }
  }
  // A key type other than 'S' finds nothing in modes 1 to 3.
  for (int mode : {1, 2, 3}) EXPECT_EQ(kf_find(&file_, 1, "CC1C", 'I', mode), -1);
  EXPECT_EQ(kf_find(&file_, 1, "CC1C", 'S', 9), 1);  // other modes: the status itself
  EXPECT_EQ(current(), -1);
  EXPECT_EQ(kf_find(&file_, 21, "CC1C", 'S', 1), KF_BAD_ARGUMENT);
}

TEST_F(Log, DuplicatesAndStepping) {
  ASSERT_EQ(add("K1XX", "CT ", 1), 0);
  ASSERT_EQ(add("W1AW", "CT ", 2), 0);
  ASSERT_EQ(add("AA1A", "EMA", 3), 0);
  ASSERT_EQ(kf_find(&file_, 2, "CT ", 'S', KF_FIND_EXACT), 0);
  EXPECT_EQ(current(), 1);
  ASSERT_EQ(kf_step(&file_, 2, KF_STEP_NEXT), 0);
  EXPECT_EQ(current(), 2);
  ASSERT_EQ(kf_step(&file_, 2, KF_STEP_NEXT), 0);  // then the next section
  EXPECT_EQ(current(), 3);
  EXPECT_EQ(kf_step(&file_, 2, KF_STEP_NEXT), -1);
  EXPECT_EQ(current(), -1);
  // Call order; the cursor continues from the record found.
  ASSERT_EQ(kf_step(&file_, 1, KF_STEP_FIRST), 0);
  EXPECT_EQ(read_call(), "AA1A");
  ASSERT_EQ(kf_step(&file_, 1, KF_STEP_NEXT), 0);
  EXPECT_EQ(read_call(), "K1XX");
  ASSERT_EQ(kf_step(&file_, 1, KF_STEP_LAST), 0);
  EXPECT_EQ(read_call(), "W1AW");
  ASSERT_EQ(kf_step(&file_, 1, KF_STEP_PREV), 0);
  EXPECT_EQ(read_call(), "K1XX");
  EXPECT_EQ(kf_step(&file_, 1, 7), 0);  // other kinds move nothing
  EXPECT_EQ(read_call(), "K1XX");
  EXPECT_EQ(kf_step(&file_, 4, KF_STEP_LAST), -1);
  EXPECT_EQ(kf_step(&file_, 4, KF_STEP_FIRST), -1);
  ASSERT_EQ(kf_step(&file_, 1, KF_STEP_FIRST), 0);
  EXPECT_EQ(kf_step(&file_, 1, KF_STEP_PREV), -1);
  // After kf_add, every key index continues from the new record.
  ASSERT_EQ(add("N0CALL", "MN ", 4), 0);
  ASSERT_EQ(kf_step(&file_, 1, KF_STEP_NEXT), 0);
  EXPECT_EQ(read_call(), "W1AW");
  ASSERT_EQ(kf_step(&file_, 3, KF_STEP_PREV), 0);
  EXPECT_EQ(read_call(), "AA1A");
}

// A walk of the whole log between two keys of the operator (paging, then a change) leaves the
// record and every index's place as they were, also among duplicates and across leaves.
TEST_F(Log, APositionKeptAcrossAWalkIsTheSameAfterIt) {
  const char* sections[] = {"CT ", "EMA", "ME "};
  for (int i = 1; i <= 300; i++) ASSERT_EQ(add(numbered("K", i), sections[i % 3], i), 0);
  // Call order at K150, section order at the third contact in EMA; then what each order gives
  // after that.
  auto stand = [&] {
    ASSERT_EQ(kf_find(&file_, 1, "K150", 'S', KF_FIND_EXACT), 0);
    ASSERT_EQ(kf_find(&file_, 2, "EMA", 'S', KF_FIND_EXACT), 0);
    ASSERT_EQ(kf_step(&file_, 2, KF_STEP_NEXT), 0);
    ASSERT_EQ(kf_step(&file_, 2, KF_STEP_NEXT), 0);
  };
  stand();
  const std::int32_t standing = current();
  ASSERT_EQ(kf_step(&file_, 2, KF_STEP_NEXT), 0);
  const std::int32_t next_in_section = current();
  stand();
  ASSERT_EQ(kf_step(&file_, 1, KF_STEP_PREV), 0);
  const std::int32_t before_in_call = current();
  stand();
  KfPosition kept;
  kf_save_position(&file_, &kept);
  int walked = 0;
  for (int rc = kf_step(&file_, 3, KF_STEP_FIRST); rc == 0; rc = kf_step(&file_, 3, KF_STEP_NEXT)) {
    read_call();
    walked++;
  }
  ASSERT_EQ(walked, 300);
  ASSERT_EQ(kf_find(&file_, 1, "K7", 'S', KF_FIND_EXACT), 0);
  kf_restore_position(&file_, kept);
  EXPECT_EQ(current(), standing);
  EXPECT_EQ(read_call(), numbered("K", standing));
  // Each index steps on from its own place.
  ASSERT_EQ(kf_step(&file_, 2, KF_STEP_NEXT), 0);
  EXPECT_EQ(current(), next_in_section);
  kf_restore_position(&file_, kept);
  ASSERT_EQ(kf_step(&file_, 1, KF_STEP_PREV), 0);
  EXPECT_EQ(current(), before_in_call);
  // A change goes to the contact that was current.
  kf_restore_position(&file_, kept);
  row_.fill(numbered("K", standing), "NH ", standing);
  ASSERT_EQ(kf_rewrite(&file_, row_.t), 0);
  ASSERT_EQ(kf_find(&file_, 1, numbered("K", standing).c_str(), 'S', KF_FIND_EXACT), 0);
  SsRow r;
  ASSERT_EQ(kf_read(&file_, r.t), 0);
  EXPECT_STREQ(r.field(1), "NH ");
  EXPECT_EQ(walk_fault(path_), "");
}

TEST_F(Log, DeleteLeavesCursorsBetweenNeighbours) {
  ASSERT_EQ(add("AA1A", "CT ", 1), 0);
  ASSERT_EQ(add("BB1B", "CT ", 2), 0);
  ASSERT_EQ(add("CC1C", "CT ", 3), 0);
  ASSERT_EQ(kf_find(&file_, 1, "BB1B", 'S', KF_FIND_EXACT), 0);
  ASSERT_EQ(kf_delete(&file_, row_.t), 0);
  ASSERT_EQ(kf_step(&file_, 1, KF_STEP_NEXT), 0);
  EXPECT_EQ(read_call(), "CC1C");
  ASSERT_EQ(kf_find(&file_, 1, "CC1C", 'S', KF_FIND_EXACT), 0);
  ASSERT_EQ(kf_delete(&file_, row_.t), 0);
  ASSERT_EQ(kf_step(&file_, 3, KF_STEP_PREV), 0);  // by entry order: the one before it
  EXPECT_EQ(read_call(), "AA1A");
  EXPECT_EQ(kf_delete(&file_, row_.t), 0);
  EXPECT_EQ(kf_delete(&file_, row_.t), KF_NO_CURRENT);
  EXPECT_EQ(walk_fault(path_), "");
}

TEST_F(Log, RewriteChangesKeysAndRefusesATakenUniqueKey) {
  ASSERT_EQ(add("AA1A", "CT ", 1), 0);
  ASSERT_EQ(add("BB1B", "NH ", 2), 0);
  ASSERT_EQ(kf_find(&file_, 1, "AA1A", 'S', KF_FIND_EXACT), 0);
  SsRow r;
  ASSERT_EQ(kf_read(&file_, r.t), 0);
  std::string before = r.line();
  // Change the section (duplicates key) and the call (unique) together.
  r.set(0, "AA9Z");
  r.set(1, "VT ");
  r.set(4, "Q");
  ASSERT_EQ(kf_rewrite(&file_, r.t), 0);
  EXPECT_EQ(current(), 1);
  EXPECT_EQ(kf_find(&file_, 1, "AA1A", 'S', KF_FIND_EXACT), -1);
  EXPECT_EQ(kf_find(&file_, 2, "CT ", 'S', KF_FIND_EXACT), -1);
  ASSERT_EQ(kf_find(&file_, 2, "VT ", 'S', KF_FIND_EXACT), 0);
  SsRow back;
  ASSERT_EQ(kf_read(&file_, back.t), 0);
  EXPECT_EQ(back.line(), r.line());
  EXPECT_EQ(walk_fault(path_), "");

  // Now take record 2's call: refused, and record 1 keeps its keys and its body.
  std::string stored = back.line();
  back.set(1, "ME ");
  back.set(0, "BB1B");
  EXPECT_EQ(kf_rewrite(&file_, back.t), KF_DUPLICATE);
  ASSERT_EQ(kf_find(&file_, 1, "AA9Z", 'S', KF_FIND_EXACT), 0);
  SsRow again;
  ASSERT_EQ(kf_read(&file_, again.t), 0);
  EXPECT_EQ(again.line(), stored);
  EXPECT_EQ(kf_find(&file_, 2, "ME ", 'S', KF_FIND_EXACT), -1);
  ASSERT_EQ(kf_find(&file_, 2, "VT ", 'S', KF_FIND_EXACT), 0);
  ASSERT_EQ(kf_find(&file_, 1, "BB1B", 'S', KF_FIND_EXACT), 0);
  EXPECT_EQ(current(), 2);
  EXPECT_EQ(walk_fault(path_), "");
  (void)before;
}

TEST_F(Log, FailedRewriteUndoesTheKeysChangedBeforeIt) {
  // Record 1 changes its call and section (both accepted) and then its sequence to record 2's:
  // the sequence is refused, and the call and section changed before it are put back. A record
  // grown past the record buffer is refused after all its keys changed, and undone the same way.
  ASSERT_EQ(add("AA1A", "CT ", 1), 0);
  ASSERT_EQ(add("BB1B", "NH ", 2), 0);
  std::string taken_sequence = row_.field(2);
  std::uint8_t packed[4000];
  SsRow probe;
  probe.fill("AA1A", "CT ", 1);
  const int stored_len = pack_record(packed, probe.t, 0, sizeof packed);
  ASSERT_GT(stored_len, 0);

  struct Case {
    const char* what;
    int capacity;  // of the record buffer the rewrite works in
    int result;
  };
  const Case cases[] = {
      {"a later unique key taken", static_cast<int>(sizeof buffer), KF_DUPLICATE},
      {"the new record too large", stored_len, KF_RECORD_TOO_LARGE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(kf_close(&file_), 0);
    ASSERT_EQ(kf_open(&file_, path_.c_str(), buffer, c.capacity), 0);
    ASSERT_EQ(kf_find(&file_, 1, "AA1A", 'S', KF_FIND_EXACT), 0);
    SsRow r;
    ASSERT_EQ(kf_read(&file_, r.t), 0);
    const std::string stored = r.line();
    const std::string own_sequence = r.field(2);
    r.set(0, "AA9Z");
    r.set(1, "VT ");
    if (c.result == KF_DUPLICATE) {
      r.set(2, taken_sequence);
    } else {
      r.set(10, "ON ");  // a field the stored record left out
    }
    EXPECT_EQ(kf_rewrite(&file_, r.t), c.result);
    EXPECT_EQ(current(), 1);
    // The old keys name record 1 again, the new ones are gone, the body is the old one.
    for (const auto& [index, key] :
         std::vector<std::pair<int, std::string>>{{1, "AA1A"}, {2, "CT "}, {3, own_sequence}}) {
      ASSERT_EQ(kf_find(&file_, index, key.c_str(), 'S', KF_FIND_EXACT), 0) << index;
      EXPECT_EQ(current(), 1) << index;
    }
    EXPECT_EQ(kf_find(&file_, 1, "AA9Z", 'S', KF_FIND_EXACT), -1);
    EXPECT_EQ(kf_find(&file_, 2, "VT ", 'S', KF_FIND_EXACT), -1);
    ASSERT_EQ(kf_find(&file_, 3, taken_sequence.c_str(), 'S', KF_FIND_EXACT), 0);
    EXPECT_EQ(current(), 2);
    ASSERT_EQ(kf_find(&file_, 1, "AA1A", 'S', KF_FIND_EXACT), 0);
    SsRow back;
    ASSERT_EQ(kf_read(&file_, back.t), 0);
    EXPECT_EQ(back.line(), stored);
    ASSERT_EQ(kf_close(&file_), 0);
    EXPECT_EQ(walk_fault(path_), "");
    ASSERT_EQ(kf_open(&file_, path_.c_str(), buffer, sizeof buffer), 0);
  }
}

TEST_F(Log, RewriteAndDeleteNeedACurrentRecordAndTheirTable) {
  ASSERT_EQ(add("AA1A", "CT ", 1), 0);
  ASSERT_EQ(kf_step(&file_, 1, KF_STEP_NEXT), -1);
  EXPECT_EQ(kf_rewrite(&file_, row_.t), KF_NO_CURRENT);
  ASSERT_EQ(kf_step(&file_, 1, KF_STEP_FIRST), 0);
  SsRow other;
  other.t[11].key = 'S';  // a letter of one of the last entries: another table
  other.t[11].dups = 'U';
  other.t[11].key_number = 4;
  EXPECT_EQ(kf_read(&file_, other.t), KF_TABLE_DIFFERS);
  EXPECT_EQ(kf_delete(&file_, other.t), KF_TABLE_DIFFERS);
  EXPECT_EQ(current(), -1);  // cleared, but nothing removed
  EXPECT_EQ(kf_find(&file_, 1, "AA1A", 'S', KF_FIND_EXACT), 0);
  EXPECT_EQ(kf_find(&file_, 3, row_.field(2), 'S', KF_FIND_EXACT), 0);
  EXPECT_EQ(read_call(), "AA1A");
  EXPECT_EQ(walk_fault(path_), "");
}

TEST(FieldTables, CheckTableCodes) {
  char s[5] = "abc";
  std::int16_t i16 = 0;
  struct Case {
    FieldDesc field;
    bool writing;
    int code;
  };
  const Case cases[] = {
      {{'S', 'N', 'N', 5, 0, s}, true, 0},
      {{'X', 'N', 'N', 5, 0, s}, true, KF_BAD_TYPE},
      {{'S', 'Q', 'N', 5, 0, s}, true, KF_BAD_KEY_LETTER},
      {{'S', 'N', 'X', 5, 0, s}, true, KF_BAD_DUPS_LETTER},
      {{'I', 'N', 'N', 10241, 0, &i16}, true, KF_BAD_LENGTH},
      {{'I', 'N', 'N', 10241, 0, &i16}, false, 0},
      {{'S', 'N', 'N', 3, 0, s}, true, KF_STRING_TOO_LONG},  // "abc" needs 4 bytes
      {{'S', 'N', 'N', 3, 0, s}, false, KF_STRING_TOO_LONG},
      {{'S', 'S', 'U', 5, 16, s}, true, KF_BAD_KEY_NUMBER},
      {{'X', 'Q', 'X', 5, 16, s}, true, KF_BAD_TYPE},  // the first failing test decides
  };
  for (const Case& c : cases) {
    FieldDesc t[] = {c.field, {'E', 'E', 'N', 0, 0, nullptr}};
    EXPECT_EQ(check_table(t, c.writing), c.code) << c.field.type << c.field.key << c.field.dups;
  }
}

TEST(FieldTables, PackAndUnpack) {
  char name[8] = "AB";
  char note[6] = "";
  std::int16_t count = 0;
  std::int32_t total = -5;
  float ratio = 0.0f;
  double weight = 2.5;
  std::uint8_t blob[4] = {9, 8, 7, 6};
  FieldDesc t[] = {{'S', 'S', 'U', 8, 1, name},   {'S', 'N', 'N', 6, 0, note},
                   {'I', 'N', 'N', 0, 0, &count}, {'L', 'N', 'N', 0, 0, &total},
                   {'F', 'N', 'N', 0, 0, &ratio}, {'D', 'N', 'N', 0, 0, &weight},
                   {'B', 'N', 'N', 4, 0, blob},   {'E', 'E', 'N', 0, 0, nullptr}};
  std::uint8_t rec[100];
  int len = pack_record(rec, t, 0x42, sizeof rec);
  // Empty and zero non-key fields are left out: 5 + "AB" + L + D + B + terminator.
  ASSERT_EQ(len, 5 + (2 + 3) + (2 + 4) + (2 + 8) + (2 + 2 + 4) + 2);
  EXPECT_EQ(rec[4], 0x42);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(rec + 5), 5), std::string("\0\0AB\0", 5));
  EXPECT_EQ(std::string(reinterpret_cast<char*>(rec + 10), 6),
            std::string("\3\0\xFB\xFF\xFF\xFF", 6));
  EXPECT_EQ(le16s(rec + len - 2), -1);
  EXPECT_EQ(pack_record(rec, t, 0, len - 1), -1);
  EXPECT_EQ(pack_record(rec, t, 0, len), len);

  // Unpacking clears what the record lacks and takes the tag byte.
  std::strcpy(note, "xyz");
  count = 77;
  ratio = 1.5f;
  std::uint8_t tag = 0;
  ASSERT_EQ(unpack_record(rec, len, t, &tag, nullptr), 0);
  EXPECT_EQ(tag, 0);
  EXPECT_STREQ(note, "");
  EXPECT_EQ(count, 0);
  EXPECT_EQ(ratio, 0.0f);
  EXPECT_EQ(total, -5);
  EXPECT_EQ(weight, 2.5);

  // A shorter string variable cuts the stored string; a damaged byte is refused untouched.
  FieldDesc shorter[8];
  std::memcpy(shorter, t, sizeof t);
  shorter[0].length = 2;
  ASSERT_EQ(unpack_record(rec, len, shorter, &tag, nullptr), 0);
  EXPECT_STREQ(name, "A");
  std::strcpy(name, "AB");
  rec[len - 5] ^= 1;
  std::strcpy(note, "keep");
  EXPECT_EQ(unpack_record(rec, len, t, &tag, nullptr), KF_RECORD_DAMAGED);
  EXPECT_STREQ(note, "keep");
  rec[len - 5] ^= 1;
  t[6].key = 'B';  // the last entry's letters take part in the table checksum
  EXPECT_EQ(unpack_record(rec, len, t, &tag, nullptr), KF_TABLE_DIFFERS);
  t[6].key = 'N';

  // A 'B' field is copied up to its table length; the writable form reports the count read.
  std::memset(blob, 0, sizeof blob);
  t[6].length = 2;
  ASSERT_EQ(unpack_record(rec, len, t, &tag, t), 0);
  EXPECT_EQ(blob[1], 8);
  EXPECT_EQ(blob[2], 0);  // beyond the table's length: untouched
  t[6].length = 10;
  ASSERT_EQ(unpack_record(rec, len, t, &tag, t), 0);
  EXPECT_EQ(blob[3], 6);
  EXPECT_EQ(t[6].length, 4);
}

TEST_F(Log, KeyFieldsOnlyWhenEverythingElseIsEmpty) {
  SsRow r;
  r.set(0, "W1AW");
  ASSERT_EQ(kf_add(&file_, r.t), 0);
  // Empty key fields are stored too: the record holds exactly its three keys.
  WalkReport report;
  ASSERT_TRUE(walk_file(path_, r.t, &report)) << report.fault;
  ASSERT_EQ(report.records.size(), 1u);
  EXPECT_EQ(report.records[0].body.size(), 5u + (2 + 5) + (2 + 1) + (2 + 1) + 2);
  EXPECT_EQ(kf_find(&file_, 2, "", 'S', KF_FIND_EXACT), 0);
  EXPECT_EQ(kf_find(&file_, 3, "", 'S', KF_FIND_EXACT), 0);
  SsRow second;
  second.set(0, "K1XX");
  EXPECT_EQ(kf_add(&file_, second.t), KF_DUPLICATE);  // the empty sequence is taken
}

TEST_F(Log, RecordTooLargeForTheBuffer) {
  KeyFile small;
  std::uint8_t tiny[40];
  ASSERT_EQ(kf_close(&file_), 0);
  ASSERT_EQ(kf_open(&small, path_.c_str(), tiny, sizeof tiny), 0);
  row_.fill("W1AW", "CT ", 1);
  EXPECT_EQ(kf_add(&small, row_.t), KF_RECORD_TOO_LARGE);
  EXPECT_EQ(kf_step(&small, 1, KF_STEP_FIRST), -1);
  ASSERT_EQ(kf_close(&small), 0);
  ASSERT_EQ(kf_open(&file_, path_.c_str(), buffer, sizeof buffer), 0);
  ASSERT_EQ(kf_add(&file_, row_.t), 0);
  EXPECT_EQ(state_of(file_).current_record, 2);  // the number taken by the refused add is lost
  ASSERT_EQ(kf_close(&file_), 0);
  ASSERT_EQ(kf_open(&small, path_.c_str(), tiny, sizeof tiny), 0);
  ASSERT_EQ(kf_step(&small, 1, KF_STEP_FIRST), 0);
  SsRow r;
  EXPECT_EQ(kf_read(&small, r.t), KF_RECORD_TOO_LARGE);
  ASSERT_EQ(kf_close(&small), 0);
  ASSERT_EQ(kf_open(&file_, path_.c_str(), buffer, sizeof buffer), 0);
}

TEST(Lifecycle, ReopenedLogKeepsItsRecordsAndCounters) {
  TempDir dir;
  std::string path = dir.file("sweep.dat");
  {
    KeyFile f;
    ASSERT_EQ(kf_create(&f, path.c_str(), buffer, sizeof buffer), 0);
    SsRow r;
    for (int i = 1; i <= 30; i++) {
      r.fill("CALL" + std::to_string(i), "CT ", i);
      ASSERT_EQ(kf_add(&f, r.t), 0);
    }
    ASSERT_EQ(kf_close(&f), 0);
  }
  KeyFile f;
  ASSERT_EQ(kf_open(&f, path.c_str(), buffer, sizeof buffer), 0);
  EXPECT_EQ(state_of(f).header.next_record, 31);
  ASSERT_EQ(kf_step(&f, 3, KF_STEP_LAST), 0);
  SsRow r;
  ASSERT_EQ(kf_read(&f, r.t), 0);
  EXPECT_STREQ(r.field(0), "CALL30");
  ASSERT_EQ(kf_close(&f), 0);
  EXPECT_EQ(walk_fault(path), "");
}

}  // namespace

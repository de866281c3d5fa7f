// The check of a closed record file: sound or its first fault, a file that cannot be read told
// apart from a damaged one, the signature letters of a file that may be no record file at all,
// and the records read into the table in record-number order.
#include <gtest/gtest.h>

#include "recfile_support.h"

namespace {

std::uint8_t buffer[4000];

// The calls of every record, read through the record operations in record-number order.
std::vector<std::string> calls_in_number_order(const std::string& path) {
  KeyFile f;
  EXPECT_EQ(kf_open(&f, path.c_str(), buffer, sizeof buffer), 0);
  SsRow row;
  std::vector<std::string> calls;
  for (int rc = kf_step(&f, 19, KF_STEP_FIRST); rc == 0; rc = kf_step(&f, 19, KF_STEP_NEXT)) {
    EXPECT_EQ(kf_read(&f, row.t), 0);
    calls.emplace_back(row.field(0));
  }
  EXPECT_EQ(kf_close(&f), 0);
  return calls;
}

struct Seen {
  explicit Seen(SsRow* r) : row(r) {}
  SsRow* row;
  std::vector<std::int32_t> numbers;
  std::vector<std::string> calls;
  std::size_t stop_after = 0;  // 0: never stop
};

bool remember(std::int32_t number, int read_result, void* context) {
  auto* seen = static_cast<Seen*>(context);
  EXPECT_EQ(read_result, 0);
  seen->numbers.push_back(number);
  seen->calls.emplace_back(seen->row->field(0));
  return seen->numbers.size() != seen->stop_after;
}

TEST(KfCheck, ReadsEveryRecordIntoTheTableInNumberOrderUntilToldToStop) {
  TempDir dir;
  const std::string path = copy_fixture(dir, "sweep-700.dat");
  const std::vector<std::string> expected = calls_in_number_order(path);
  ASSERT_EQ(expected.size(), 700u);

  SsRow row;
  Seen all(&row);
  KfCheckReport report;
  ASSERT_TRUE(kf_check(path.c_str(), row.t, &report, remember, &all)) << report.fault;
  EXPECT_EQ(report.fault, "");
  EXPECT_FALSE(report.unreadable);
  EXPECT_EQ(report.signature_letters, 8);
  EXPECT_EQ(all.calls, expected);
  for (std::size_t i = 1; i < all.numbers.size(); i++)
    EXPECT_LT(all.numbers[i - 1], all.numbers[i]);

  Seen three(&row);
  three.stop_after = 3;
  ASSERT_TRUE(kf_check(path.c_str(), row.t, &report, remember, &three));
  EXPECT_EQ(three.calls, std::vector<std::string>(expected.begin(), expected.begin() + 3));

  // Without a table the records are checked but none is read.
  Seen none(&row);
  ASSERT_TRUE(kf_check(path.c_str(), nullptr, &report, remember, &none));
  EXPECT_TRUE(none.numbers.empty());
  EXPECT_EQ(report.next_record, 701);
  EXPECT_EQ(report.entries[19], 700);
}

TEST(KfCheck, TellsDamageFromAFileThatCannotBeReadAndCountsTheSignatureLetters) {
  const std::string sound = file_bytes(fixture_path("recfile/sweep-700.dat"));
  struct Case {
    const char* what;
    std::string bytes;  // empty: no file at all
    bool unreadable;
    int letters;
    const char* fault;  // a part of the fault text
  };
  std::string one_letter = sound;
  one_letter[0] = 'X';
  std::string block = sound;
  block[1024 * 11 + 2] = static_cast<char>(200);
  const Case cases[] = {
      {"no file", "", true, -1, "cannot read"},
      {"shorter than a header", std::string(20, 'V'), false, -1, ""},
      {"a text file", std::string(4096, 'x'), false, 0, ""},
      {"one signature letter changed", one_letter, false, 7, ""},
      {"a block claims too many entries", block, false, 8, "block 10: claims 200 entries"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const std::string path = dir.file("sweep.dat");
    if (!c.bytes.empty()) write_bytes(path, c.bytes);
    SsRow row;
    KfCheckReport report;
    report.signature_letters = 99;
    EXPECT_FALSE(kf_check(path.c_str(), row.t, &report));
    EXPECT_NE(report.fault, "");
    EXPECT_NE(report.fault.find(c.fault), std::string::npos) << report.fault;
    EXPECT_EQ(report.unreadable, c.unreadable);
    EXPECT_EQ(report.signature_letters, c.letters);
  }
}

TEST(KfCheck, ATableOtherThanTheRecordsOneIsAFault) {
  TempDir dir;
  const std::string path = copy_fixture(dir, "sweep-700.dat");
  StringRow mine(layout("fdmine"));
  KfCheckReport report;
  EXPECT_FALSE(kf_check(path.c_str(), mine.t.data(), &report));
  EXPECT_NE(report.fault.find("record 1: written with another field table"), std::string::npos)
      << report.fault;
  EXPECT_FALSE(report.unreadable);
}

TEST(KfFieldBytes, StringsAndBlocksTheirLengthOtherTypesTheirSize) {
  const struct {
    char type;
    std::uint16_t length;
    int bytes;
  } cases[] = {{'S', 13, 13}, {'B', 300, 300}, {'I', 99, 2}, {'H', 0, 2},
               {'L', 7, 4},   {'F', 0, 4},     {'D', 1, 8}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    EXPECT_EQ(kf_field_bytes(FieldDesc{c.type, 'N', 'N', c.length, 0, nullptr}), c.bytes);
  }
}

}  // namespace

// Files written by an independent implementation of the format: every record reads back as the
// listing beside it says, through the record operations and through kfdump; a changed copy
// still passes the walker. Also kfdump's own results.
#include <gtest/gtest.h>

#include <map>

#include "recfile_support.h"

namespace {

// Every KeyFile in these tests is given this one buffer; no test has two files open at once.
std::uint8_t buffer[4000];

// The name picks both the .dat file and its .tsv listing. The table name is used twice, for
// layout(), which gives the field layout, and for kfdump's --table option, so both readings go by
// the same fields.
struct FixtureCase {
  const char* name;   // fixture without extension
  const char* table;  // kfdump table name
};

// The empty fixture has no records, so its listing is the empty string and no .tsv is opened for
// it.
std::string listing_of(const FixtureCase& c) {
  if (std::string(c.name) == "empty") return "";
  return file_bytes(fixture_path(std::string("recfile/") + c.name + ".tsv"));
}

// The backslash is doubled as well, so that a backslash followed by the letter t in a value cannot
// be taken for an escaped tab.
std::string escape(const std::string& s) {
  std::string out;
  for (char ch : s) {
    if (ch == '\t') {
      out += "\\t";
    } else if (ch == '\n') {
      out += "\\n";
    } else if (ch == '\\') {
      out += "\\\\";
    } else {
      out += ch;
    }
  }
  return out;
}

// Builds a line in the form kfdump prints. A tab goes before each value, so record 1 with the
// values AB and an empty one ends in a tab, then the newline.
std::string listing_line(std::int32_t number, const std::vector<std::string>& values) {
  std::string s = std::to_string(number);
  for (const std::string& v : values) s.append("\t").append(escape(v));
  return s + "\n";
}

// Makes record `number` current by stepping the body index.
bool make_current(KeyFile& f, std::int32_t number) {
  // A linear scan from the first body. False covers both a missing number and a step that failed,
  // as the loop ends on any nonzero code.
  for (int rc = kf_step(&f, 19, KF_STEP_FIRST); rc == 0; rc = kf_step(&f, 19, KF_STEP_NEXT)) {
    if (state_of(f).current_record == number) return true;
  }
  return false;
}

class Fixtures : public ::testing::TestWithParam<FixtureCase> {};

TEST_P(Fixtures, EveryRecordReadsBackThroughTheRecordOperations) {
  const FixtureCase& c = GetParam();
  auto rows = parse_listing(listing_of(c));
  TempDir dir;
  std::string path = copy_fixture(dir, std::string(c.name) + ".dat");
  KeyFile f;
  ASSERT_EQ(kf_open(&f, path.c_str(), buffer, sizeof buffer), 0);
  StringRow row(layout(c.table));
  // In record-number order through the body index.
  std::size_t n = 0;
  for (int rc = kf_step(&f, 19, KF_STEP_FIRST); rc == 0; rc = kf_step(&f, 19, KF_STEP_NEXT), n++) {
    // Checked before rows[n] is used, so a surplus record fails here; missing ones show in the
    // count after the loop.
    ASSERT_LT(n, rows.size());
    EXPECT_EQ(std::to_string(state_of(f).current_record), rows[n][0]);
    ASSERT_EQ(kf_read(&f, row.t.data()), 0);
    // Column 0 of a listing row is the record number, so field k stands in column k + 1, here and
    // in the key loop below.
    EXPECT_EQ(row.values(), std::vector<std::string>(rows[n].begin() + 1, rows[n].end()));
  }
  EXPECT_EQ(n, rows.size());
  // By every key: the record is among those the key finds.
  const std::vector<StringField>& fields = layout(c.table);
  for (const auto& r : rows) {
    for (std::size_t k = 0; k < fields.size(); k++) {
      if (fields[k].key == 'N') continue;
      SCOPED_TRACE(r[0] + " key " + std::to_string(fields[k].key_number));
      bool seen = false;
      // With duplicates the find may stop on another record holding the same key. The loop
      // therefore steps on through the equal keys and notes whether the listed record was among
      // them.
      int rc = kf_find(&f, fields[k].key_number, r[k + 1].c_str(), 'S', KF_FIND_EXACT);
      ASSERT_EQ(rc, 0);
      for (int guard = 0; rc == 0 && guard < 1000; guard++) {
        ASSERT_EQ(kf_read(&f, row.t.data()), 0);
        // A step can run past the last equal key into the next one; the field just read shows it
        // and ends the search.
        if (r[k + 1] != row.field(k)) break;
        if (std::to_string(state_of(f).current_record) == r[0]) seen = true;
        rc = kf_step(&f, fields[k].key_number, KF_STEP_NEXT);
      }
      EXPECT_TRUE(seen);
      // The steps above have moved the current record, so the key is looked up afresh.
      if (fields[k].dups == 'U') {
        // A unique key finds its record, and the record's body is found by its number.
        ASSERT_EQ(kf_find(&f, fields[k].key_number, r[k + 1].c_str(), 'S', KF_FIND_EXACT), 0);
        EXPECT_EQ(std::to_string(state_of(f).current_record), r[0]);
        ASSERT_EQ(kf_read(&f, row.t.data()), 0);
        EXPECT_EQ(row.values(), std::vector<std::string>(r.begin() + 1, r.end()));
      }
    }
  }
  EXPECT_EQ(kf_close(&f), 0);
}

TEST_P(Fixtures, KfdumpListsTheRecordsExactly) {
  const FixtureCase& c = GetParam();
  std::string out;
  std::string cmd = bin_path("kfdump") + " --table " + c.table + " " +
                    fixture_path(std::string("recfile/") + c.name + ".dat");
  ASSERT_EQ(run_command(cmd, &out), 0);
  EXPECT_EQ(out, listing_of(c));
}

TEST_P(Fixtures, ChangedCopyStaysSound) {
  const FixtureCase& c = GetParam();
  // Ordered by record number, as kfdump's listing is, so the expected output can be built by a
  // plain walk over the map.
  std::map<std::int32_t, std::vector<std::string>> model;
  for (const auto& r : parse_listing(listing_of(c))) {
    model[std::stoi(r[0])] = std::vector<std::string>(r.begin() + 1, r.end());
  }
  TempDir dir;
  std::string path = copy_fixture(dir, std::string(c.name) + ".dat");
  KeyFile f;
  ASSERT_EQ(kf_open(&f, path.c_str(), buffer, sizeof buffer), 0);
  StringRow row(layout(c.table));
  const std::size_t nfields = layout(c.table).size();
  bool ss = std::string(c.table) == "ss";

  // Delete every 13th record.
  std::vector<std::int32_t> numbers;
  for (const auto& m : model) numbers.push_back(m.first);
  // The numbers were copied out first because the loop erases from the model. With 700 records it
  // deletes 54, at positions 0, 13 and so on up to 689.
  for (std::size_t i = 0; i < numbers.size(); i += 13) {
    ASSERT_TRUE(make_current(f, numbers[i]));
    ASSERT_EQ(kf_delete(&f, row.t.data()), 0);
    model.erase(numbers[i]);
  }
  // Add 60 records; freed numbers are taken first.
  for (int i = 0; i < 60; i++) {
    // The row is reused, so each field is emptied first; otherwise values from the previous add
    // would be stored again.
    for (std::size_t k = 0; k < nfields; k++) row.set(k, "");
    row.set(0, "ZZ9Z" + std::to_string(100 + i));
    if (ss) {
      row.set(1, i % 2 ? "CT " : "WWA");
      // Only the tail changes with i, which gives sixty long keys of equal length that differ in
      // their last digits.
      row.set(2, std::string(9, '1') + std::to_string(1000000000000000LL + i));
      // The trailing newline makes the final comparison depend on kfdump escaping it as
      // listing_line does.
      row.set(9, "Sun Nov 06 02:00:00 1994\n");
    }
    row.set(3, std::to_string(i));
    ASSERT_EQ(kf_add(&f, row.t.data()), 0) << i;
    // The number is known only after the add, which leaves the new record current.
    model[state_of(f).current_record] = row.values();
  }
  // Rewrite every 7th record: a duplicate-allowed key and a plain field; for the log also the
  // call, to a new unique value.
  numbers.clear();
  for (const auto& m : model) numbers.push_back(m.first);
  for (std::size_t i = 0; i < numbers.size(); i += 7) {
    ASSERT_TRUE(make_current(f, numbers[i]));
    // A rewrite stores the whole row, so the record is read first to keep the fields not set
    // below.
    ASSERT_EQ(kf_read(&f, row.t.data()), 0);
    if (ss) {
      row.set(1, "NLI");
      // i goes up by 7, so every other rewritten record gets a new call: 0 keeps its own, 7
      // becomes RW7, 14 keeps its own.
      if (i % 2) row.set(0, "RW" + std::to_string(i));
    }
    row.set(nfields - 1, numbered("R", static_cast<long>(i)));
    ASSERT_EQ(kf_rewrite(&f, row.t.data()), 0);
    model[numbers[i]] = row.values();
  }
  // kfdump is a separate process that reads the file from disk, so the changes must be written out
  // by the close before it runs.
  ASSERT_EQ(kf_close(&f), 0);

  std::string want;
  for (const auto& m : model) want += listing_line(m.first, m.second);
  std::string out;
  ASSERT_EQ(run_command(bin_path("kfdump") + " --table " + c.table + " " + path, &out), 0);
  EXPECT_EQ(out, want);
}

INSTANTIATE_TEST_SUITE_P(Files, Fixtures,
                         ::testing::Values(FixtureCase{"sweep-700", "ss"},
                                           FixtureCase{"rigss-3", "ssmine"},
                                           FixtureCase{"empty", "fd"}),
                         [](const auto& info) {
                           std::string n = info.param.name;
                           for (char& ch : n) {
                             // Test names may hold only letters, digits and underscores, so
                             // sweep-700 runs as sweep_700.
                             if (ch == '-') ch = '_';
                           }
                           return n;
                         });

TEST(Kfdump, FiguresUsageAndFaults) {
  std::string out;
  std::string tool = bin_path("kfdump");
  ASSERT_EQ(run_command(tool + " " + fixture_path("recfile/sweep-700.dat"), &out), 0);
  // Blocks count from 0, so next block 150 means 0 to 149 are in use; with 154 present, four are
  // in reserve.
  EXPECT_EQ(out,
            "root 149\nheight 3\nnext block 150\nnext record 701\nblocks present 154\n"
            "change counter 0\nindex 1: 700 entries\nindex 2: 700 entries\n"
            "index 3: 700 entries\nindex 19: 700 entries\n");
  // Status 2 is for a wrong command line: no file, an unknown table, a table without a file, two
  // files. Status 1, further down, is for a file that cannot be listed.
  EXPECT_EQ(run_command(tool + " 2>/dev/null", &out), 2);
  EXPECT_EQ(run_command(tool + " --table xx " + fixture_path("recfile/empty.dat") + " 2>/dev/null"),
            2);
  EXPECT_EQ(run_command(tool + " --table ss 2>/dev/null"), 2);
  EXPECT_EQ(run_command(tool + " a.dat b.dat 2>/dev/null"), 2);

  TempDir dir;
  std::string bad = file_bytes(fixture_path("recfile/sweep-700.dat"));
  // The header takes the first 1024 bytes, so block 10 starts at 1024 * 11; the entry count is at
  // offset 2 in the block.
  bad[1024 * 11 + 2] = static_cast<char>(200);  // block 10 claims 200 entries
  dir.write("bad.dat", bad);
  EXPECT_EQ(run_command(tool + " " + dir.file("bad.dat") + " 2>&1", &out), 1);
  EXPECT_NE(out.find("block 10: claims 200 entries"), std::string::npos) << out;
  EXPECT_EQ(run_command(tool + " " + dir.file("missing.dat") + " 2>/dev/null"), 1);
  // A table whose letters differ from the records' table.
  EXPECT_EQ(run_command(tool + " --table fdmine " + fixture_path("recfile/sweep-700.dat") + " 2>&1",
                        &out),
            1);
  EXPECT_NE(out.find("record 1: written with another field table"), std::string::npos) << out;
}

TEST(Kfdump, EscapesTabNewlineAndBackslash) {
  TempDir dir;
  std::string path = dir.file("rigss.dat");
  KeyFile f;
  ASSERT_EQ(kf_create(&f, path.c_str(), buffer, sizeof buffer), 0);
  StringRow row(layout("ssmine"));
  row.set(0, "W1\\AW");  // a backslash in the key
  row.set(1, "\t");
  row.set(3, "C\tT");
  row.set(5, "a\n");
  ASSERT_EQ(kf_add(&f, row.t.data()), 0);
  ASSERT_EQ(kf_close(&f), 0);
  std::string out;
  ASSERT_EQ(run_command(bin_path("kfdump") + " --table ssmine " + path, &out), 0);
  // Fields 2 and 4 were never set and appear as nothing between two tabs. The only real newline is
  // the one ending the line.
  EXPECT_EQ(out, "1\tW1\\\\AW\t\\t\t\tC\\tT\t\ta\\n\n");
}

}  // namespace

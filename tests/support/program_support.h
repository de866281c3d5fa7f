// Helpers shared by the scenario tests of both programs: a contest directory, a log walked
// with kfdump, and pictures of the screen and beeps a run left.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "platform/handover.h"
#include "scenario.h"

// temp.$$$ in `dir` handing `call` over as the launcher does.
inline void write_handover(const TempDir& dir, const std::string& call) {
  std::uint8_t stored[kHandoverBytes];
  ASSERT_TRUE(handover_encode(call.c_str(), stored)) << call;
  dir.write(kHandoverFile, std::string(reinterpret_cast<const char*>(stored), kHandoverBytes));
}

// A contest directory: the handover of `call` and the named shipped data files the program
// reads.
inline void prepare_program_dir(const TempDir& dir, const std::string& call,
                                const std::vector<std::string>& data_files) {
  write_handover(dir, call);
  dir.copy_data(data_files);
}

// One record as kfdump lists it: the record number, then the fields.
struct DumpedRecord {
  int number = 0;
  std::vector<std::string> fields;
};

// A field as kfdump writes it back to its bytes ("\n", "\t" and "\\" escaped).
inline std::string unescape_dumped(const std::string& s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\\' && i + 1 < s.size()) {
      const char c = s[++i];
      out += c == 'n' ? '\n' : c == 't' ? '\t' : c;
    } else {
      out += s[i];
    }
  }
  return out;
}

// Walks the record file `name` of `dir` with kfdump as table `table` (the walk checks every
// invariant of the file); the records in record-number order, each with `field_count` fields.
// A fault of the walk, or a record of another field count, fails the calling test.
inline std::vector<DumpedRecord> dump_records(const TempDir& dir, const std::string& name,
                                              const std::string& table, std::size_t field_count) {
  std::string out;
  const int status = run_command(
      bin_path("kfdump") + " --table " + table + " '" + dir.file(name) + "' 2>&1", &out);
  EXPECT_EQ(status, 0) << "kfdump: " << out;
  std::vector<DumpedRecord> rows;
  if (status != 0) return rows;
  std::istringstream in(out);
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty()) continue;
    DumpedRecord row;
    std::size_t start = 0;
    bool first = true;
    for (;;) {
      const std::size_t tab = line.find('\t', start);
      const std::string part = line.substr(start, tab == std::string::npos ? tab : tab - start);
      if (first)
        row.number = std::stoi(part);
      else
        row.fields.push_back(unescape_dumped(part));
      first = false;
      if (tab == std::string::npos) break;
      start = tab + 1;
    }
    EXPECT_EQ(row.fields.size(), field_count) << line;
    row.fields.resize(field_count);
    rows.push_back(row);
  }
  return rows;
}

// A screen row as text with trailing blanks cut.
inline std::string row_trim(const ScenarioResult& r, int row) {
  std::string s = r.row_text(row);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.pop_back();
  return s;
}

// True when `text` stands anywhere on the screen.
inline bool screen_has(const ScenarioResult& r, const std::string& text) {
  return r.screen_text().find(text) != std::string::npos;
}

// Beeps of `freq` Hz in the run.
inline int beeps_of(const ScenarioResult& r, int freq) {
  return static_cast<int>(std::count_if(r.beeps.begin(), r.beeps.end(),
                                        [freq](const BeepRecord& b) { return b.freq == freq; }));
}

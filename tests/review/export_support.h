// Helpers of the export tests: a Field Day exchange and four contacts given as values, the
// golden files, and the ADIF round trip through an independent parser (the npm package
// adif-parser-ts, run by node; the test is skipped where either is missing).
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "fieldday/fd_export.h"
#include "review/export.h"
#include "scenario.h"

// One ADIF record or header as the parser gives it: lower-case field names.
using AdifRecord = std::map<std::string, std::string>;

inline std::string read_fixture(const std::string& name) {
  std::ifstream in(fixture_path(name), std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// W1AW, class 2A in CT, a multi-operator entry with two transmitters.
inline ExportSettings fd_settings() {
  ExportSettings s;
  export_blank_settings(&s);
  export_set_text(s.files, 1, "B");
  export_set_text(s.mode, 4, "CW");
  export_set_text(s.power, 4, "LOW");
  export_set_text(s.op_category, 9, "MULTI-OP");
  export_set_text(s.transmitter, 9, "TWO");
  export_set_text(s.call, 12, "W1AW");
  export_set_text(s.sent[0], 3, "2A");
  export_set_text(s.sent[1], 3, "CT");
  export_set_text(s.operators, 50, "W1AW K1LOG");
  return s;
}

// A contact typed in kHz, a country with only a band, 2 m FM in MHz, a band-only contact.
inline std::vector<ExportContact> fd_contacts() {
  auto contact = [](const char* call, const char* freq, const char* band, const char* time,
                    const char* cls, const char* section, const char* country, const char* op) {
    ExportContact c;
    c.call = call;
    c.frequency = freq;
    c.band = band;
    c.date_time = time;
    c.item(kFdClass) = cls;
    c.item(kFdSection) = section;
    c.item(kFdCountry) = country;
    c.item(kFdOperator) = op;
    return c;
  };
  return {
      contact("K1ABC", "14025", "20", "Sat Jun 28 18:05:10 2025\n", "3F", "NH", "", "W1AW"),
      contact("G4XYZ", "", "15", "Sat Jun 28 19:30:00 2025\n", "1A", "", "ENGLAND", "K1LOG"),
      contact("W1XYZ", "146.52", "2M FM", "Sat Jun 28 20:00:05 2025\n", "1D", "CT", "", "K1LOG"),
      contact("N1ABC", "", "40", "Sun Jun 29 01:15:00 2025\n", "2E", "EMA", "", "W1AW"),
  };
}

inline std::string json_string(const std::string& s) {
  std::string out = "\"";
  for (char c : s) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

inline std::string json_object(const AdifRecord& r) {
  std::string out = "{";
  for (const auto& [k, v] : r)
    out += (out.size() > 1 ? "," : "") + json_string(k) + ":" + json_string(v);
  return out + "}";
}

// Parses the ADIF file at `path` with adif-parser-ts and compares its header fields (those
// named) and every field of every record with `records`. Skips where node or the package is
// missing.
inline void expect_adif_parses_to(const std::string& path, const AdifRecord& header,
                                  const std::vector<AdifRecord>& records) {
  const std::string npm_dir = PELLOW_NPM_DIR;
  if (run_command("command -v node >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "node is not installed: the ADIF round trip is not checked";
  if (!std::ifstream(npm_dir + "/node_modules/adif-parser-ts/package.json"))
    GTEST_SKIP() << "adif-parser-ts is not installed in " << npm_dir
                 << " (./pellow test installs it where npm is present)";
  std::string json = "{\"header\":" + json_object(header) + ",\"records\":[";
  for (std::size_t i = 0; i < records.size(); ++i) json += (i ? "," : "") + json_object(records[i]);
  json += "]}";
  const std::string expected = path + ".expected.json";
  std::ofstream(expected, std::ios::binary) << json;
  std::string out;
  const int status =
      run_command("node '" + std::string(PELLOW_SOURCE_DIR) + "/tests/review/adif_roundtrip.js' '" +
                      npm_dir + "' '" + path + "' '" + expected + "' 2>&1",
                  &out);
  EXPECT_EQ(status, 0) << out;
}

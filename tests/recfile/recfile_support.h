// Shared helpers of the record file tests: the Sweepstakes-like record layouts, file bytes,
// fixture copies and access to the engine state of a handle.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "recfile/cursor.h"
#include "recfile/journal.h"
#include "recfile/keyfile.h"
#include "recfile/layout.h"
#include "recfile/state.h"
#include "recfile/walker.h"
#include "scenario.h"

// The Sweepstakes contact as its program variables.
struct SsRecord {
  char call[13];
  char section[4];
  char sequence[26];
  char number_received[5];
  char precedence[2];
  char check[3];
  char points[2];
  char band[4];
  char frequency[8];
  char date_time[26];
  char on_off[4];
  char number_sent[5];
};

// The field table of SsRecord (the log's layout: call unique 1, section duplicates 2,
// sequence unique 3).
inline void ss_table(SsRecord* r, FieldDesc* t) {
  char* vars[] = {r->call,       r->section,   r->sequence, r->number_received,
                  r->precedence, r->check,     r->points,   r->band,
                  r->frequency,  r->date_time, r->on_off,   r->number_sent};
  const std::uint16_t lengths[] = {13, 4, 26, 5, 2, 3, 2, 4, 8, 26, 4, 5};
  for (int i = 0; i < 12; i++) {
    bool key = i < 3;
    t[i] = FieldDesc{'S',
                     key ? 'S' : 'N',
                     key ? (i == 1 ? 'D' : 'U') : 'N',
                     lengths[i],
                     static_cast<std::uint8_t>(key ? i + 1 : 0),
                     vars[i]};
  }
  t[12] = FieldDesc{'E', 'E', 'N', 0, 0, nullptr};
}

// An SsRecord together with its table.
struct SsRow {
  SsRecord r{};
  FieldDesc t[13];
  SsRow() { ss_table(&r, t); }
  SsRow(const SsRow&) = delete;
  // Fields by number, as strings.
  char* field(int i) { return static_cast<char*>(t[i].address); }
  void set(int i, const std::string& v) {
    std::strncpy(field(i), v.c_str(), t[i].length - 1);
    field(i)[t[i].length - 1] = 0;
  }
  void fill(const std::string& call, const std::string& section, int serial) {
    std::memset(&r, 0, sizeof r);
    set(0, call);
    set(1, section);
    std::string seq(25, '0');
    for (int b = 0; b < 25; b++) {
      if (serial & (1 << b)) seq[24 - b] = '1';
    }
    set(2, seq);
    set(3, std::to_string(serial % 10000));
    set(4, "A");
    set(5, "82");
    set(6, "1");
    set(7, "20");
    set(8, "14025");
    set(9, "Sat Nov 05 21:03:30 1994\n");
    set(11, std::to_string(serial % 10000));
  }
  // The fields joined by tabs, as the listings show them.
  std::string line() {
    std::string s;
    for (int i = 0; i < 12; i++) {
      if (i) s += '\t';
      s += field(i);
    }
    return s;
  }
};

// `prefix` followed by the decimal digits of `n` (built by appending: GCC 12 at -O3 warns
// falsely about "literal" + std::string).
inline std::string numbered(const char* prefix, long n) {
  std::string s = prefix;
  s += std::to_string(n);
  return s;
}

// The bytes of a file as they are on the disk.
inline std::string raw_file_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The bytes of a record file as its next open sees them: with what its journal holds (the
// changes since the last checkpoint of a file that is open) replayed into them.
inline std::string file_bytes(const std::string& path) {
  std::string raw = raw_file_bytes(path);
  std::vector<std::uint8_t> bytes(raw.begin(), raw.end());
  if (!journal_overlay(path, &bytes)) return raw;
  return std::string(bytes.begin(), bytes.end());
}

inline void write_bytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Copies a fixture into the directory (fixtures are read-only) and returns the copy's path.
inline std::string copy_fixture(const TempDir& dir, const std::string& name) {
  std::string path = dir.file(name);
  write_bytes(path, file_bytes(fixture_path("recfile/" + name)));
  return path;
}

// The engine state inside a handle.
inline KeyFileState& state_of(KeyFile& f) {
  return KeyFileAccess::state(&f);
}

// Unescapes one field of a listing (\t, \n, \\).
inline std::string unescape(const std::string& s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); i++) {
    if (s[i] == '\\' && i + 1 < s.size()) {
      char c = s[++i];
      out += c == 't' ? '\t' : c == 'n' ? '\n' : c;
    } else {
      out += s[i];
    }
  }
  return out;
}

// Splits a listing into lines of fields (the record number first).
inline std::vector<std::vector<std::string>> parse_listing(const std::string& text) {
  std::vector<std::vector<std::string>> rows;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    std::vector<std::string> row;
    std::size_t start = 0;
    while (true) {
      std::size_t tab = line.find('\t', start);
      row.push_back(unescape(line.substr(start, tab == std::string::npos ? tab : tab - start)));
      if (tab == std::string::npos) break;
      start = tab + 1;
    }
    rows.push_back(row);
  }
  return rows;
}

// Little-endian 16-bit value in a byte string.
inline int at16(const std::string& b, std::size_t off) {
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(
      static_cast<std::uint8_t>(b[off]) | (static_cast<std::uint8_t>(b[off + 1]) << 8)));
}

// Walks a file with the log's table; the fault text, empty for a sound file.
inline std::string walk_fault(const std::string& path) {
  SsRow row;
  WalkReport report;
  walk_file(path, row.t, &report);
  return report.fault;
}

// Walks only the tree of a file built by the index operations; the fault text, empty if sound.
inline std::string tree_fault(const std::string& path) {
  WalkReport report;
  walk_tree(path, &report);
  return report.fault;
}

// A record of string fields described by (key letter, duplicates letter, length, key number).
struct StringField {
  char key;
  char dups;
  std::uint16_t length;
  std::uint8_t key_number;
};
struct StringRow {
  std::vector<std::vector<char>> vars;
  std::vector<FieldDesc> t;
  explicit StringRow(const std::vector<StringField>& fields) {
    for (const StringField& f : fields) vars.emplace_back(f.length, '\0');
    for (std::size_t i = 0; i < fields.size(); i++) {
      const StringField& f = fields[i];
      t.push_back(FieldDesc{'S', f.key, f.dups, f.length, f.key_number, vars[i].data()});
    }
    t.push_back(FieldDesc{'E', 'E', 'N', 0, 0, nullptr});
  }
  StringRow(const StringRow&) = delete;
  char* field(std::size_t i) { return vars[i].data(); }
  void set(std::size_t i, const std::string& v) {
    std::size_t n = std::min(v.size(), vars[i].size() - 1);
    std::memcpy(vars[i].data(), v.data(), n);
    vars[i][n] = 0;
  }
  std::vector<std::string> values() {
    std::vector<std::string> out;
    for (auto& v : vars) out.emplace_back(v.data());
    return out;
  }
};

// The four record layouts of the two programs.
inline const std::vector<StringField>& layout(const std::string& name) {
  static const std::vector<StringField> ss = {
      {'S', 'U', 13, 1}, {'S', 'D', 4, 2},  {'S', 'U', 26, 3}, {'N', 'N', 5, 0},
      {'N', 'N', 2, 0},  {'N', 'N', 3, 0},  {'N', 'N', 2, 0},  {'N', 'N', 4, 0},
      {'N', 'N', 8, 0},  {'N', 'N', 26, 0}, {'N', 'N', 4, 0},  {'N', 'N', 5, 0}};
  static const std::vector<StringField> ssmine = {{'S', 'D', 13, 1}, {'N', 'N', 2, 0},
                                                  {'N', 'N', 3, 0},  {'N', 'N', 4, 0},
                                                  {'N', 'N', 2, 0},  {'N', 'N', 3, 0}};
  static const std::vector<StringField> fd = {
      {'S', 'D', 13, 1}, {'S', 'D', 26, 2}, {'S', 'D', 26, 3}, {'S', 'D', 26, 4}, {'N', 'N', 4, 0},
      {'N', 'N', 9, 0},  {'N', 'N', 7, 0},  {'N', 'N', 13, 0}, {'N', 'N', 4, 0},  {'N', 'N', 3, 0}};
  static const std::vector<StringField> fdmine = {
      {'S', 'D', 13, 1}, {'N', 'N', 4, 0}, {'N', 'N', 4, 0}, {'N', 'N', 4, 0}};
  if (name == "ssmine") return ssmine;
  if (name == "fd") return fd;
  if (name == "fdmine") return fdmine;
  return ss;
}

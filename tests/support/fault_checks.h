// Test support: what a scenario that met a disk fault at one key must show. The error box of
// the fault, whether the operation could have been done at all, and the log read back, as rows
// of any log (a row type with `number`, `fields` and `call()`), before and after the operation.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scenario.h"

// The error box of `f` names `file` ("Read error: sweep.dat (error -9).").
inline bool fault_box_shown(const ScenarioResult& r, const DiskFaultCase& f,
                            const std::string& file) {
  const std::string screen = r.screen_text();
  return screen.find(std::string(f.words) + ": " + file + " (error -") != std::string::npos ||
         (f.or_words &&
          screen.find(std::string(f.or_words) + ": " + file + " (error -") != std::string::npos);
}

// True when an operation that met `f` in run `r` cannot have been done: every flush failing
// stops every operation that stores, and every read failing one that read the disk. (One
// failing read may meet a lookup that can do without it, such as the time stamp's.)
inline bool fault_stops_operation(const DiskFaultCase& f, const ScenarioResult& r) {
  return f.fault == DiskFault::kFlushAlways ||
         (f.fault == DiskFault::kReadAlways && faulted_reads(r) > 0);
}

// One operation of a table of faulted operations, with `KeysT` the program's key scripts.
template <class KeysT>
struct FaultPath {
  const char* what;
  KeysT act;            // after the start-up answer: to the contact, then the operation
  const char* trigger;  // the key that starts the operation
  int nth;              // ... counted from the start of the run
  KeysT again;          // the keys that repeat it on the form left by the box
  const char* call;     // the contact it is about
  const char* sect;     // the Sect field the form still shows after a failure
  const char* not_done;
  int field;          // the contact's field the operation sets ...
  const char* value;  // ... to this (its start); nullptr: the contact is erased
  int more;           // contacts once it is done, less those before
};

// True when the row's call is `call` (the form pads calls with blanks).
template <class Row>
bool row_has_call(const Row& row, const std::string& call) {
  return row.call() == call || row.call().rfind(call + " ", 0) == 0;
}

// The rows as text, one per contact, leaving out the contact with `call` (none for "").
template <class Row>
std::vector<std::string> rows_but(const std::vector<Row>& rows, const std::string& call) {
  std::vector<std::string> out;
  for (const Row& row : rows) {
    if (!call.empty() && row_has_call(row, call)) continue;
    std::string line = std::to_string(row.number);
    for (const std::string& f : row.fields) line += "\t" + f;
    out.push_back(line);
  }
  return out;
}

// The log `after` holds an operation's result on the contact with `call`: every other contact
// as in `before`, and that contact's field `field` starting with `value` (nullptr: it is gone).
template <class Row>
void expect_operation_done(const std::vector<Row>& before, const std::vector<Row>& after,
                           const std::string& call, int field, const char* value) {
  EXPECT_EQ(rows_but(after, call), rows_but(before, call)) << "the other contacts as they were";
  const Row* row = nullptr;
  for (const Row& r : after)
    if (row_has_call(r, call)) row = &r;
  if (!value) {
    EXPECT_EQ(row, nullptr) << call << " erased";
    return;
  }
  ASSERT_NE(row, nullptr) << call;
  EXPECT_EQ(row->fields.at(field).rfind(value, 0), 0u) << row->fields.at(field);
}

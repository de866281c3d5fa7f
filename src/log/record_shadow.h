// A copy of the record variables a field table names: reading other records into the
// variables (paging, printing, an export, a check of the log) must not change what a form
// shows, and a copy tells whether the variables still hold what they held.
#pragma once

#include <vector>

#include "recfile/keyfile.h"

// The bytes of every variable of a field table (nullptr: none), taken when it is made.
class RecordShadow {
 public:
  explicit RecordShadow(const FieldDesc* table);
  // True when every variable holds what the copy holds.
  bool matches() const;
  // Puts the copy back into the variables.
  void restore() const;

 private:
  const FieldDesc* table_;
  std::vector<unsigned char> bytes_;
};

// A copy put back into the variables when it goes out of scope.
class RecordKept : public RecordShadow {
 public:
  explicit RecordKept(const FieldDesc* table) : RecordShadow(table) {}
  ~RecordKept() { restore(); }
  RecordKept(const RecordKept&) = delete;
  RecordKept& operator=(const RecordKept&) = delete;
};

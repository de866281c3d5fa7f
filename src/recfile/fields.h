// Field tables and record encoding: the checks made on a table, the table and content
// checksums, packing program variables into a PackedRecord and unpacking one back, and walking
// the stored fields of a packed record.
#pragma once

#include <cstdint>

#include "recfile/keyfile.h"

// Checks a field table (the length test only when `for_writing`). 0 or -22..-27.
int check_table(const FieldDesc* table, bool for_writing);
// Bytes of the program variable a table entry names ('S' and 'B': its length).
int variable_bytes(const FieldDesc& d);
// Number of entries before the end entry.
int table_count(const FieldDesc* table);
// Table checksum: type, key and duplicates letters and key number of every entry.
std::uint16_t table_checksum(const FieldDesc* table);
// Content checksum of `len` bytes.
std::uint16_t content_checksum(const std::uint8_t* bytes, int len);

// Packs the table's variables into `out`. The record's length, or -1 when it does not fit.
int pack_record(std::uint8_t* out, const FieldDesc* table, std::uint8_t tag, int capacity);
// Checks both checksums and the field layout of a record against a table. 0, -20 or -21.
int record_check(const std::uint8_t* rec, int len, const FieldDesc* table);
// Unpacks a record into the table's variables and its tag byte into *tag. 0, -20, -21; the
// variables are untouched on failure. With `lengths`, the table's 'B' lengths are set to the
// byte counts read.
int unpack_record(const std::uint8_t* rec, int len, const FieldDesc* table, std::uint8_t* tag,
                  FieldDesc* lengths);

// One stored field of a packed record.
struct StoredField {
  int number;                 // field number (position in the table)
  const std::uint8_t* value;  // its value bytes
  int size;                   // bytes of the value ('S': without the zero byte)
};
// Walks the stored fields of a record that passed record_check: start with *pos = 0; true and
// the next field while there is one.
bool record_next_field(const std::uint8_t* rec, int len, const FieldDesc* table, int* pos,
                       StoredField* out);
// The key text of a stored key field ('S': the string; other types: their bytes up to a zero).
int stored_key_length(const StoredField& field);

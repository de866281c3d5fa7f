// The record file walker: reads a record file on its own (not through the block cache), a few
// blocks at a time, and checks every invariant of a file at rest, for the start-up check, the
// maintenance tool and the tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "recfile/keyfile.h"
#include "recfile/layout.h"

// Reads a whole file into `out`. False when it cannot be read.
bool read_whole_file(const std::string& path, std::vector<std::uint8_t>* out);

// One stored record as the walker found it.
struct WalkRecord {
  std::int32_t number = 0;
  std::vector<std::uint8_t> body;  // its PackedRecord
};

// What a walk found.
struct WalkReport {
  FileHeader header;
  int entries[kMaxIndex + 1] = {};  // chains (first chunks) per index
  int chunks[kMaxIndex + 1] = {};   // entries per index
  int tree_blocks = 0;              // nodes in the tree
  std::vector<WalkRecord> records;  // in record-number order
  std::string fault;                // the first fault met; empty for a sound file
  bool journaled = false;           // the journal beside the file was replayed into the walk
};

// Walks the file: signature and block counts, node headers and free bytes, level chains and
// neighbour links, entry order and reachability, chunk chains, checksums, and that every key
// entry names a stored record. With a table, also that every record was written with it and
// that its key entries are exactly those of its key fields. True for a sound file. A journal
// beside the file is replayed into what is walked (in memory), as the next open would.
bool walk_file(const std::string& path, const FieldDesc* table, WalkReport* report);
// The same checks without keeping the records (report->records stays empty): what the walk
// holds is then a few bytes per block and per key entry, for any size of file.
bool walk_check(const std::string& path, const FieldDesc* table, WalkReport* report);
// Checks only the tree: everything above but the records themselves (record numbers, bodies,
// key entries naming records), for files built by the index operations alone.
bool walk_tree(const std::string& path, WalkReport* report);

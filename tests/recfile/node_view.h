// Reading tree nodes back from the bytes of a record file, for byte-exact tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "recfile_support.h"

// One entry of a node as stored.
struct StoredEntry {
  int index = 0;
  std::string key;
  std::int32_t record = 0;
  int sequence = 0;
  std::string payload;  // leaf: the chunk; interior: the 2 child bytes
  int length_byte = 0;
  int child() const { return at16(payload, 0); }
};

// A node as stored in block `block` of the file bytes.
struct StoredNode {
  int level = 0, count = 0, free = 0, leftmost = 0, right = 0, left = 0;
  std::vector<StoredEntry> entries;
  std::string raw;  // the 1024 bytes
};

inline StoredNode node_at(const std::string& file, int block) {
  StoredNode n;
  n.raw = file.substr(static_cast<std::size_t>(1024) * (block + 1), 1024);
  if (n.raw.size() != 1024) return n;
  n.level = at16(n.raw, 0);
  n.count = at16(n.raw, 2);
  n.free = at16(n.raw, 4);
  n.leftmost = at16(n.raw, 6);
  n.right = at16(n.raw, 8);
  n.left = at16(n.raw, 10);
  std::size_t off = 12;
  for (int i = 0; i < n.count && off < 1024; i++) {
    StoredEntry e;
    e.length_byte = static_cast<std::uint8_t>(n.raw[off]);
    std::string body = n.raw.substr(off + 1, static_cast<std::size_t>(e.length_byte));
    std::size_t zero = body.find('\0');
    e.index = static_cast<std::uint8_t>(body[0]);
    e.key = body.substr(1, zero - 1);
    std::string rec = body.substr(zero + 1, 4);
    e.record = static_cast<std::int32_t>(
        static_cast<std::uint32_t>(static_cast<std::uint8_t>(rec[0])) |
        (static_cast<std::uint32_t>(static_cast<std::uint8_t>(rec[1])) << 8) |
        (static_cast<std::uint32_t>(static_cast<std::uint8_t>(rec[2])) << 16) |
        (static_cast<std::uint32_t>(static_cast<std::uint8_t>(rec[3])) << 24));
    e.sequence = static_cast<std::uint8_t>(body[zero + 5]);
    e.payload = body.substr(zero + 6);
    n.entries.push_back(e);
    off += static_cast<std::size_t>(e.length_byte) + 1;
  }
  return n;
}

// The header figures as stored.
struct StoredHeader {
  int root, height, next_block, next_record, blocks_present;
};
inline StoredHeader header_at(const std::string& file) {
  return StoredHeader{at16(file, 1), at16(file, 10), at16(file, 13),
                      (at16(file, 16) & 0xFFFF) | (at16(file, 18) << 16), at16(file, 21)};
}

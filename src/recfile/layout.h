// Byte layouts of the record file: little-endian helpers, the file header, tree nodes, index
// entries and their order, and the search key every descent compares against.
#pragma once

#include <cstdint>

#include "recfile/keyfile.h"

// Sizes and limits of the format.
inline constexpr int kBlockBytes = KF_BLOCK_BYTES;  // one block of the file
inline constexpr int kHeaderBytes = 28;             // the defined part of the header block
inline constexpr int kNodeHeaderBytes = 12;         // level, count, free, leftmost, right, left
inline constexpr int kEntryAreaBytes = 1012;        // room for entries in a node
inline constexpr int kWorkBytes = 1280;             // a node plus one overflowing entry
inline constexpr int kMaxNodeEntries = 150;         // a node claiming more is damaged
inline constexpr int kMaxKeyBytes = 99;             // key bytes after the index byte
inline constexpr int kMaxPayload = 16318;           // longest payload of one entry chain
inline constexpr int kMaxLevels = 20;               // tree height limit (descent path size)
inline constexpr int kMaxIndex = 20;                // index numbers 1..20
inline constexpr int kFreeIndex = 18;               // record numbers of deleted records
inline constexpr int kBodyIndex = 19;               // record bodies
inline constexpr int kSplitLimitInner = 520;        // split point of a node with a right neighbour
inline constexpr int kSplitLimitLast = 1000;        // split point of the last node of a level
inline constexpr int kMaxBlock = KF_MAX_BLOCK;      // largest usable block number
inline constexpr std::uint8_t kLastChunk = 0x80;    // sequence bit of a payload's last chunk

// Little-endian reading and writing.
inline int le16s(const std::uint8_t* p) {
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(p[0] | (p[1] << 8)));
}
inline std::uint16_t le16u(const std::uint8_t* p) {
  return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
inline std::int32_t le32s(const std::uint8_t* p) {
  return static_cast<std::int32_t>(
      static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
      (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24));
}
inline void put16(std::uint8_t* p, int v) {
  p[0] = static_cast<std::uint8_t>(v & 0xFF);
  p[1] = static_cast<std::uint8_t>((v >> 8) & 0xFF);
}
inline void put32(std::uint8_t* p, std::int64_t v) {
  auto u = static_cast<std::uint32_t>(v);
  p[0] = static_cast<std::uint8_t>(u);
  p[1] = static_cast<std::uint8_t>(u >> 8);
  p[2] = static_cast<std::uint8_t>(u >> 16);
  p[3] = static_cast<std::uint8_t>(u >> 24);
}

// The figures of the file header (the first 28 bytes of the file).
struct FileHeader {
  int root = 0;                      // root block
  int height = 1;                    // levels; 1 = the root is a leaf
  int next_block = 1;                // next block to allocate = blocks in use by the tree
  std::int32_t next_record = 1;      // next record number to issue
  int blocks_present = 0;            // blocks in the file after the header block
  std::uint32_t change_counter = 0;  // incremented by every header write
};
// Builds the 28 header bytes with the signature letters.
void header_build(const FileHeader& h, std::uint8_t* out);
// Parses the 28 header bytes; false when a signature letter is missing.
bool header_parse(const std::uint8_t* in, FileHeader* h);
// How many of the 8 signature letters the 28 header bytes hold in their places.
int header_letters(const std::uint8_t* in);

// Node fields.
inline int node_level(const std::uint8_t* n) {
  return le16s(n);
}
inline int node_count(const std::uint8_t* n) {
  return le16s(n + 2);
}
inline int node_free(const std::uint8_t* n) {
  return le16s(n + 4);
}
inline int node_leftmost(const std::uint8_t* n) {
  return le16s(n + 6);
}
inline int node_right(const std::uint8_t* n) {
  return le16s(n + 8);
}
inline int node_left(const std::uint8_t* n) {
  return le16s(n + 10);
}
inline void set_node_level(std::uint8_t* n, int v) {
  put16(n, v);
}
inline void set_node_count(std::uint8_t* n, int v) {
  put16(n + 2, v);
}
inline void set_node_free(std::uint8_t* n, int v) {
  put16(n + 4, v);
}
inline void set_node_leftmost(std::uint8_t* n, int v) {
  put16(n + 6, v);
}
inline void set_node_right(std::uint8_t* n, int v) {
  put16(n + 8, v);
}
inline void set_node_left(std::uint8_t* n, int v) {
  put16(n + 10, v);
}
// Makes `n` an empty node of a level: no entries, 1012 free bytes, no neighbours, zero area.
void node_init(std::uint8_t* n, int level, int leftmost);

// Checks a node read from the file: level 0..19, at most 150 entries, every entry well formed
// and inside the entry area (interior entries carry exactly a child block), free bytes equal
// to the room left. Returns the bytes occupied by entries, or -1 when the node is damaged.
int node_check(const std::uint8_t* n);
// Same, noting where each entry starts in offsets[0..count-1] and the end at offsets[count].
int node_check(const std::uint8_t* n, std::uint16_t* offsets);

// An entry in place (p points at its length byte; the entry is known to be well formed).
inline int entry_size(const std::uint8_t* p) {
  return p[0] + 1;
}
// Bytes of the key including the index byte (k), up to its zero byte.
int entry_key_len(const std::uint8_t* p);
struct EntryView {
  const std::uint8_t* key;  // index byte, then the key bytes
  int key_len;              // k: index byte plus key bytes
  std::int32_t record;      // record number
  std::uint8_t sequence;    // chunk number, bit 7 on the last chunk
  const std::uint8_t* payload;
  int payload_len;
};
// Splits a well-formed entry into its parts.
EntryView entry_view(const std::uint8_t* p);
// Parses an entry of at most `room` bytes; false when it is malformed.
bool entry_parse(const std::uint8_t* p, int room, EntryView* out);
// Child block of an interior entry.
inline int entry_child(const std::uint8_t* p) {
  return le16s(p + p[0] - 1);
}

// What a descent searches for: key bytes with the index byte in front, record number, sequence.
struct SearchKey {
  std::uint8_t bytes[kMaxKeyBytes + 1];
  int len = 0;  // k
  std::int32_t record = 0;
  std::uint8_t sequence = 0;
};
// Builds a search key from an index number and a key string of at most 99 bytes.
void search_key_set(SearchKey* s, int index, const char* key, int key_len, std::int32_t record,
                    std::uint8_t sequence);
// Makes a search key from the key, record number and sequence of an entry.
void search_key_from_entry(SearchKey* s, const std::uint8_t* entry);

// Order of an entry against a search key: <0, 0 or >0 as the entry sorts before, equal to or
// after it. A search sequence with chunk number 0 matches any sequence byte.
int entry_compare(const std::uint8_t* p, const SearchKey& s);
// Same order between two entries, comparing sequence bytes in full.
int entry_compare_entries(const std::uint8_t* a, const std::uint8_t* b);
// True when the entry has the same key bytes and record number as the other.
bool entry_same_chain(const std::uint8_t* a, const std::uint8_t* b);

// Writes an entry (length byte first) into `out`: key, zero, record, sequence, payload.
// Returns its size (length byte included), at most 256.
int entry_build(std::uint8_t* out, const SearchKey& key, std::uint8_t sequence,
                const std::uint8_t* payload, int payload_len);
// Offset from the node start of entry `pos` (0..count) of a well-formed node.
int node_entry_offset(const std::uint8_t* n, int pos);

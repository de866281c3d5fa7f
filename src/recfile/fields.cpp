// Field tables and record encoding. A PackedRecord holds the table checksum, the content
// checksum, the tag byte, then each stored field as its number and value, and a terminator -1.
// Both checksums are kept exactly as the stored files have them.
#include "recfile/fields.h"

#include <cstring>

#include "recfile/layout.h"

namespace {

constexpr int kMaxTableEntries = 4096;  // a table without its end entry is refused here
constexpr int kMaxFieldLength = 10240;

// The letters a table entry may hold, as sets of the characters 64..95 (bit c - 64).
constexpr std::uint32_t letter_set(const char* letters) {
  std::uint32_t set = 0;
  for (; *letters; letters++) set |= 1u << (*letters - 64);
  return set;
}
constexpr std::uint32_t kTypeLetters = letter_set("BDFHILS");
constexpr std::uint32_t kKeyLetters = letter_set("BDEFHILNS");
constexpr std::uint32_t kDupsLetters = letter_set("DNU");
bool letter_in(std::uint32_t set, char c) {
  return c >= 64 && c < 96 && (set >> (c - 64) & 1u) != 0;
}

// Bytes of the fixed-size value of a type, 0 for 'S' and 'B'.
int fixed_size(char type) {
  switch (type) {
    case 'I':
    case 'H':
      return 2;
    case 'L':
    case 'F':
      return 4;
    case 'D':
      return 8;
    default:
      return 0;
  }
}

std::uint16_t add_shift(std::uint16_t sum, std::uint8_t byte) {
  sum = static_cast<std::uint16_t>(sum + static_cast<std::int8_t>(byte));
  return static_cast<std::uint16_t>(sum << 1);
}

bool all_zero(const void* p, int n) {
  const auto* b = static_cast<const std::uint8_t*>(p);
  for (int i = 0; i < n; i++) {
    if (b[i] != 0) return false;
  }
  return true;
}

// Whether a non-key field is stored: its value is not zero or empty.
bool field_present(const FieldDesc& d) {
  switch (d.type) {
    case 'S':
      return static_cast<const char*>(d.address)[0] != 0;
    case 'B':
      return d.length > 0;
    case 'F': {
      float v;
      std::memcpy(&v, d.address, sizeof v);
      return v != 0.0f;
    }
    case 'D': {
      double v;
      std::memcpy(&v, d.address, sizeof v);
      return v != 0.0;
    }
    default:
      return !all_zero(d.address, fixed_size(d.type));
  }
}

// Writes a fixed-size value little-endian from the host variable.
void put_fixed(std::uint8_t* out, const FieldDesc& d) {
  switch (d.type) {
    case 'I':
    case 'H': {
      std::int16_t v;
      std::memcpy(&v, d.address, sizeof v);
      put16(out, v);
      break;
    }
    case 'L':
    case 'F': {
      std::uint32_t v;
      std::memcpy(&v, d.address, sizeof v);
      put32(out, v);
      break;
    }
    default: {  // 'D'
      std::uint64_t v;
      std::memcpy(&v, d.address, sizeof v);
      put32(out, static_cast<std::uint32_t>(v));
      put32(out + 4, static_cast<std::uint32_t>(v >> 32));
      break;
    }
  }
}

// Stores a fixed-size little-endian value into the host variable.
void get_fixed(const std::uint8_t* in, const FieldDesc& d) {
  switch (d.type) {
    case 'I':
    case 'H': {
      auto v = static_cast<std::int16_t>(le16s(in));
      std::memcpy(d.address, &v, sizeof v);
      break;
    }
    case 'L':
    case 'F': {
      auto v = static_cast<std::uint32_t>(le32s(in));
      std::memcpy(d.address, &v, sizeof v);
      break;
    }
    default: {
      std::uint64_t v =
          static_cast<std::uint32_t>(le32s(in)) |
          (static_cast<std::uint64_t>(static_cast<std::uint32_t>(le32s(in + 4))) << 32);
      std::memcpy(d.address, &v, sizeof v);
      break;
    }
  }
}

// Size of the stored value at `p` (room bytes left before the terminator), or -1 when it does
// not fit. For 'S' the zero byte is included.
int stored_value_size(char type, const std::uint8_t* p, int room) {
  if (type == 'S') {
    // Stored strings are short: a plain loop beats a library call.
    for (int i = 0; i < room; i++) {
      if (p[i] == 0) return i + 1;
    }
    return -1;
  }
  if (type == 'B') {
    if (room < 2) return -1;
    int n = le16u(p);
    return 2 + n <= room ? 2 + n : -1;
  }
  int n = fixed_size(type);
  return n <= room ? n : -1;
}

}  // namespace

int table_count(const FieldDesc* table) {
  int n = 0;
  while (n < kMaxTableEntries && table[n].type != 'E') n++;
  return n;
}

int variable_bytes(const FieldDesc& d) {
  const int n = fixed_size(d.type);
  return n ? n : d.length;
}

int kf_field_bytes(const FieldDesc& field) {
  return variable_bytes(field);
}

int check_table(const FieldDesc* table, bool for_writing) {
  int count = table_count(table);
  if (count >= kMaxTableEntries) return KF_BAD_TYPE;
  for (int i = 0; i < count; i++) {
    const FieldDesc& d = table[i];
    if (!letter_in(kTypeLetters, d.type)) return KF_BAD_TYPE;
    if (!letter_in(kKeyLetters, d.key)) return KF_BAD_KEY_LETTER;
    if (!letter_in(kDupsLetters, d.dups)) return KF_BAD_DUPS_LETTER;
    if (for_writing && d.length > kMaxFieldLength) return KF_BAD_LENGTH;
    if (d.type == 'S') {
      // The variable must hold its zero byte within its length.
      if (d.length == 0 || !std::memchr(d.address, 0, d.length)) return KF_STRING_TOO_LONG;
    }
    if (d.key_number > 15) return KF_BAD_KEY_NUMBER;
  }
  return 0;
}

std::uint16_t table_checksum(const FieldDesc* table) {
  std::uint16_t sum = 0;
  int count = table_count(table);
  // Only the last 16 values (four entries) are left in the 16 bits: see content_checksum.
  for (int i = count > 4 ? count - 4 : 0; i < count; i++) {
    sum = add_shift(sum, static_cast<std::uint8_t>(table[i].type));
    sum = add_shift(sum, static_cast<std::uint8_t>(table[i].key));
    sum = add_shift(sum, static_cast<std::uint8_t>(table[i].dups));
    sum = add_shift(sum, table[i].key_number);
  }
  return sum;
}

std::uint16_t content_checksum(const std::uint8_t* bytes, int len) {
  // Each step doubles the sum, so a byte 16 or more places from the end has been shifted out of
  // the 16 bits: only the last 16 bytes decide the result.
  std::uint16_t sum = 0;
  for (int i = len > 16 ? len - 16 : 0; i < len; i++) sum = add_shift(sum, bytes[i]);
  return sum;
}

int pack_record(std::uint8_t* out, const FieldDesc* table, std::uint8_t tag, int capacity) {
  if (capacity < 7) return -1;
  int pos = 5;
  int count = table_count(table);
  for (int n = 0; n < count; n++) {
    const FieldDesc& d = table[n];
    if (d.key == 'N' && !field_present(d)) continue;
    int size;
    if (d.type == 'S') {
      size = static_cast<int>(std::strlen(static_cast<const char*>(d.address))) + 1;
    } else if (d.type == 'B') {
      size = 2 + d.length;
    } else {
      size = fixed_size(d.type);
    }
    if (pos + 2 + size + 2 > capacity) return -1;
    put16(out + pos, n);
    pos += 2;
    if (d.type == 'S') {
      std::memcpy(out + pos, d.address, static_cast<std::size_t>(size));
    } else if (d.type == 'B') {
      put16(out + pos, d.length);
      if (d.length > 0) std::memcpy(out + pos + 2, d.address, d.length);
    } else {
      put_fixed(out + pos, d);
    }
    pos += size;
  }
  put16(out + pos, -1);
  pos += 2;
  put16(out, table_checksum(table));
  out[4] = tag;
  put16(out + 2, content_checksum(out + 4, pos - 4));
  return pos;
}

namespace {
// Checks a record as record_check does; with `out`, also notes its first `room` stored fields
// (*count of them, or room + 1 when there are more).
int walk_record(const std::uint8_t* rec, int len, const FieldDesc* table, StoredField* out,
                int room, int* count_out) {
  if (len < 4) return KF_RECORD_DAMAGED;
  if (le16u(rec) != table_checksum(table)) return KF_TABLE_DIFFERS;
  if (len < 7 || le16u(rec + 2) != content_checksum(rec + 4, len - 4)) return KF_RECORD_DAMAGED;
  int count = table_count(table);
  int pos = 5;
  int noted = 0;
  while (true) {
    if (pos + 2 > len) return KF_RECORD_DAMAGED;
    int n = le16s(rec + pos);
    if (n == -1) {
      if (pos + 2 != len) return KF_RECORD_DAMAGED;
      if (count_out) *count_out = noted;
      return 0;
    }
    if (n < 0 || n >= count) return KF_RECORD_DAMAGED;
    pos += 2;
    int size = stored_value_size(table[n].type, rec + pos, len - 2 - pos);
    if (size < 0) return KF_RECORD_DAMAGED;
    if (out && noted < room) {
      out[noted] = StoredField{n, rec + pos, table[n].type == 'S' ? size - 1 : size};
    }
    if (noted <= room) noted++;
    pos += size;
  }
}
}  // namespace

int record_check(const std::uint8_t* rec, int len, const FieldDesc* table) {
  return walk_record(rec, len, table, nullptr, 0, nullptr);
}

bool record_next_field(const std::uint8_t* rec, int len, const FieldDesc* table, int* pos,
                       StoredField* out) {
  if (*pos == 0) *pos = 5;
  if (*pos + 2 > len) return false;
  int n = le16s(rec + *pos);
  if (n < 0) return false;
  const std::uint8_t* value = rec + *pos + 2;
  int size = stored_value_size(table[n].type, value, len - 2 - (*pos + 2));
  if (size < 0) return false;
  out->number = n;
  out->value = value;
  out->size = table[n].type == 'S' ? size - 1 : size;
  *pos += 2 + size;
  return true;
}

int stored_key_length(const StoredField& field) {
  const void* z = std::memchr(field.value, 0, static_cast<std::size_t>(field.size));
  return z ? static_cast<int>(static_cast<const std::uint8_t*>(z) - field.value) : field.size;
}

int unpack_record(const std::uint8_t* rec, int len, const FieldDesc* table, std::uint8_t* tag,
                  FieldDesc* lengths) {
  // The check notes where the fields are, so that they are found only once.
  constexpr int kNoted = 64;
  StoredField noted[kNoted];
  int stored = 0;
  int rc = walk_record(rec, len, table, noted, kNoted, &stored);
  if (rc != 0) return rc;
  int count = table_count(table);
  for (int i = 0; i < count; i++) {
    const FieldDesc& d = table[i];
    if (d.type == 'S') {
      if (d.length > 0) static_cast<char*>(d.address)[0] = 0;
    } else if (d.type != 'B') {
      std::memset(d.address, 0, static_cast<std::size_t>(fixed_size(d.type)));
    }
  }
  *tag = rec[4];
  auto fill = [&](const StoredField& sf) {
    const FieldDesc& d = table[sf.number];
    if (d.type == 'S') {
      if (d.length == 0) return;
      auto* var = static_cast<char*>(d.address);
      int n = sf.size < d.length - 1 ? sf.size : d.length - 1;
      std::memcpy(var, sf.value, static_cast<std::size_t>(n));
      var[n] = 0;
      var[d.length - 1] = 0;
    } else if (d.type == 'B') {
      int bytes = le16u(sf.value);
      int n = bytes < d.length ? bytes : d.length;
      if (n > 0) std::memcpy(d.address, sf.value + 2, static_cast<std::size_t>(n));
      if (lengths) lengths[sf.number].length = static_cast<std::uint16_t>(n);
    } else {
      get_fixed(sf.value, d);
    }
  };
  if (stored <= kNoted) {
    for (int k = 0; k < stored; k++) fill(noted[k]);
  } else {
    int pos = 0;
    StoredField sf;
    while (record_next_field(rec, len, table, &pos, &sf)) fill(sf);
  }
  return 0;
}

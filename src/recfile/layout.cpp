// Byte layouts of the record file: header, nodes, entries and the entry order.
#include "recfile/layout.h"

#include <bit>
#include <cstring>

namespace {
// The letters sit between the numbers: root fills bytes 1-2, height 10-11, next_block 13-14,
// next_record 16-19, blocks_present 21-22, change_counter 24-27. Moving one offset makes a letter
// and a number overwrite each other.
constexpr int kSignatureAt[8] = {0, 3, 6, 9, 12, 15, 20, 23};
constexpr char kSignature[9] = "VALIDATE";
}  // namespace

void header_build(const FileHeader& h, std::uint8_t* out) {
  // Bytes 4, 5, 7 and 8 belong to no letter or number, so this clearing is what gives them a fixed
  // value.
  std::memset(out, 0, kHeaderBytes);
  for (int i = 0; i < 8; i++) out[kSignatureAt[i]] = static_cast<std::uint8_t>(kSignature[i]);
  put16(out + 1, h.root);
  put16(out + 10, h.height);
  put16(out + 13, h.next_block);
  put32(out + 16, h.next_record);
  put16(out + 21, h.blocks_present);
  put32(out + 24, h.change_counter);
}

bool header_parse(const std::uint8_t* in, FileHeader* h) {
  for (int i = 0; i < 8; i++) {
    // All letters are checked before the first figure is stored, so a refused header leaves *h as
    // it was.
    if (in[kSignatureAt[i]] != static_cast<std::uint8_t>(kSignature[i])) return false;
  }
  h->root = le16s(in + 1);
  h->height = le16s(in + 10);
  h->next_block = le16s(in + 13);
  h->next_record = le32s(in + 16);
  h->blocks_present = le16s(in + 21);
  h->change_counter = static_cast<std::uint32_t>(le32s(in + 24));
  return true;
}

int header_letters(const std::uint8_t* in) {
  int letters = 0;
  for (int i = 0; i < 8; i++)
    letters += in[kSignatureAt[i]] == static_cast<std::uint8_t>(kSignature[i]);
  return letters;
}

void node_init(std::uint8_t* n, int level, int leftmost) {
  std::memset(n, 0, kBlockBytes);
  set_node_level(n, level);
  set_node_count(n, 0);
  set_node_free(n, kEntryAreaBytes);
  set_node_leftmost(n, leftmost);
  // -1 stands for no neighbour because 0 is a real block number: a default FileHeader has its root
  // there.
  set_node_right(n, -1);
  set_node_left(n, -1);
}

namespace {
// Where the first zero byte of p[0..room) is, room when there is none: eight bytes at a time
// (the lowest byte whose top bit the subtraction leaves set is the first zero; bytes above a
// zero may be told wrongly, and never matter).
int zero_at(const std::uint8_t* p, int room) {
  int k = 0;
  if constexpr (std::endian::native == std::endian::little) {
    for (; k + 8 <= room; k += 8) {
      std::uint64_t w;
      std::memcpy(&w, p + k, 8);
      // With bytes 41 42 00 in front, the lowest bit left set is bit 23, and 23 / 8 gives position
      // 2. The ~w term keeps bytes of 0x80 and above from passing for zeros.
      const std::uint64_t zero = (w - 0x0101010101010101ull) & ~w & 0x8080808080808080ull;
      if (zero != 0) return k + std::countr_zero(zero) / 8;
    }
  }
  while (k < room && p[k] != 0) k++;
  return k;
}
}  // namespace

bool entry_parse(const std::uint8_t* p, int room, EntryView* out) {
  if (room < 1) return false;
  int len = p[0];
  // The length byte does not count itself. The least value, 7, is an index byte, the zero byte,
  // four record bytes and the sequence, with no payload.
  if (len < 7 || len + 1 > room) return false;
  const std::uint8_t* key = p + 1;
  const int k = zero_at(key, len);
  if (k == len) return false;
  // k includes the index byte, hence up to 100. The last test keeps record and sequence inside the
  // entry: k = 1 needs len of at least 7.
  if (k < 1 || k > kMaxKeyBytes + 1 || k + 6 > len) return false;
  if (key[0] < 1 || key[0] > kMaxIndex) return false;
  out->key = key;
  out->key_len = k;
  out->record = le32s(key + k + 1);
  out->sequence = key[k + 5];
  out->payload = key + k + 6;
  out->payload_len = len - (k + 6);
  return true;
}

int entry_key_len(const std::uint8_t* p) {
  return zero_at(p + 1, p[0]);  // a well-formed entry has its zero byte among its bytes
}

// Checks nothing, so the entry must have passed entry_parse or node_check. The view points into
// the node and goes stale once the node's bytes move.
EntryView entry_view(const std::uint8_t* p) {
  EntryView v;
  v.key = p + 1;
  v.key_len = entry_key_len(p);
  v.record = le32s(v.key + v.key_len + 1);
  v.sequence = v.key[v.key_len + 5];
  v.payload = v.key + v.key_len + 6;
  v.payload_len = p[0] - (v.key_len + 6);
  return v;
}

int node_check(const std::uint8_t* n, std::uint16_t* offsets) {
  int level = node_level(n);
  int count = node_count(n);
  if (level < 0 || level >= kMaxLevels || count < 0 || count > kMaxNodeEntries) return -1;
  int off = kNodeHeaderBytes;
  for (int i = 0; i < count; i++) {
    EntryView v;
    if (!entry_parse(n + off, kBlockBytes - off, &v)) return -1;
    // entry_child takes the child block from an entry's last two bytes, so another payload size
    // would yield a wrong block number.
    if (level > 0 && v.payload_len != 2) return -1;
    if (offsets) offsets[i] = static_cast<std::uint16_t>(off);
    off += n[off] + 1;
  }
  // The end offset goes in slot count, so the caller's array needs count + 1 places, up to 151.
  if (offsets) offsets[count] = static_cast<std::uint16_t>(off);
  int used = off - kNodeHeaderBytes;
  // Two entries with length byte 9 occupy 20 bytes, so the free field must say 992.
  if (node_free(n) != kEntryAreaBytes - used) return -1;
  return used;
}

int node_check(const std::uint8_t* n) {
  return node_check(n, nullptr);
}

void search_key_set(SearchKey* s, int index, const char* key, int key_len, std::int32_t record,
                    std::uint8_t sequence) {
  s->bytes[0] = static_cast<std::uint8_t>(index);
  if (key_len > kMaxKeyBytes) key_len = kMaxKeyBytes;
  if (key_len > 0) std::memcpy(s->bytes + 1, key, static_cast<std::size_t>(key_len));
  // The length counts the index byte but no terminator: a 4-byte key gives 5.
  s->len = key_len + 1;
  s->record = record;
  s->sequence = sequence;
}

void search_key_from_entry(SearchKey* s, const std::uint8_t* entry) {
  EntryView v = entry_view(entry);
  std::memcpy(s->bytes, v.key, static_cast<std::size_t>(v.key_len));
  s->len = v.key_len;
  s->record = v.record;
  s->sequence = v.sequence;
}

namespace {
int compare_bytes(const std::uint8_t* a, int alen, const std::uint8_t* b, int blen) {
  int n = alen < blen ? alen : blen;
  int c = std::memcmp(a, b, static_cast<std::size_t>(n));
  if (c != 0) return c;
  // When one key is the start of the other, the shorter sorts first, the same order entry_compare
  // gets from the terminating zero.
  return alen - blen;
}
}  // namespace

int entry_compare(const std::uint8_t* p, const SearchKey& s) {
  // One pass over the key: the entry's key ends with its zero byte, the search key has none.
  const std::uint8_t* k = p + 1;
  int i = 0;
  if constexpr (std::endian::native == std::endian::little) {
    // Eight bytes at a time while both the search key and the entry have them: the first byte
    // that differs decides (a zero ending the entry's key differs from the search key's byte).
    const int both = s.len < p[0] ? s.len : p[0];
    for (; i + 8 <= both; i += 8) {
      std::uint64_t a, b;
      std::memcpy(&a, k + i, 8);
      std::memcpy(&b, s.bytes + i, 8);
      if (a != b) {
        // In a little-endian word the first byte in memory is the lowest, so the lowest differing
        // bit finds it: bit 17 means byte 2.
        const int at = i + std::countr_zero(a ^ b) / 8;
        return static_cast<int>(k[at]) - static_cast<int>(s.bytes[at]);
      }
    }
  }
  for (;; i++) {
    int a = k[i];
    // Past its end the search key reads as zero. Equal keys therefore meet at the entry's
    // terminator, leaving i at the key length, from which the record and sequence are located.
    int b = i < s.len ? s.bytes[i] : 0;
    if (a != b) return a - b;
    if (a == 0) break;
  }
  std::int32_t rec = le32s(k + i + 1);
  // Compared rather than subtracted, since the difference of two 32-bit numbers can overflow.
  if (rec != s.record) return rec < s.record ? -1 : 1;
  if ((s.sequence & 0x7F) == 0) return 0;
  return static_cast<int>(k[i + 5]) - static_cast<int>(s.sequence);
}

int entry_compare_entries(const std::uint8_t* a, const std::uint8_t* b) {
  int ka = entry_key_len(a), kb = entry_key_len(b);
  int c = compare_bytes(a + 1, ka, b + 1, kb);
  if (c != 0) return c;
  std::int32_t ra = le32s(a + 1 + ka + 1), rb = le32s(b + 1 + kb + 1);
  if (ra != rb) return ra < rb ? -1 : 1;
  // Bit 7 takes part, so a last chunk sorts behind the others of its chain: 1, 2, 0x83 compare as
  // 1, 2, 131.
  return static_cast<int>(a[1 + ka + 5]) - static_cast<int>(b[1 + kb + 5]);
}

bool entry_same_chain(const std::uint8_t* a, const std::uint8_t* b) {
  int ka = entry_key_len(a), kb = entry_key_len(b);
  // The length ka + 5 covers the key, its zero byte and the four record bytes, stopping just
  // before the sequence.
  return ka == kb && std::memcmp(a + 1, b + 1, static_cast<std::size_t>(ka) + 5) == 0;
}

int entry_build(std::uint8_t* out, const SearchKey& key, std::uint8_t sequence,
                const std::uint8_t* payload, int payload_len) {
  int k = key.len;
  // The caller must keep k + 6 + payload_len within 255, or the length byte wraps. For k = 5 and 2
  // payload bytes it is 13, and the returned size is 14.
  out[0] = static_cast<std::uint8_t>(k + 6 + payload_len);
  std::memcpy(out + 1, key.bytes, static_cast<std::size_t>(k));
  out[1 + k] = 0;
  put32(out + 2 + k, key.record);
  out[6 + k] = sequence;
  if (payload_len > 0) std::memcpy(out + 7 + k, payload, static_cast<std::size_t>(payload_len));
  return k + 7 + payload_len;
}

// Entries vary in size, so the offset is found by walking from the first one. With pos equal to
// count it is the end of the used area.
int node_entry_offset(const std::uint8_t* n, int pos) {
  int off = kNodeHeaderBytes;
  for (int i = 0; i < pos; i++) off += n[off] + 1;
  return off;
}

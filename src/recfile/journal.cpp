// The redo journal beside each opened record file: the images of each operation appended and
// flushed once, written in place at checkpoints, replayed after a crash (protocol: journal.h).
//
// Journal record (little-endian):
//   0  4  "PJN2" (the records of earlier versions, "PJNL", end in a CRC-32 instead; both replay)
//   4  4  epoch (a new one after each checkpoint; records start again at offset 0)
//   8  4  sequence number of the record in its epoch, from 0
//  12  4  record length in bytes, CRC included
//  16  4  change counter of the record file's header at the epoch's start
//  20  2  number n of block images
//  22 28  the header as the record file is to hold it
//  50     n times: block number (2 bytes), then in "PJNL" records the block's 1024 bytes; in
//         "PJN2" records a count m (2 bytes): 0xFFFF and the block's 1024 bytes, or m changes
//         against the block as it was before the operation, each its offset (2 bytes), length
//         (2 bytes, 1..1024) and new bytes. Replay applies a change to the newest image of the
//         block in the journal before it, else to the block in the record file (zero beyond
//         its end): doing so again gives the same bytes, as each change writes whole bytes.
//  end-4 4 check of every byte before it: the low 32 bits of its XXH3 64-bit hash
#include "recfile/journal.h"

#include <unistd.h>
#include <zlib.h>

#define XXH_INLINE_ALL
#include <xxhash.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/pcfile.h"
#include "recfile/layout.h"

namespace {

using Image = std::array<std::uint8_t, kBlockBytes>;

constexpr char kMagic[4] = {'P', 'J', 'N', '2'};
constexpr char kMagicCrc[4] = {'P', 'J', 'N', 'L'};  // records checked by a CRC-32
constexpr int kRecordHead = 50;                      // everything before the first image
constexpr std::int64_t kMaxRecord = 8 << 20;         // a longer record is damage
constexpr std::size_t kSpareImages = 256;  // image storage kept for reuse after a checkpoint
constexpr int kCheckpointImages = 512;     // images held in memory that force a checkpoint
constexpr int kRunBlocks = 32;             // blocks written in place by one write
constexpr int kJournals = 32;
constexpr int kMaxZeroTail = 64 * kBlockBytes;  // longest tail of zero blocks cut at open
constexpr int kGrowAhead = 16;  // zero blocks a growth writes at once (well within that tail)
constexpr std::int64_t kJournalReserve = 256 * 1024;  // zero bytes written at the start
constexpr std::int64_t kJournalRoom = 512 * 1024;     // grown to at the first checkpoint
constexpr std::int64_t kRoomMargin = 8 * 1024;        // room kept for the next record

// The images of one operation: a handful of blocks, kept without allocating once warm, each
// with the block as it was before the operation where that is known.
class PendingImages {
 public:
  Image* find(int block) {
    for (std::size_t i = 0; i < count_; i++) {
      if (blocks_[i] == block) return images_[i].get();
    }
    return nullptr;
  }
  const Image* find(int block) const { return const_cast<PendingImages*>(this)->find(block); }
  // The slot of a block; a new one starts with its earlier content unknown.
  Image& put(int block) {
    Image* p = find(block);
    if (p) return *p;
    if (count_ == blocks_.size()) {
      blocks_.push_back(block);
      images_.emplace_back();
      bases_.emplace_back();
      known_.push_back(false);
    }
    if (!images_[count_]) images_[count_] = std::make_unique<Image>();
    blocks_[count_] = block;
    known_[count_] = false;
    return *images_[count_++];
  }
  // Notes what the block held before the operation, unless it has been written in it already.
  void note_base(int block, const std::uint8_t* was) {
    if (find(block)) return;
    put(block);
    if (was) {
      std::memcpy(bases_[count_ - 1].data(), was, kBlockBytes);
      known_[count_ - 1] = true;
    }
  }
  void clear() { count_ = 0; }
  bool empty() const { return count_ == 0; }
  std::size_t size() const { return count_; }
  int block(std::size_t i) const { return blocks_[i]; }
  const Image& image(std::size_t i) const { return *images_[i]; }
  // The image's storage, for handing it on without a copy (another comes in its place).
  std::unique_ptr<Image>& storage(std::size_t i) { return images_[i]; }
  const Image* base(std::size_t i) const { return known_[i] ? &bases_[i] : nullptr; }

 private:
  std::vector<int> blocks_;
  std::vector<std::unique_ptr<Image>> images_;
  std::vector<Image> bases_;
  std::vector<bool> known_;
  std::size_t count_ = 0;
};

struct Journal {
  bool used = false;
  int handle = -1;                 // the journal file
  char path[64] = {};              // its name
  std::uint32_t epoch = 1;         // records of this epoch are replayed
  std::uint32_t sequence = 0;      // of the next record
  std::int64_t end = 0;            // where the next record goes
  std::uint32_t base_counter = 0;  // header change counter at the last checkpoint
  // Journaled images not yet in the record file, and storage for more.
  std::unordered_map<int, std::unique_ptr<Image>> committed;
  std::vector<std::unique_ptr<Image>> spare;
  PendingImages pending;                   // images of the operation under way
  std::uint8_t header[kHeaderBytes] = {};  // the newest header image
  bool header_dirty = false;               // the record file does not hold that header yet
  int operations = 0;                      // journaled since the last checkpoint
  std::int64_t room = 0;                   // zero bytes the journal file was given
  bool bulk = false;                       // not journaled one by one (a file being built)
  // What undoing the operation under way needs.
  FileHeader before;
  bool changed_before = false;
  std::uint8_t header_before[kHeaderBytes] = {};
  bool header_dirty_before = false;
  // Growth: blocks from `zero_from` to `zero_to` were written as zeros ahead of the header's
  // count; kf_close cuts them off again, down to the file's length at open (`open_blocks`).
  int zero_from = 0;
  int zero_to = 0;
  int open_blocks = 0;
};

Journal journals[kJournals];
bool journals_on = true;
int checkpoint_interval = kCheckpointOps;
std::vector<std::uint8_t> record;  // the record being built or read

Journal* journal_of(const KeyFileState& f) {
  if (f.journal < 0 || f.journal >= kJournals || !journals[f.journal].used) return nullptr;
  return &journals[f.journal];
}

std::uint32_t le32u(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(le32s(p));
}

// The check of a record: a 64-bit hash cut to 32 bits, a tenth of the time of a CRC-32.
std::uint32_t checksum(const std::uint8_t* p, std::size_t n) {
  return static_cast<std::uint32_t>(XXH3_64bits(p, n));
}
std::uint32_t checksum_crc(const std::uint8_t* p, std::size_t n) {
  return static_cast<std::uint32_t>(crc32(crc32(0L, Z_NULL, 0), p, static_cast<uInt>(n)));
}

std::int64_t block_offset(int block) {
  return static_cast<std::int64_t>(kBlockBytes) * (block + 1);
}

// Writes bytes at an offset of a file: 0, -4 (error) or -8 (fewer bytes: the disk is full).
int write_at(int handle, std::int64_t offset, const void* data, int count) {
  if (pc_file_seek(handle, offset) != offset) return KF_WRITE_ERROR;
  int n = pc_file_write(handle, data, count);
  if (n < 0) return KF_WRITE_ERROR;
  return n < count ? KF_DISK_FULL : 0;
}

// Zero bytes written into a journal file's room, a run at a time.
constexpr int kZeroRun = 16384;
int write_zeros(int handle, std::int64_t at) {
  static const std::uint8_t zeros[kZeroRun] = {};
  return write_at(handle, at, zeros, kZeroRun);
}

bool read_at(int handle, std::int64_t offset, void* data, int count) {
  return pc_file_seek(handle, offset) == offset && pc_file_read(handle, data, count) == count;
}

int header_present(const std::uint8_t* bytes, int fallback) {
  FileHeader h;
  return header_parse(bytes, &h) ? h.blocks_present : fallback;
}

// Writes images, the zero blocks the header counts that the file lacks, and the header into
// the record file, then flushes it. 0, -4 or -8; nothing is forgotten on failure.
// Images to write in place, in block order.
using PlacedImages = std::vector<std::pair<int, const std::uint8_t*>>;

// With `cut_to` (not -1), blocks from it on are cut off before the flush.
int write_in_place(int handle, const PlacedImages& images, const std::uint8_t* header,
                   bool with_header, int present, int cut_to = -1) {
  std::int64_t length = pc_file_length(handle);
  if (length < 0) return KF_WRITE_ERROR;
  static std::uint8_t run[kRunBlocks * kBlockBytes];
  int in_file = length < kBlockBytes ? 0 : static_cast<int>(length / kBlockBytes - 1);
  std::memset(run, 0, kBlockBytes);
  auto image_of = [&](int b) {
    auto it = std::lower_bound(images.begin(), images.end(), std::make_pair(b, nullptr),
                               [](const auto& x, const auto& y) { return x.first < y.first; });
    return it != images.end() && it->first == b;
  };
  for (int b = in_file; b < present && b <= kMaxBlock; b++) {
    if (image_of(b)) continue;
    int rc = write_at(handle, block_offset(b), run, kBlockBytes);
    if (rc != 0) return rc;
  }
  // Neighbouring blocks go out in one write.
  auto it = images.begin();
  while (it != images.end()) {
    int first = it->first, count = 0;
    while (it != images.end() && it->first == first + count && count < kRunBlocks) {
      std::memcpy(run + static_cast<std::size_t>(count) * kBlockBytes, it->second, kBlockBytes);
      ++it;
      count++;
    }
    int rc = write_at(handle, block_offset(first), run, count * kBlockBytes);
    if (rc != 0) return rc;
  }
  if (with_header) {
    int rc = write_at(handle, 0, header, kHeaderBytes);
    if (rc != 0) return rc;
  }
  if (cut_to >= 0 && pc_file_length(handle) > block_offset(cut_to) &&
      pc_file_truncate(handle, block_offset(cut_to)) != 0) {
    return KF_WRITE_ERROR;
  }
  return pc_file_commit(handle) == 0 ? 0 : KF_WRITE_ERROR;
}

// Cuts zero blocks off the end of the record file that its header does not count (a growth
// whose operation did not become durable). A tail that is not all zero is left for the check.
void trim_zero_tail(int handle) {
  std::uint8_t bytes[kHeaderBytes];
  FileHeader h;
  if (!read_at(handle, 0, bytes, kHeaderBytes) || !header_parse(bytes, &h)) return;
  if (h.blocks_present < 0) return;
  std::int64_t want = block_offset(h.blocks_present);
  std::int64_t length = pc_file_length(handle);
  if (length <= want) return;
  std::vector<std::uint8_t> tail(static_cast<std::size_t>(length - want));
  if (tail.size() > static_cast<std::size_t>(kMaxZeroTail)) return;
  if (!read_at(handle, want, tail.data(), static_cast<int>(tail.size()))) return;
  for (std::uint8_t c : tail) {
    if (c != 0) return;
  }
  if (pc_file_truncate(handle, want) == 0) pc_file_commit(handle);
}

// The records of a journal, as replay sees them.
struct Replay {
  std::map<int, Image> images;             // the newest image of each block
  std::uint8_t header[kHeaderBytes] = {};  // the header of the last record replayed
  std::uint32_t base_counter = 0;          // the header counter at the epoch's start
  bool any = false;                        // a record was replayed
  bool read_failed = false;                // a block the changes apply to could not be read
  int mended = 0;                          // records damaged in one byte and mended
  int lost = 0;  // records of the epoch that could not be replayed: damaged ones, and later
                 // ones with a change against a block a damaged record held
};

// The block as the record file holds it, for the changes of a replay to apply to.
// False when the block could not be read (the disk failed: nothing may be replayed onto it).
using BaseBlock = std::function<bool(int block, Image* out)>;

constexpr int kFullImage = 0xFFFF;  // a "PJN2" image given whole

// Walks the images of a record of `len` bytes: each(block, whole image or nullptr, the changes
// and their count). False when the images do not fill the record exactly or a change lies
// outside its block.
template <typename Each>
bool walk_images(const std::uint8_t* head, std::size_t len, bool crc, Each each) {
  int count = le16u(head + 20);
  std::size_t at = kRecordHead, end = len - 4;
  for (int i = 0; i < count; i++) {
    if (at + 2 > end) return false;
    int block = le16s(head + at);
    if (block < 0 || block > kMaxBlock) return false;
    at += 2;
    int changes = kFullImage;
    if (!crc) {
      if (at + 2 > end) return false;
      changes = le16u(head + at);
      at += 2;
    }
    if (changes == kFullImage) {
      if (at + kBlockBytes > end) return false;
      if (!each(block, head + at, nullptr, 0)) return false;
      at += kBlockBytes;
      continue;
    }
    std::size_t first = at;
    for (int c = 0; c < changes; c++) {
      if (at + 4 > end) return false;
      int offset = le16u(head + at), n = le16u(head + at + 2);
      if (n < 1 || offset + n > kBlockBytes || at + 4 + static_cast<std::size_t>(n) > end) {
        return false;
      }
      at += 4 + static_cast<std::size_t>(n);
    }
    if (!each(block, nullptr, head + first, changes)) return false;
  }
  return at == end;
}

// Applies `count` changes (offset, length, bytes) to an image.
void apply_changes(Image* image, const std::uint8_t* p, int count) {
  for (int c = 0; c < count; c++) {
    int offset = le16u(p), n = le16u(p + 2);
    std::memcpy(image->data() + offset, p + 4, static_cast<std::size_t>(n));
    p += 4 + n;
  }
}

// The length of the whole record at `head` (at most `room` bytes): its magic, length, check,
// header and images all sound; 0 when the bytes there are not one.
std::size_t whole_record(const std::uint8_t* head, std::size_t room, bool* crc) {
  if (room < static_cast<std::size_t>(kRecordHead) + 4) return 0;
  *crc = std::memcmp(head, kMagicCrc, 4) == 0;
  if (!*crc && std::memcmp(head, kMagic, 4) != 0) return 0;
  std::size_t len = le32u(head + 12);
  if (len > room || len < static_cast<std::size_t>(kRecordHead) + 4) return 0;
  if ((*crc ? checksum_crc(head, len - 4) : checksum(head, len - 4)) != le32u(head + len - 4)) {
    return 0;
  }
  FileHeader h;
  if (!header_parse(head + 22, &h)) return 0;
  auto any_image = [](int, const std::uint8_t*, const std::uint8_t*, int) { return true; };
  return walk_images(head, len, *crc, any_image) ? len : 0;
}

// Where a whole record of the epoch follows damage, from `from` on: one of `epoch` with a
// sequence of at least `sequence` once the epoch is known, else one whose epoch began at the
// record file's header counter `counter` (records of earlier epochs stay in the journal beyond
// the newest one's end, and are never taken). npos when there is none: a torn tail.
std::size_t next_whole(const std::uint8_t* data, std::size_t length, std::size_t from, bool known,
                       std::uint32_t epoch, std::uint32_t sequence, std::uint32_t counter) {
  for (std::size_t at = from; at + kRecordHead + 4 <= length; at++) {
    if (data[at] != 'P' || data[at + 1] != 'J' || data[at + 2] != 'N') continue;
    const std::uint8_t* head = data + at;
    bool crc = false;
    if (!whole_record(head, length - at, &crc)) continue;
    if (known ? le32u(head + 4) == epoch && le32u(head + 8) >= sequence
              : le32u(head + 16) == counter && le32u(head + 8) > 0) {
      return at;
    }
  }
  return std::string::npos;
}

// A record damaged in one byte, which a whole record follows `len` bytes after its start: the
// one byte (and its value) that makes its check match again and leaves a whole record, when
// exactly one does. True with the mended record in `out`. Records longer than mend_bytes are
// not tried (the search takes time of the square of the length: a tenth of a second for the
// longest), nor more than mend_tries records of one journal.
std::size_t mend_bytes = 2048;
int mend_tries_most = 4;
bool mend_one_byte(const std::uint8_t* head, std::size_t len, std::vector<std::uint8_t>* out) {
  if (len < static_cast<std::size_t>(kRecordHead) + 4 || len > mend_bytes) return false;
  std::vector<std::uint8_t> buf(head, head + len);
  const std::size_t body = len - 4;
  int found = 0;
  std::size_t where = 0;
  std::uint8_t value = 0;
  auto stored = [&] { return le32u(buf.data() + body); };
  auto matches = [&] {
    if (std::memcmp(buf.data(), kMagic, 4) == 0) return checksum(buf.data(), body) == stored();
    if (std::memcmp(buf.data(), kMagicCrc, 4) == 0) {
      return checksum_crc(buf.data(), body) == stored();
    }
    return false;
  };
  auto note = [&](std::size_t at, std::uint8_t v) {
    found++;
    where = at;
    value = v;
  };
  // A byte of the magic: only the two magics can be meant.
  for (const char* magic : {kMagic, kMagicCrc}) {
    int differ = 0;
    std::size_t at = 0;
    for (std::size_t i = 0; i < 4; i++) {
      if (buf[i] != static_cast<std::uint8_t>(magic[i])) {
        differ++;
        at = i;
      }
    }
    if (differ != 1) continue;
    const std::uint8_t was = buf[at];
    buf[at] = static_cast<std::uint8_t>(magic[at]);
    if (matches()) note(at, buf[at]);
    buf[at] = was;
  }
  if (std::memcmp(buf.data(), kMagic, 4) == 0 || std::memcmp(buf.data(), kMagicCrc, 4) == 0) {
    // A byte of the check itself.
    std::uint8_t right[4];
    const bool crc = std::memcmp(buf.data(), kMagicCrc, 4) == 0;
    put32(right, crc ? checksum_crc(buf.data(), body) : checksum(buf.data(), body));
    int differ = 0;
    std::size_t at = 0;
    for (std::size_t i = 0; i < 4; i++) {
      if (buf[body + i] != right[i]) {
        differ++;
        at = body + i;
      }
    }
    if (differ == 1) note(at, right[at - body]);
    // A byte after the magic and before the check.
    for (std::size_t at2 = 4; at2 < body; at2++) {
      const std::uint8_t was = buf[at2];
      for (int v = 0; v < 256; v++) {
        if (v == was) continue;
        buf[at2] = static_cast<std::uint8_t>(v);
        if (matches()) note(at2, buf[at2]);
      }
      buf[at2] = was;
    }
  }
  if (found != 1) return false;
  buf[where] = value;
  bool crc = false;
  if (whole_record(buf.data(), len, &crc) != len) return false;
  *out = std::move(buf);
  return true;
}

// Parses the records of a journal's first epoch, in sequence, from its bytes; changes apply
// to the images before them, or to `base` (the record file with header `disk`). A record that
// is not whole ends the replay when no whole record of the epoch follows it (a record torn by
// a crash). Otherwise it is damage: a record damaged in one byte that its check tells is
// mended; else the records from it up to the next whole one are lost, and a later record is
// replayed only when it does not depend on them: each of its changes applies to a block the
// lost records did not hold (or that a record after them gave whole), and they moved neither
// the root nor the tree's height. A record that is not replayed is lost as well, and the
// blocks it held with it. False when no record is replayed.
bool parse_records(const std::uint8_t* data, std::size_t length, const BaseBlock& base,
                   const FileHeader& disk, Replay* out) {
  std::size_t at = 0;
  std::uint32_t epoch = 0, sequence = 0;
  bool known = false;          // the epoch is known (from its first record)
  bool damaged = false;        // records were lost
  bool all_held = false;       // what the lost records held is not known: every block
  bool header_lost = false;    // the root or height moved in a lost record: nothing follows
  std::set<int> held, whole;   // blocks lost records held; blocks given whole after them
  FileHeader previous = disk;  // the header before the record under way
  std::vector<std::uint8_t> mended;
  int mend_tries = 0;
  auto depends = [&](int block) {
    return held.count(block) != 0 || (all_held && whole.count(block) == 0);
  };
  auto is_next = [&](const std::uint8_t* head) {
    return known ? le32u(head + 4) == epoch && le32u(head + 8) == sequence : le32u(head + 8) == 0;
  };
  while (at + kRecordHead + 4 <= length) {
    const std::uint8_t* head = data + at;
    bool crc = false;
    std::size_t len = whole_record(head, length - at, &crc);
    if (!len || !is_next(head)) {
      std::size_t found = next_whole(data, length, at, known, epoch, sequence, disk.change_counter);
      if (found == std::string::npos) break;  // a torn tail: the normal end of a crash
      const std::uint8_t* later = data + found;
      const std::uint32_t missing = le32u(later + 8) - (known ? sequence : 0);
      if (missing == 1 && mend_tries++ < mend_tries_most &&
          mend_one_byte(head, found - at, &mended) && is_next(mended.data()) &&
          (known || le32u(mended.data() + 16) == le32u(later + 16))) {
        out->mended++;
        head = mended.data();
        len = found - at;
        crc = std::memcmp(head, kMagicCrc, 4) == 0;
      } else {
        // One record lost whose images still parse over the bytes it took: the blocks it
        // held are known (its block numbers trusted as far as the tree's blocks go).
        FileHeader after;
        header_parse(later + 22, &after);
        bool listed = false;
        const bool magic =
            std::memcmp(head, kMagic, 4) == 0 || std::memcmp(head, kMagicCrc, 4) == 0;
        if (missing == 1 && len == 0 && magic && found - at == le32u(head + 12)) {
          std::set<int> blocks;
          listed = walk_images(head, found - at, std::memcmp(head, kMagicCrc, 4) == 0,
                               [&](int block, const std::uint8_t*, const std::uint8_t*, int) {
                                 blocks.insert(block);
                                 return block < after.next_block;
                               });
          if (listed) held.insert(blocks.begin(), blocks.end());
        }
        if (!listed) {
          all_held = true;
          whole.clear();
        }
        if (after.root != previous.root || after.height != previous.height) header_lost = true;
        for (int b = previous.next_block; b < after.next_block; b++) held.insert(b);
        if (!known) {
          epoch = le32u(later + 4);
          out->base_counter = le32u(later + 16);
          known = true;
        }
        out->lost += static_cast<int>(missing);
        damaged = damaged || missing > 0;
        sequence = le32u(later + 8);
        at = found;
        continue;
      }
    }
    FileHeader h;
    header_parse(head + 22, &h);
    bool replay = !header_lost;
    if (damaged && replay) {
      walk_images(head, len, crc,
                  [&](int block, const std::uint8_t* image, const std::uint8_t*, int) {
                    if (!image && depends(block)) replay = false;
                    return replay;
                  });
    }
    if (!known) {
      out->base_counter = le32u(head + 16);
      epoch = le32u(head + 4);
      known = true;
    }
    if (replay) {
      walk_images(head, len, crc,
                  [&](int block, const std::uint8_t* image, const std::uint8_t* changes, int n) {
                    auto it = out->images.find(block);
                    if (it == out->images.end()) {
                      it = out->images.emplace(block, Image{}).first;
                      if (!image && !base(block, &it->second)) {
                        out->read_failed = true;
                        return false;
                      }
                    }
                    if (image) {
                      std::memcpy(it->second.data(), image, kBlockBytes);
                      held.erase(block);
                      whole.insert(block);
                    } else {
                      apply_changes(&it->second, changes, n);
                    }
                    return true;
                  });
      if (out->read_failed) return false;
      std::memcpy(out->header, head + 22, kHeaderBytes);
      out->any = true;
    } else {
      // Not replayed: the blocks it held are lost with it.
      walk_images(head, len, crc, [&](int block, const std::uint8_t*, const std::uint8_t*, int) {
        held.insert(block);
        whole.erase(block);
        return true;
      });
      if (h.root != previous.root || h.height != previous.height) header_lost = true;
      for (int b = previous.next_block; b < h.next_block; b++) held.insert(b);
      out->lost++;
    }
    previous = h;
    sequence++;
    at += len;
  }
  return out->any;
}

// True when the journal belongs to a record file whose header counter is `counter`: it lies
// between the epoch's start and the last record's header (plus the header written at close).
bool replay_matches(const Replay& r, std::uint32_t counter) {
  FileHeader last;
  header_parse(r.header, &last);
  return counter - r.base_counter <= last.change_counter - r.base_counter + 1;
}

// Reads a whole journal file (at most kMaxRecord bytes beyond a checkpoint's worth).
bool read_journal(const char* path, std::vector<std::uint8_t>* out) {
  std::FILE* fp = std::fopen(path, "rb");
  if (!fp) return false;
  std::uint8_t buf[8192];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, fp)) > 0 &&
         out->size() < static_cast<std::size_t>(kCheckpointBytes + 2 * kMaxRecord)) {
    out->insert(out->end(), buf, buf + n);
  }
  const bool read = !std::ferror(fp);
  std::fclose(fp);
  return read;
}

// Forgets the operation under way: its images, its header changes, and every cursor that may
// come from it (the caller drops the cached blocks). Zero blocks it added to the file stay
// counted by the header.
void undo(KeyFileState& f, Journal& j) {
  j.pending.clear();
  std::memcpy(j.header, j.header_before, kHeaderBytes);
  j.header_dirty = j.header_dirty_before;
  int present = f.header.blocks_present;
  f.header = j.before;
  f.header_changed = j.changed_before;
  if (present > f.header.blocks_present) {
    f.header.blocks_present = present;
    header_build(f.header, j.header);
    j.header_dirty = true;
  }
  for (IndexCursor& c : f.cursors) c = IndexCursor{};
  current_clear(f);
}

// Codes that mean the operation was cut short by the disk or by damage: it is undone.
bool cut_short(int result) {
  switch (result) {
    case KF_WRITE_ERROR:
    case KF_SEEK_ERROR:
    case KF_DISK_FULL:
    case KF_SHORT_READ:
    case KF_CHUNK_ORDER:
    case KF_BODY_NOT_STORED:
    case KF_INDEX_DAMAGED:
    case KF_FILE_FULL:
      return true;
    default:
      return false;
  }
}

// The changes of `now` against `was` written at `out` as at most two (offset, length, bytes):
// from the first byte that differs to the last, less the longest run of equal 8-byte words in
// between (an insertion changes the node's counts and everything from its place on). Their
// count, or -1 when they would not be shorter than the whole block.
int encode_changes(const std::uint8_t* was, const std::uint8_t* now, std::uint8_t* out) {
  auto word_equal = [&](int at) {
    std::uint64_t a, b;
    std::memcpy(&a, was + at, 8);
    std::memcpy(&b, now + at, 8);
    return a == b;
  };
  auto word = [](const std::uint8_t* p, int at) {
    std::uint64_t v;
    std::memcpy(&v, p + at, 8);
    return v;
  };
  // Four words at a time while they are all equal.
  auto four_equal = [&](int at) {
    return ((word(was, at) ^ word(now, at)) | (word(was, at + 8) ^ word(now, at + 8)) |
            (word(was, at + 16) ^ word(now, at + 16)) |
            (word(was, at + 24) ^ word(now, at + 24))) == 0;
  };
  int first = 0;
  while (first + 32 <= kBlockBytes && four_equal(first)) first += 32;
  while (first + 8 <= kBlockBytes && word_equal(first)) first += 8;
  while (first < kBlockBytes && was[first] == now[first]) first++;
  if (first == kBlockBytes) return 0;
  int end = kBlockBytes;  // one past the last byte that differs
  while (end - 32 >= first && four_equal(end - 32)) end -= 32;
  while (end - 8 >= first && word_equal(end - 8)) end -= 8;
  while (end > first && was[end - 1] == now[end - 1]) end--;
  // The gap: the first run of equal words after the first change, where an insertion leaves
  // the entries before its place between the node's counts and the shifted rest, when it is a
  // quarter of the changed span at least; else the longest run.
  int w = (first + 8) & ~7;
  while (w + 8 <= end && !word_equal(w)) w += 8;
  int gap_at = w;
  while (w + 32 <= end && four_equal(w)) w += 32;
  while (w + 8 <= end && word_equal(w)) w += 8;
  int gap_len = w - gap_at;
  if (4 * gap_len < end - first) {
    gap_at = 0;
    gap_len = 0;
    w = (first + 8) & ~7;
  } else {
    w = end;  // no search
  }
  int run = 0;
  // Runs of equal words, four words at a time where they are all equal or all different.
  for (; w + 32 <= end; w += 32) {
    const bool e0 = word(was, w) == word(now, w), e1 = word(was, w + 8) == word(now, w + 8),
               e2 = word(was, w + 16) == word(now, w + 16),
               e3 = word(was, w + 24) == word(now, w + 24);
    if (e0 && e1 && e2 && e3) {
      run += 32;
      if (run > gap_len) {
        gap_len = run;
        gap_at = w + 32 - run;
      }
      continue;
    }
    if (!e0 && !e1 && !e2 && !e3) {
      run = 0;
      continue;
    }
    const bool equal[4] = {e0, e1, e2, e3};
    for (int k = 0; k < 4; k++) {
      run = equal[k] ? run + 8 : 0;
      if (run > gap_len) {
        gap_len = run;
        gap_at = w + 8 * k + 8 - run;
      }
    }
  }
  for (; w + 8 <= end; w += 8) {
    run = word_equal(w) ? run + 8 : 0;
    if (run > gap_len) {
      gap_len = run;
      gap_at = w + 8 - run;
    }
  }
  int ranges[2][2] = {{first, end}, {0, 0}};
  int count = 1;
  if (gap_len >= 16) {
    ranges[0][1] = gap_at;
    ranges[1][0] = gap_at + gap_len;
    ranges[1][1] = end;
    count = 2;
  }
  int bytes = 0;
  for (int i = 0; i < count; i++) bytes += 4 + ranges[i][1] - ranges[i][0];
  if (bytes >= kBlockBytes) return -1;
  for (int i = 0; i < count; i++) {
    int n = ranges[i][1] - ranges[i][0];
    put16(out, ranges[i][0]);
    put16(out + 2, n);
    std::memcpy(out + 4, now + ranges[i][0], static_cast<std::size_t>(n));
    out += 4 + n;
  }
  return count;
}

// The images of the operation become the journal's newest: handed over, not copied (the
// storage they replace comes back to the operation's slots).
void keep_pending(Journal& j) {
  for (std::size_t i = 0; i < j.pending.size(); i++) {
    std::unique_ptr<Image>& kept = j.committed[j.pending.block(i)];
    if (!kept && !j.spare.empty()) {
      kept = std::move(j.spare.back());
      j.spare.pop_back();
    }
    if (!kept) kept = std::make_unique<Image>();
    kept.swap(j.pending.storage(i));
  }
  j.pending.clear();
}

// Forgets the committed images, keeping their storage for the next ones.
void release_committed(Journal& j) {
  for (auto& [block, image] : j.committed) {
    if (j.spare.size() < kSpareImages) j.spare.push_back(std::move(image));
  }
  j.committed.clear();
}

// Records appended to journals since the program started, and their bytes.
std::int64_t records_appended = 0;
std::int64_t bytes_appended = 0;

// Appends the operation's record to the journal and flushes it. 0, -4 or -8.
int append_record(Journal& j) {
  // Room for every image whole; most go as their changes. (Only ever grown: a shorter record
  // does not zero the bytes it will not use.)
  const std::size_t room = kRecordHead + j.pending.size() * (4 + kBlockBytes) + 4;
  if (record.size() < room) record.resize(room);
  std::uint8_t* r = record.data();
  std::memcpy(r, kMagic, 4);
  put32(r + 4, j.epoch);
  put32(r + 8, j.sequence);
  put32(r + 16, j.base_counter);
  put16(r + 20, static_cast<int>(j.pending.size()));
  std::memcpy(r + 22, j.header, kHeaderBytes);
  std::uint8_t* p = r + kRecordHead;
  for (std::size_t i = 0; i < j.pending.size(); i++) {
    put16(p, j.pending.block(i));
    const Image* was = j.pending.base(i);
    int changes = was ? encode_changes(was->data(), j.pending.image(i).data(), p + 4) : -1;
    if (changes < 0) {
      put16(p + 2, kFullImage);
      std::memcpy(p + 4, j.pending.image(i).data(), kBlockBytes);
      p += 4 + kBlockBytes;
    } else {
      put16(p + 2, changes);
      p += 4;
      for (int c = 0; c < changes; c++) p += 4 + le16u(p + 2);
    }
  }
  std::size_t len = static_cast<std::size_t>(p - r) + 4;
  put32(r + 12, static_cast<std::int64_t>(len));
  put32(p, checksum(r, len - 4));
  int rc = write_at(j.handle, j.end, r, static_cast<int>(len));
  if (rc == 0 && pc_file_commit(j.handle) != 0) rc = KF_WRITE_ERROR;
  if (rc != 0) {
    // The record may have reached the disk whole although its flush failed: a replay after a
    // crash must not do the operation the caller is told was not done. Its magic is wiped (as
    // far as the disk lets it); the next record goes at the same place.
    static const std::uint8_t kWiped[4] = {0, 0, 0, 0};
    if (write_at(j.handle, j.end, kWiped, 4) == 0) pc_file_commit(j.handle);
    return rc;
  }
  j.end += static_cast<std::int64_t>(len);
  j.sequence++;
  records_appended++;
  bytes_appended += static_cast<std::int64_t>(len);
  return 0;
}

// Moves a damaged journal aside as "<journal>.bad" (".bad2", ".bad3"... when that name is
// taken: an older damaged journal is never replaced). False when it could not be moved.
bool keep_damaged_journal(const char* path, char* kept, std::size_t size) {
  for (int n = 1; n <= 99; n++) {
    char name[72];
    if (n == 1) {
      std::snprintf(name, sizeof name, "%s.bad", path);
    } else {
      std::snprintf(name, sizeof name, "%s.bad%d", path, n);
    }
    if (access(name, F_OK) == 0) continue;
    std::size_t n_bytes = std::strlen(name) + 1;
    if (n_bytes > size || std::rename(path, name) != 0) return false;
    std::memcpy(kept, name, n_bytes);
    return true;
  }
  return false;
}

}  // namespace

void journal_appended(std::int64_t* records, std::int64_t* bytes) {
  *records = records_appended;
  *bytes = bytes_appended;
}

bool journal_name(const char* name, char* out, int size) {
  std::size_t n = std::strlen(name);
  std::size_t stem = n;
  for (std::size_t i = n; i > 0; i--) {
    if (name[i - 1] == '/') break;
    if (name[i - 1] == '.') {
      stem = i - 1;
      break;
    }
  }
  if (stem + 5 > static_cast<std::size_t>(size)) return false;
  std::memcpy(out, name, stem);
  std::memcpy(out + stem, ".jnl", 5);
  return true;
}

int journal_recover(KeyFileState& f, const char* name) {
  f.unclean = false;
  f.journal_lost = 0;
  f.journal_mended = 0;
  f.journal_kept[0] = '\0';
  char path[64];
  if (!journal_name(name, path, sizeof path) || access(path, F_OK) != 0) return 0;
  f.unclean = true;
  // A read that fails here is told as such (the open fails and may be tried again): taken for
  // a journal that cannot be replayed, the journal would be emptied by the open.
  int handle = pc_file_open(path);
  if (handle < 0) {
    // A link planted under the journal's name is no journal of this file: it was noted (the
    // operator is told) and is neither read nor written through.
    if (pc_file_is_link(path)) {
      f.unclean = false;
      return 0;
    }
    return KF_SHORT_READ;
  }
  std::uint8_t disk[kHeaderBytes];
  FileHeader on_disk;
  if (pc_file_seek(f.handle, 0) != 0) {
    pc_file_close(handle);
    return KF_SEEK_ERROR;
  }
  const int got = pc_file_read(f.handle, disk, kHeaderBytes);
  if (got < 0 || (got < kHeaderBytes && pc_file_length(f.handle) >= kHeaderBytes)) {
    pc_file_close(handle);
    return KF_SHORT_READ;
  }
  if (got < kHeaderBytes || !header_parse(disk, &on_disk)) {
    pc_file_close(handle);  // a header the journal cannot be matched with: both are left alone
    return 0;
  }
  std::vector<std::uint8_t> bytes;
  Replay r;
  const int file = f.handle;
  BaseBlock base = [file](int block, Image* out) {
    out->fill(0);
    if (pc_file_seek(file, block_offset(block)) != block_offset(block)) return false;
    // Zero beyond the file's end; a block the file holds must be read whole.
    const int n = pc_file_read(file, out->data(), kBlockBytes);
    const std::int64_t length = pc_file_length(file);
    return n == kBlockBytes || (n >= 0 && block_offset(block) + n >= length);
  };
  if (!read_journal(path, &bytes)) {
    pc_file_close(handle);
    return KF_SHORT_READ;
  }
  const bool replay = parse_records(bytes.data(), bytes.size(), base, on_disk, &r) &&
                      replay_matches(r, on_disk.change_counter);
  if (r.read_failed) {
    pc_file_close(handle);
    return KF_SHORT_READ;
  }
  if (replay) {
    PlacedImages placed;
    for (const auto& [block, image] : r.images) placed.emplace_back(block, image.data());
    int rc = write_in_place(f.handle, placed, r.header, true, header_present(r.header, 0));
    if (rc != 0) {
      pc_file_close(handle);
      return KF_WRITE_ERROR;
    }
  }
  pc_file_close(handle);
  if ((r.lost > 0 || r.mended > 0) && (replay || !r.any)) {
    // Damage with whole records after it: the journal is kept as it is, under a name of its
    // own. Should that fail, it stays where it is (a replay gives the same file again).
    if (!keep_damaged_journal(path, f.journal_kept, sizeof f.journal_kept)) {
      return KF_WRITE_ERROR;
    }
    f.journal_lost = r.lost;
    f.journal_mended = r.mended;
  }
  trim_zero_tail(f.handle);
  return 0;
}

void journal_start(KeyFileState& f, const char* name, const std::uint8_t* header_bytes) {
  f.journal = -1;
  if (!journals_on) return;
  int slot = 0;
  while (slot < kJournals && journals[slot].used) slot++;
  if (slot == kJournals) return;
  Journal& j = journals[slot];
  if (!journal_name(name, j.path, sizeof j.path)) return;
  int handle = -1;
  if (access(j.path, F_OK) == 0) {
    handle = pc_file_open(j.path);
    if (handle >= 0 && (pc_file_truncate(handle, 0) != 0 || pc_file_commit(handle) != 0)) {
      pc_file_close(handle);
      handle = -1;
    }
  } else {
    handle = pc_file_create(j.path);
  }
  if (handle < 0) return;
  // The journal's room is taken now: its appends then overwrite blocks the file already has
  // (a flush need not record a new length), and a full disk shows at the record file's growth.
  std::int64_t room = 0;
  while (room < kJournalReserve && write_zeros(handle, room) == 0) room += kZeroRun;
  pc_file_commit(handle);
  FileHeader h;
  header_parse(header_bytes, &h);
  j.used = true;
  j.handle = handle;
  j.epoch = 1;
  j.sequence = 0;
  j.end = 0;
  j.base_counter = h.change_counter;
  release_committed(j);
  j.pending.clear();
  std::memcpy(j.header, header_bytes, kHeaderBytes);
  j.header_dirty = false;
  j.operations = 0;
  j.room = room;
  j.bulk = false;
  j.zero_from = j.zero_to = h.blocks_present;
  const std::int64_t length = pc_file_length(f.handle);
  j.open_blocks = length > kBlockBytes ? static_cast<int>(length / kBlockBytes - 1) : 0;
  f.journal = slot;
}

bool journal_active(const KeyFileState& f) {
  return journal_of(f) != nullptr;
}

bool journal_lookup(const KeyFileState& f, int block, std::uint8_t* dest) {
  const Journal* j = journal_of(f);
  if (!j) return false;
  if (const Image* p = j->pending.find(block)) {
    std::memcpy(dest, p->data(), kBlockBytes);
    return true;
  }
  auto c = j->committed.find(block);
  if (c == j->committed.end()) return false;
  std::memcpy(dest, c->second->data(), kBlockBytes);
  return true;
}

bool journal_holds(const KeyFileState& f, int block) {
  const Journal* j = journal_of(f);
  return j && (j->pending.find(block) || j->committed.count(block) != 0);
}

void journal_base(KeyFileState& f, int block, const std::uint8_t* was) {
  Journal* j = journal_of(f);
  if (!j) return;
  if (!was) {
    auto c = j->committed.find(block);
    if (c != j->committed.end()) was = c->second->data();
  }
  j->pending.note_base(block, was);
}

void journal_put(KeyFileState& f, int block, const std::uint8_t* data) {
  Journal* j = journal_of(f);
  if (j) std::memcpy(j->pending.put(block).data(), data, kBlockBytes);
}

void journal_header(KeyFileState& f, const std::uint8_t* bytes) {
  Journal* j = journal_of(f);
  if (j) std::memcpy(j->header, bytes, kHeaderBytes);
}

void journal_begin(KeyFileState& f) {
  Journal* j = journal_of(f);
  if (!j) return;
  j->pending.clear();
  j->before = f.header;
  j->changed_before = f.header_changed;
  std::memcpy(j->header_before, j->header, kHeaderBytes);
  j->header_dirty_before = j->header_dirty;
}

int journal_commit(KeyFileState& f, int result, bool* undone) {
  *undone = false;
  Journal* j = journal_of(f);
  if (!j) return 0;
  bool header_new = std::memcmp(j->header, j->header_before, kHeaderBytes) != 0;
  if (j->pending.empty() && !header_new) return 0;  // nothing changed: nothing to flush
  if (cut_short(result)) {
    undo(f, *j);
    *undone = true;
    return 0;  // the operation's own code says what went wrong
  }
  int rc = j->bulk ? 0 : append_record(*j);
  if (rc != 0) {
    undo(f, *j);
    *undone = true;
    return rc;
  }
  keep_pending(*j);
  if (header_new) j->header_dirty = true;
  j->operations++;
  // A checkpoint is due after so many operations, before the journal outgrows the room it was
  // given (a flush after an append that lengthens the file must also record its length), or
  // when it holds many images.
  const bool full = j->room >= kJournalReserve && j->end + kRoomMargin > j->room;
  if (j->operations >= checkpoint_interval || full || j->end >= kCheckpointBytes ||
      j->committed.size() >= static_cast<std::size_t>(kCheckpointImages)) {
    journal_checkpoint(f);  // the operation is durable in the journal whatever this gives
  }
  return 0;
}

namespace {
// Where the last checkpoint cuts the file: after the blocks its header counts, or the blocks it
// had when opened, when zero blocks were written ahead beyond both. -1 when there is nothing
// to cut.
int cut_point(const KeyFileState& f, const Journal& j) {
  const int keep = std::max(header_present(j.header, f.header.blocks_present), j.open_blocks);
  return j.zero_to > keep ? keep : -1;
}

// A checkpoint; the last one (kf_close) also cuts off the zero blocks written ahead.
int checkpoint(KeyFileState& f, Journal* j, bool last) {
  const int cut = last ? cut_point(f, *j) : -1;
  if (j->committed.empty() && !j->header_dirty && cut < 0) return 0;
  PlacedImages placed;
  placed.reserve(j->committed.size());
  for (const auto& [block, image] : j->committed) placed.emplace_back(block, image->data());
  std::sort(placed.begin(), placed.end());
  int rc = write_in_place(f.handle, placed, j->header, j->header_dirty,
                          header_present(j->header, f.header.blocks_present), cut);
  if (rc != 0) return rc;
  if (cut >= 0) j->zero_from = j->zero_to = cut;
  release_committed(*j);
  j->header_dirty = false;
  FileHeader h;
  if (header_parse(j->header, &h)) j->base_counter = h.change_counter;
  // After the first checkpoint the journal is given the rest of its room (flushed with the
  // clearing below), so that the next epochs hold a whole checkpoint interval of records.
  if (!last && j->room >= kJournalReserve) {
    std::int64_t at = std::max(j->room, j->end);
    while (at < kJournalRoom && write_zeros(j->handle, at) == 0) at += kZeroRun;
    j->room = at;
  }
  // Every record is in place: the first is cleared so that none is replayed again, and the
  // next epoch starts at the journal's start. Should this fail, the records left are whole
  // and in place already: replaying them gives the same file.
  std::uint8_t zeros[kRecordHead] = {};
  if (write_at(j->handle, 0, zeros, kRecordHead) == 0) pc_file_commit(j->handle);
  j->epoch++;
  j->sequence = 0;
  j->end = 0;
  j->operations = 0;
  return 0;
}
}  // namespace

int journal_checkpoint(KeyFileState& f) {
  Journal* j = journal_of(f);
  return j ? checkpoint(f, j, false) : 0;
}

int journal_grow(KeyFileState& f, int block) {
  Journal* j = journal_of(f);
  if (!j || block < 0 || block > kMaxBlock) return KF_DISK_FULL;
  if (block >= j->zero_from && block < j->zero_to) return 0;
  const int count = std::min(kGrowAhead, kMaxBlock + 1 - block);
  static const std::uint8_t zeros[kGrowAhead * kBlockBytes] = {};
  int rc = write_at(f.handle, block_offset(block), zeros, count * kBlockBytes);
  if (rc != 0) return rc;
  j->zero_from = block;
  j->zero_to = block + count;
  return 0;
}

int journal_close(KeyFileState& f) {
  Journal* j = journal_of(f);
  if (!j) return 0;
  keep_pending(*j);
  if (std::memcmp(j->header, j->header_before, kHeaderBytes) != 0) j->header_dirty = true;
  std::memcpy(j->header_before, j->header, kHeaderBytes);
  int rc = checkpoint(f, j, true);
  if (rc != 0) return rc;
  pc_file_close(j->handle);
  pc_file_remove(j->path);
  j->used = false;
  f.journal = -1;
  return 0;
}

void journal_drop(KeyFileState& f) {
  Journal* j = journal_of(f);
  if (j) {
    pc_file_close(j->handle);
    release_committed(*j);
    j->pending.clear();
    j->used = false;
  }
  f.journal = -1;
}

int journal_replay_images(const std::string& name, const std::uint8_t* disk_header,
                          const std::function<bool(int, std::uint8_t*)>& read_base,
                          std::map<int, std::array<std::uint8_t, kBlockBytes>>* images,
                          std::uint8_t* header) {
  char path[64];
  std::vector<std::uint8_t> bytes;
  FileHeader on_disk;
  if (!journal_name(name.c_str(), path, sizeof path) || !read_journal(path, &bytes) ||
      !header_parse(disk_header, &on_disk)) {
    return 0;
  }
  Replay r;
  bool replayed = parse_records(
                      bytes.data(), bytes.size(),
                      [&read_base](int block, Image* out) {
                        out->fill(0);
                        return read_base(block, out->data());
                      },
                      on_disk, &r) &&
                  replay_matches(r, on_disk.change_counter);
  if (!replayed) return 1;
  *images = std::move(r.images);
  std::memcpy(header, r.header, kHeaderBytes);
  return 2;
}

bool journal_overlay(const std::string& name, std::vector<std::uint8_t>* file) {
  if (file->size() < static_cast<std::size_t>(kHeaderBytes)) return false;
  std::map<int, Image> images;
  std::uint8_t header[kHeaderBytes];
  const int found = journal_replay_images(
      name, file->data(),
      [file](int block, std::uint8_t* out) {
        std::size_t at = static_cast<std::size_t>(block_offset(block));
        if (at >= file->size()) return true;
        std::size_t n = std::min<std::size_t>(kBlockBytes, file->size() - at);
        std::memcpy(out, file->data() + at, n);
        return true;
      },
      &images, header);
  if (found == 0) return false;
  const bool replayed = found == 2;
  if (replayed) {
    for (const auto& [block, image] : images) {
      std::size_t at = static_cast<std::size_t>(block_offset(block));
      if (file->size() < at + kBlockBytes) file->resize(at + kBlockBytes, 0);
      std::memcpy(file->data() + at, image.data(), kBlockBytes);
    }
    std::memcpy(file->data(), header, kHeaderBytes);
  }
  // As the open does: a replay adds the zero blocks its header counts, and zero blocks the
  // header does not count are cut off.
  int present = header_present(file->data(), 0);
  std::size_t want = static_cast<std::size_t>(block_offset(present < 0 ? 0 : present));
  if (replayed && file->size() < want) file->resize(want, 0);
  if (file->size() > want && file->size() - want <= static_cast<std::size_t>(kMaxZeroTail)) {
    bool zero_tail = true;
    for (std::size_t i = want; i < file->size() && zero_tail; i++) zero_tail = (*file)[i] == 0;
    if (zero_tail) file->resize(want);
  }
  return true;
}

void journal_mend_limits(std::size_t bytes, int tries) {
  mend_bytes = bytes;
  mend_tries_most = tries;
}

bool journal_keep_aside(const char* name) {
  char path[64], kept[72];
  if (!journal_name(name, path, sizeof path) || access(path, F_OK) != 0) return true;
  return keep_damaged_journal(path, kept, sizeof kept);
}

void journal_remove_stale(const char* name) {
  char path[64];
  if (journal_name(name, path, sizeof path)) pc_file_remove(path);
}

void journal_set_bulk(KeyFileState& f, bool on) {
  if (Journal* j = journal_of(f)) j->bulk = on;
}

void journal_set_enabled(bool on) {
  journals_on = on;
}

void journal_set_interval(int operations) {
  checkpoint_interval = operations < 1 ? 1 : operations;
}

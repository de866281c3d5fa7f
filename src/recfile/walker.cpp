// The record file walker. It reads the file a few blocks at a time and checks it in layers:
// header and block counts, each node on its own, the level chains and child links, then in one
// pass along the leaves the order of entries, that a search for every leaf entry reaches it,
// the payload chains and the records, and last the cross references between key entries,
// bodies and free numbers. What it keeps is small: a few bytes per block, the interior nodes,
// and per key entry its record number and a 64-bit fingerprint of its identity.
#include "recfile/walker.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#define XXH_INLINE_ALL
#include <xxhash.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <map>
#include <optional>
#include <tuple>
#include <utility>

#include "recfile/fields.h"
#include "recfile/journal.h"

namespace {

std::string format(const char* pattern, long a = 0, long b = 0, long c = 0) {
  char buf[200];
  std::snprintf(buf, sizeof buf, pattern, a, b, c);
  return buf;
}

}  // namespace

bool read_whole_file(const std::string& path, std::vector<std::uint8_t>* out) {
  FILE* fp = std::fopen(path.c_str(), "rb");
  if (!fp) return false;
  std::uint8_t buf[65536];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, fp)) > 0) out->insert(out->end(), buf, buf + n);
  bool ok = !std::ferror(fp);
  std::fclose(fp);
  return ok;
}

namespace {

using Image = std::array<std::uint8_t, kBlockBytes>;

// The record file as its next open will see it (the journal beside it replayed), read a few
// blocks at a time with the images the journal changes laid over the bytes on the disk.
class FileView {
 public:
  FileView() = default;
  FileView(const FileView&) = delete;
  FileView& operator=(const FileView&) = delete;
  ~FileView() {
    if (fd_ >= 0) ::close(fd_);
  }

  // False when the file cannot be read.
  bool open(const std::string& path) {
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st;
    if (fd_ < 0 || ::fstat(fd_, &st) != 0) return false;
    disk_size_ = size_ = st.st_size;
    if (size_ < kHeaderBytes) return disk_read(0, header_, static_cast<int>(size_));
    if (!disk_read(0, header_, kHeaderBytes)) return false;
    disk_letters_ = header_letters(header_);  // as on the disk, before a journal is laid over
    std::uint8_t replayed[kHeaderBytes];
    const int found = journal_replay_images(
        path, header_,
        [this](int block, std::uint8_t* out) {
          return disk_read(static_cast<std::int64_t>(kBlockBytes) * (block + 1), out, kBlockBytes);
        },
        &images_, replayed);
    if (found == 0) return true;
    journaled_ = true;
    if (found == 2) {
      for (const auto& entry : images_) {
        size_ = std::max<std::int64_t>(size_,
                                       static_cast<std::int64_t>(kBlockBytes) * (entry.first + 2));
      }
      std::memcpy(header_, replayed, kHeaderBytes);
    }
    // As the open does: a replay adds the zero blocks its header counts, and zero blocks the
    // header does not count are cut off.
    FileHeader h;
    const int present = header_parse(header_, &h) && h.blocks_present > 0 ? h.blocks_present : 0;
    const std::int64_t want = static_cast<std::int64_t>(kBlockBytes) * (present + 1);
    if (found == 2 && size_ < want) size_ = want;
    if (size_ > want && size_ - want <= 64 * kBlockBytes) {
      std::vector<std::uint8_t> tail(static_cast<std::size_t>(size_ - want));
      read(want, tail.data(), static_cast<int>(tail.size()));
      if (std::all_of(tail.begin(), tail.end(), [](std::uint8_t c) { return c == 0; })) {
        size_ = want;
      }
    }
    return !failed_;
  }

  std::int64_t size() const { return size_; }
  const std::uint8_t* header() const { return header_; }
  // The signature letters in place in the header on the disk; -1 when shorter than a header.
  int disk_letters() const { return disk_letters_; }
  bool journaled() const { return journaled_; }
  // A read of the disk failed during the walk.
  bool failed() const { return failed_; }

  // Bytes [at, at + count) of the file as the open will see it.
  void read(std::int64_t at, std::uint8_t* out, int count) {
    if (!disk_read(at, out, count)) failed_ = true;
    const int first = static_cast<int>(at / kBlockBytes) - 1;
    for (auto it = images_.lower_bound(first); it != images_.end(); ++it) {
      const std::int64_t from = static_cast<std::int64_t>(kBlockBytes) * (it->first + 1);
      if (from >= at + count) break;
      const std::int64_t lo = std::max(from, at);
      const std::int64_t hi = std::min(from + kBlockBytes, at + count);
      if (lo < hi) {
        std::memcpy(out + (lo - at), it->second.data() + (lo - from),
                    static_cast<std::size_t>(hi - lo));
      }
    }
    if (at < kHeaderBytes) {
      const std::int64_t hi = std::min<std::int64_t>(kHeaderBytes, at + count);
      std::memcpy(out, header_ + at, static_cast<std::size_t>(hi - at));
    }
  }

 private:
  // The bytes on the disk, zero beyond its end. False when the read failed.
  bool disk_read(std::int64_t at, std::uint8_t* out, int count) {
    std::memset(out, 0, static_cast<std::size_t>(count));
    if (at >= disk_size_) return true;
    const std::size_t want =
        static_cast<std::size_t>(std::min<std::int64_t>(count, disk_size_ - at));
    std::size_t got = 0;
    while (got < want) {
      const ssize_t n = ::pread(fd_, out + got, want - got, static_cast<off_t>(at) + got);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      got += static_cast<std::size_t>(n);
    }
    return true;
  }

  int fd_ = -1;
  std::int64_t disk_size_ = 0;
  int disk_letters_ = -1;
  std::int64_t size_ = 0;
  std::uint8_t header_[kHeaderBytes] = {};
  std::map<int, Image> images_;
  bool journaled_ = false;
  bool failed_ = false;
};

// What the walker keeps of each node after the pass that checks the nodes one by one.
struct NodeSummary {
  std::int8_t level;
  std::int16_t right;
  std::int16_t left;
};

// An index entry's identity (index, key bytes of at most 99, record number) as 64 bits of a
// hash of all its bytes: the key entries of the tree and the keys the records' fields call for
// are matched by these.
std::uint64_t key_print(int index, const std::uint8_t* key, int len, std::int32_t record) {
  std::uint8_t bytes[5 + kMaxKeyBytes];
  bytes[0] = static_cast<std::uint8_t>(index);
  put32(bytes + 1, record);
  std::memcpy(bytes + 5, key, static_cast<std::size_t>(len));
  return XXH3_64bits(bytes, static_cast<std::size_t>(len) + 5);
}

// A key a record's fields call for: (index, key bytes, record number), ordered as the tree
// orders its entries.
using Key = std::tuple<int, std::string, std::int32_t>;

class Walker {
 public:
  Walker(FileView& file, const FieldDesc* table, bool records, bool keep, WalkReport* r)
      : file_(file), table_(table), records_(records), keep_(keep), r_(r), h_(r->header) {}

  bool run() {
    return header() && nodes() && levels() && leaves() && cross_check() && !file_.failed();
  }

 private:
  // Block b: interior nodes are kept from the node pass on; others are read eight at a time.
  // The pointer holds until the next read of a block of the same group of the cache.
  const std::uint8_t* block(int b) {
    if (b >= 0 && static_cast<std::size_t>(b) < interior_of_.size() &&
        interior_of_[static_cast<std::size_t>(b)] >= 0) {
      return interior_[static_cast<std::size_t>(interior_of_[static_cast<std::size_t>(b)])].data();
    }
    const int group = b / kGroupBlocks;
    Group& g = groups_[static_cast<std::size_t>(group % kGroups)];
    if (g.first != group * kGroupBlocks) {
      g.first = group * kGroupBlocks;
      const std::int64_t at = static_cast<std::int64_t>(kBlockBytes) * (g.first + 1);
      const std::int64_t room = file_.size() - at;
      const int count = static_cast<int>(
          std::min<std::int64_t>(static_cast<std::int64_t>(kGroupBlocks) * kBlockBytes, room));
      g.bytes.assign(static_cast<std::size_t>(kGroupBlocks) * kBlockBytes, 0);
      if (count > 0) file_.read(at, g.bytes.data(), count);
    }
    return g.bytes.data() + static_cast<std::size_t>(b - g.first) * kBlockBytes;
  }
  bool fail(const std::string& what) {
    r_->fault = what;
    return false;
  }

  bool header() {
    const std::int64_t size = file_.size();
    if (size < kHeaderBytes) {
      return fail(format("file of %ld bytes is shorter than a header", static_cast<long>(size)));
    }
    if (!header_parse(file_.header(), &h_)) return fail("header: signature letters missing");
    if (size % kBlockBytes != 0) {
      return fail(
          format("file length %ld is not a whole number of blocks", static_cast<long>(size)));
    }
    long blocks = static_cast<long>(size / kBlockBytes) - 1;
    if (h_.height < 1 || h_.height > kMaxLevels)
      return fail(format("header: height %ld", h_.height));
    if (h_.next_block < 1 || h_.next_block > kMaxBlock) {
      return fail(format("header: next block %ld", h_.next_block));
    }
    if (h_.blocks_present < h_.next_block) {
      return fail(format("header: blocks present %ld below next block %ld", h_.blocks_present,
                         h_.next_block));
    }
    if (blocks != h_.blocks_present) {
      return fail(
          format("file holds %ld blocks, header says %ld present", blocks, h_.blocks_present));
    }
    if (h_.root < 0 || h_.root >= h_.next_block)
      return fail(format("header: root block %ld", h_.root));
    if (h_.next_record < 1) return fail(format("header: next record %ld", h_.next_record));
    for (int b = h_.next_block; b < h_.blocks_present; b++) {
      const std::uint8_t* p = block(b);
      for (int i = 0; i < kBlockBytes; i++) {
        if (p[i] != 0) return fail(format("reserve block %ld is not zero", b));
      }
    }
    return true;
  }

  // Each node on its own: counts, entries, free bytes, zero tail.
  bool nodes() {
    summary_.resize(static_cast<std::size_t>(h_.next_block));
    interior_of_.assign(static_cast<std::size_t>(h_.next_block), -1);
    for (int b = 0; b < h_.next_block; b++) {
      const std::uint8_t* n = block(b);
      int level = node_level(n), count = node_count(n);
      if (level < 0 || level >= kMaxLevels) return fail(format("block %ld: level %ld", b, level));
      if (count < 0 || count > kMaxNodeEntries) {
        return fail(format("block %ld: claims %ld entries", b, count));
      }
      int off = kNodeHeaderBytes;
      for (int i = 0; i < count; i++) {
        EntryView v;
        if (!entry_parse(n + off, kBlockBytes - off, &v)) {
          return fail(format("block %ld: entry %ld is malformed", b, i));
        }
        if (level > 0 && v.payload_len != 2) {
          return fail(format("block %ld: interior entry %ld has no child block", b, i));
        }
        off += n[off] + 1;
      }
      if (node_free(n) != kEntryAreaBytes - (off - kNodeHeaderBytes)) {
        return fail(format("block %ld: free bytes %ld, entries leave %ld", b, node_free(n),
                           kEntryAreaBytes - (off - kNodeHeaderBytes)));
      }
      for (int i = off; i < kBlockBytes; i++) {
        if (n[i] != 0) return fail(format("block %ld: bytes after the last entry are not zero", b));
      }
      if (level == 0 && node_leftmost(n) != 0) {
        return fail(format("block %ld: leaf with a leftmost child", b));
      }
      summary_[static_cast<std::size_t>(b)] =
          NodeSummary{static_cast<std::int8_t>(level), static_cast<std::int16_t>(node_right(n)),
                      static_cast<std::int16_t>(node_left(n))};
      if (level == 0) leaf_entries_ += static_cast<std::size_t>(count);
      if (level > 0) {
        interior_of_[static_cast<std::size_t>(b)] = static_cast<int>(interior_.size());
        interior_.emplace_back();
        std::memcpy(interior_.back().data(), n, kBlockBytes);
      }
    }
    return true;
  }

  bool tree_block(int b) const { return b >= 0 && b < h_.next_block; }
  int level_of(int b) const { return summary_[static_cast<std::size_t>(b)].level; }
  int right_of(int b) const { return summary_[static_cast<std::size_t>(b)].right; }

  // Level chains from the root down, neighbour links, child levels, every block in the tree.
  bool levels() {
    const std::size_t count = static_cast<std::size_t>(h_.next_block);
    std::vector<std::int8_t> owner(count, -1);
    std::vector<std::uint8_t> referenced(count, 0);
    std::vector<std::int8_t> below_mark(count, -1);
    const std::uint8_t* root = block(h_.root);
    if (node_level(root) != h_.height - 1) {
      return fail(format("root block %ld has level %ld, height is %ld", h_.root, node_level(root),
                         h_.height));
    }
    if (node_left(root) != -1 || node_right(root) != -1) {
      return fail(format("root block %ld has neighbours", h_.root));
    }
    chains_.assign(static_cast<std::size_t>(h_.height), {});
    int first = h_.root;
    for (int level = h_.height - 1; level >= 0; level--) {
      int prev = -1;
      for (int b = first; b != -1; b = right_of(b)) {
        if (!tree_block(b)) return fail(format("level %ld: link to block %ld", level, b));
        if (owner[static_cast<std::size_t>(b)] != -1) {
          return fail(format("block %ld is linked twice (a loop in level %ld)", b, level));
        }
        owner[static_cast<std::size_t>(b)] = static_cast<std::int8_t>(level);
        const NodeSummary& s = summary_[static_cast<std::size_t>(b)];
        if (s.level != level) {
          return fail(
              format("block %ld has level %ld in the chain of level %ld", b, s.level, level));
        }
        if (s.left != prev) {
          return fail(format("block %ld: left link %ld, expected %ld", b, s.left, prev));
        }
        chains_[static_cast<std::size_t>(level)].push_back(b);
        prev = b;
      }
      if (level > 0) {
        // Every child of this level is a node of the level below, and every one is referenced.
        long distinct = 0;
        for (int b : chains_[static_cast<std::size_t>(level)]) {
          const std::uint8_t* n = block(b);
          int children[kMaxNodeEntries + 1];
          int nc = 0;
          children[nc++] = node_leftmost(n);
          int off = kNodeHeaderBytes;
          for (int i = 0; i < node_count(n); i++) {
            children[nc++] = entry_child(n + off);
            off += n[off] + 1;
          }
          for (int i = 0; i < nc; i++) {
            int c = children[i];
            if (!tree_block(c)) return fail(format("block %ld: child block %ld", b, c));
            if (level_of(c) != level - 1) {
              return fail(format("block %ld: child %ld of level %ld", b, c, level_of(c)));
            }
            if (!referenced[static_cast<std::size_t>(c)]) distinct++;
            referenced[static_cast<std::size_t>(c)] = 1;
          }
        }
        first = node_leftmost(block(chains_[static_cast<std::size_t>(level)].front()));
        if (!tree_block(first)) return fail(format("level %ld: no first node", level - 1));
        long below = 0;
        for (int b = first, hops = 0; b != -1 && tree_block(b) && hops <= h_.next_block;
             b = right_of(b), hops++) {
          if (!referenced[static_cast<std::size_t>(b)]) {
            return fail(format("block %ld of level %ld has no parent entry", b, level - 1));
          }
          if (below_mark[static_cast<std::size_t>(b)] != level) below++;
          below_mark[static_cast<std::size_t>(b)] = static_cast<std::int8_t>(level);
        }
        if (distinct != below) {
          return fail(format("a child of level %ld is not in its level's chain", level));
        }
      }
    }
    for (int b = 0; b < h_.next_block; b++) {
      if (owner[static_cast<std::size_t>(b)] == -1)
        return fail(format("block %ld is not in the tree", b));
    }
    r_->tree_blocks = h_.next_block;
    return true;
  }

  // Entries ascend strictly along every interior level (the leaves are checked in their pass).
  std::string interior_order() {
    for (int level = 1; level < h_.height; level++) {
      const std::uint8_t* prev = nullptr;
      for (int b : chains_[static_cast<std::size_t>(level)]) {
        const std::uint8_t* n = block(b);
        int off = kNodeHeaderBytes;
        for (int i = 0; i < node_count(n); i++) {
          const std::uint8_t* e = n + off;
          if (prev && entry_compare_entries(prev, e) >= 0) {
            return format("block %ld: entry %ld is out of order", b, i);
          }
          prev = e;
          off += n[off] + 1;
        }
      }
    }
    return {};
  }

  // The leaf position a search for `key` ends on, as the engine's descent finds it.
  void search(const SearchKey& key, int* found_block, int* found_pos) {
    int b = h_.root;
    for (int level = h_.height - 1; level > 0; level--) {
      int child;
      for (int hops = 0;; hops++) {
        const std::uint8_t* n = block(b);
        child = node_leftmost(n);
        int off = kNodeHeaderBytes, i = 0;
        for (; i < node_count(n); i++) {
          if (entry_compare(n + off, key) >= 0) break;
          child = entry_child(n + off);
          off += n[off] + 1;
        }
        if (i < node_count(n) || node_right(n) == -1 || hops > h_.next_block) break;
        const std::uint8_t* right = block(node_right(n));
        if (node_count(right) == 0 || entry_compare(right + kNodeHeaderBytes, key) >= 0) break;
        b = node_right(n);
      }
      b = child;
    }
    const std::uint8_t* n = block(b);
    int off = kNodeHeaderBytes, i = 0;
    while (i < node_count(n) && entry_compare(n + off, key) < 0) {
      off += n[off] + 1;
      i++;
    }
    for (int hops = 0; i == node_count(n) && node_right(n) != -1 && hops <= h_.next_block; hops++) {
      b = node_right(n);
      n = block(b);
      i = 0;
    }
    *found_block = b;
    *found_pos = i < node_count(n) ? i : -1;
  }

  // One pass along the leaf chain: entries in strict order, a search for each reaching it, the
  // payload chains and records. The faults are told in that order of precedence whatever their
  // places: the first of a kind stops only the checks of its kind (an order fault stops all).
  bool leaves() {
    if (records_) {
      // Room for the key entries at once (they are fewer than the leaf entries): no vector
      // grows by doubling while the whole file's keys are in it.
      key_records_.reserve(leaf_entries_);
      key_indexes_.reserve(leaf_entries_);
      sorted_prints_.reserve(leaf_entries_);
    }
    Image leaf;
    std::uint8_t prev[256];
    bool have_prev = false;
    for (int b : chains_[0]) {
      std::memcpy(leaf.data(), block(b), kBlockBytes);
      const std::uint8_t* n = leaf.data();
      int off = kNodeHeaderBytes;
      for (int i = 0; i < node_count(n); i++) {
        const std::uint8_t* e = n + off;
        off += n[off] + 1;
        if (have_prev && entry_compare_entries(prev, e) >= 0) {
          return fail(format("block %ld: entry %ld is out of order", b, i));
        }
        if (search_fault_.empty()) {
          SearchKey key;
          search_key_from_entry(&key, e);
          int found, pos;
          search(key, &found, &pos);
          if (found != b || pos != i) {
            search_fault_ = format("block %ld: a search for entry %ld does not reach it", b, i);
          }
        }
        if (chain_fault_.empty()) chain_entry(b, i, e);
        std::memcpy(prev, e, static_cast<std::size_t>(e[0]) + 1);
        have_prev = true;
      }
    }
    if (chain_fault_.empty() && chain_.count > 0) chain_end();
    const std::string interior = interior_order();
    for (const std::string* fault :
         {&interior, &std::as_const(search_fault_), &std::as_const(chain_fault_)}) {
      if (!fault->empty()) return fail(*fault);
    }
    return true;
  }

  // The payload chain under way along the leaves: its first entry, its chunks so far.
  struct Chain {
    int block = 0, pos = 0;
    std::uint8_t head[256];
    std::size_t count = 0;                    // chunks
    std::vector<std::pair<int, int>> chunks;  // sequence byte, payload length
    std::vector<std::uint8_t> body;           // payloads, up to one byte too long
  };

  void chain_entry(int b, int pos, const std::uint8_t* e) {
    if (chain_.count > 0 && entry_same_chain(e, chain_.head)) {
      chain_chunk(e);
      return;
    }
    if (chain_.count > 0 && !chain_end()) return;
    chain_.block = b;
    chain_.pos = pos;
    std::memcpy(chain_.head, e, static_cast<std::size_t>(e[0]) + 1);
    chain_.count = 0;
    chain_.chunks.clear();
    chain_.body.clear();
    chain_chunk(e);
  }

  void chain_chunk(const std::uint8_t* e) {
    EntryView cv = entry_view(e);
    chain_.count++;
    chain_.chunks.emplace_back(cv.sequence, cv.payload_len);
    const std::size_t room = static_cast<std::size_t>(kMaxPayload) + 1 - chain_.body.size();
    const std::size_t take = std::min(room, static_cast<std::size_t>(cv.payload_len));
    chain_.body.insert(chain_.body.end(), cv.payload, cv.payload + take);
  }

  bool chain_fail(const std::string& what) {
    chain_fault_ = what;
    return false;
  }

  // Payload chains, indexes in use, key and record-number rules, the records themselves.
  bool chain_end() {
    EntryView v = entry_view(chain_.head);
    int index = v.key[0];
    const std::size_t n = chain_.count;
    std::string where = format("block %ld entry %ld", chain_.block, chain_.pos);
    if (index == 16 || index == 17 || index == 20) {
      return chain_fail(where + format(": entry of unused index %ld", index));
    }
    if (records_ && (v.record < 1 || v.record >= h_.next_record)) {
      return chain_fail(where +
                        format(": record number %ld (next record %ld)", v.record, h_.next_record));
    }
    r_->entries[index]++;
    r_->chunks[index] += static_cast<int>(n);
    if (records_ && index != kBodyIndex) {
      if (n != 1 || v.sequence != kLastChunk || v.payload_len != 0) {
        return chain_fail(where +
                          format(": key entry of index %ld with a payload or chunks", index));
      }
      if (index == kFreeIndex && v.key_len != 1)
        return chain_fail(where + ": free number with a key");
      if (index == kFreeIndex) {
        free_.push_back(v.record);
      } else if (index >= 1 && index <= 15) {
        key_records_.push_back(v.record);
        key_indexes_.push_back(static_cast<std::uint8_t>(index));
        sorted_prints_.push_back(key_print(index, v.key + 1, v.key_len - 1, v.record));
      }
      return true;
    }
    if (records_ && v.key_len != 1) return chain_fail(where + ": record body with a key");
    for (std::size_t c = 0; c < n; c++) {
      const auto [sequence, payload_len] = chain_.chunks[c];
      bool last = c + 1 == n;
      int want = static_cast<int>(c) | (last ? kLastChunk : 0);
      if (sequence != want) {
        return chain_fail(where + format(": record %ld chunk %ld has sequence %ld", v.record,
                                         static_cast<long>(c), sequence));
      }
      if (!last && payload_len != 248 - v.key_len) {
        return chain_fail(
            where + format(": record %ld chunk %ld is not full", v.record, static_cast<long>(c)));
      }
      if (n > 1 && payload_len == 0) {
        return chain_fail(where + format(": record %ld has an empty chunk", v.record));
      }
    }
    if (chain_.body.size() > static_cast<std::size_t>(kMaxPayload)) {
      return chain_fail(format("record %ld: body longer than %ld bytes", v.record, kMaxPayload));
    }
    if (records_ && !record_sound(v.record, chain_.body)) return false;
    if (index != kBodyIndex) return true;
    if (records_) {
      bodies_.push_back(v.record);
      if (table_) expect_keys(v.record, chain_.body);
    }
    if (keep_) r_->records.push_back(WalkRecord{v.record, chain_.body});
    return true;
  }

  bool record_sound(std::int32_t number, const std::vector<std::uint8_t>& body) {
    const std::uint8_t* b = body.data();
    int len = static_cast<int>(body.size());
    if (len < 7 || le16s(b + len - 2) != -1) {
      return chain_fail(
          format("record %ld: body of %ld bytes without its terminator", number, len));
    }
    if (le16u(b + 2) != content_checksum(b + 4, len - 4)) {
      return chain_fail(format("record %ld: content checksum does not match", number));
    }
    if (!table_) return true;
    int rc = record_check(b, len, table_);
    if (rc == KF_TABLE_DIFFERS) {
      return chain_fail(format("record %ld: written with another field table", number));
    }
    if (rc != 0) return chain_fail(format("record %ld: fields do not match the table", number));
    return true;
  }

  // The keys a record's fields call for, each matched with a key entry of the tree not yet
  // matched; the smallest one without its entry is kept for the report.
  void expect_keys(std::int32_t number, const std::vector<std::uint8_t>& body) {
    sort_prints();
    int pos = 0;
    StoredField sf;
    const std::uint8_t* b = body.data();
    int len = static_cast<int>(body.size());
    while (record_next_field(b, len, table_, &pos, &sf)) {
      const FieldDesc& d = table_[sf.number];
      if (d.key == 'N') continue;
      const int key_len = stored_key_length(sf);
      if (key_len <= kMaxKeyBytes) {  // a longer one has no entry: keys hold at most 99 bytes
        const std::uint64_t print = key_print(d.key_number, sf.value, key_len, number);
        auto it = std::lower_bound(sorted_prints_.begin(), sorted_prints_.end(), print);
        std::size_t at = static_cast<std::size_t>(it - sorted_prints_.begin());
        while (at < sorted_prints_.size() && sorted_prints_[at] == print && matched_[at]) at++;
        if (at < sorted_prints_.size() && sorted_prints_[at] == print) {
          matched_[at] = true;
          matched_count_++;
          continue;
        }
      }
      Key k(d.key_number,
            std::string(reinterpret_cast<const char*>(sf.value), static_cast<std::size_t>(key_len)),
            number);
      if (!missing_ || k < *missing_) missing_ = std::move(k);
    }
  }

  // The key entries' hashes put in order (once every key entry has been met: they come before
  // the bodies along the leaves), for the keys of the records to be looked up.
  void sort_prints() {
    if (sorted_) return;
    sorted_ = true;
    std::sort(sorted_prints_.begin(), sorted_prints_.end());
    matched_.assign(sorted_prints_.size(), false);
  }

  // Key entries name stored records; free numbers have no record; with a table, each record's
  // key fields are exactly its key entries.
  bool cross_check() {
    if (!records_) return true;
    for (std::size_t i = 0; i < key_records_.size(); i++) {
      if (!std::binary_search(bodies_.begin(), bodies_.end(), key_records_[i])) {
        return fail(format("index %ld: key entry names record %ld, which is not stored",
                           key_indexes_[i], key_records_[i]));
      }
    }
    for (std::int32_t number : free_) {
      if (std::binary_search(bodies_.begin(), bodies_.end(), number)) {
        return fail(format("record %ld is stored and also free", number));
      }
    }
    if (!table_) return true;
    if (missing_) {
      return fail(format("record %ld: key entry of index %ld missing", std::get<2>(*missing_),
                         std::get<0>(*missing_)));
    }
    if (matched_count_ == sorted_prints_.size()) return true;
    sort_prints();
    // The first key entry, in the tree's order, that no record's field called for: the leaves
    // are read once more (a damaged file only).
    for (int b : chains_[0]) {
      Image leaf;
      std::memcpy(leaf.data(), block(b), kBlockBytes);
      int off = kNodeHeaderBytes;
      for (int i = 0; i < node_count(leaf.data()); i++) {
        EntryView v = entry_view(leaf.data() + off);
        off += leaf[static_cast<std::size_t>(off)] + 1;
        const int index = v.key[0];
        if (index < 1 || index > 15) continue;
        const std::uint64_t print = key_print(index, v.key + 1, v.key_len - 1, v.record);
        auto it = std::lower_bound(sorted_prints_.begin(), sorted_prints_.end(), print);
        for (std::size_t at = static_cast<std::size_t>(it - sorted_prints_.begin());
             at < sorted_prints_.size() && sorted_prints_[at] == print; at++) {
          if (!matched_[at]) {
            return fail(
                format("index %ld: entry for record %ld is not one of its keys", index, v.record));
          }
        }
      }
    }
    return true;
  }

  static constexpr int kGroupBlocks = 8;  // blocks read at once
  static constexpr int kGroups = 16;      // groups the cache holds
  struct Group {
    int first = -1;
    std::vector<std::uint8_t> bytes;
  };

  FileView& file_;
  const FieldDesc* table_;
  bool records_;
  bool keep_;
  WalkReport* r_;
  FileHeader& h_;
  std::array<Group, kGroups> groups_;
  std::vector<NodeSummary> summary_;
  std::vector<int> interior_of_;  // interior nodes: their place in interior_, else -1
  std::vector<Image> interior_;
  std::vector<std::vector<int>> chains_;
  std::size_t leaf_entries_ = 0;  // entries of all leaves
  Chain chain_;
  std::string search_fault_, chain_fault_;
  std::vector<std::int32_t> bodies_;  // record numbers of the bodies, ascending
  std::vector<std::int32_t> free_;    // free record numbers
  // The key entries of indexes 1..15 in the tree's order: record, index, identity.
  std::vector<std::int32_t> key_records_;
  std::vector<std::uint8_t> key_indexes_;
  bool sorted_ = false;                       // sorted_prints_ is in order
  std::vector<std::uint64_t> sorted_prints_;  // their hashes (key_print)
  std::vector<bool> matched_;
  std::size_t matched_count_ = 0;
  std::optional<Key> missing_;
};

}  // namespace

namespace {
// What a walk saw of the file as it lies on the disk.
struct DiskFacts {
  bool unreadable = false;  // it could not be read
  int letters = -1;         // signature letters in place; -1 when shorter than a header
};

bool walk(const std::string& path, const FieldDesc* table, bool records, bool keep,
          WalkReport* report, DiskFacts* facts = nullptr) {
  *report = WalkReport{};
  FileView file;
  if (!file.open(path)) {
    report->fault = "cannot read " + path;
    if (facts) facts->unreadable = true;
    return false;
  }
  if (facts) facts->letters = file.disk_letters();
  // A journal left beside the file (a program still running or stopped by a crash): the file
  // is walked as its next open will see it.
  report->journaled = file.journaled();
  Walker w(file, table, records, keep, report);
  const bool sound = w.run();
  if (file.failed()) report->fault = "cannot read " + path;  // the disk, not damage
  return sound && !file.failed();
}

}  // namespace

bool walk_file(const std::string& path, const FieldDesc* table, WalkReport* report) {
  return walk(path, table, true, true, report);
}

bool walk_check(const std::string& path, const FieldDesc* table, WalkReport* report) {
  return walk(path, table, true, false, report);
}

bool walk_tree(const std::string& path, WalkReport* report) {
  return walk(path, nullptr, false, true, report);
}

bool kf_check(const char* name, const FieldDesc* table, KfCheckReport* report,
              bool (*each)(std::int32_t number, int read_result, void* context), void* context) {
  static_assert(kKfIndexes == kMaxIndex);
  *report = KfCheckReport{};
  WalkReport walked;
  DiskFacts facts;
  // The records are kept only when they are asked for, one by one.
  const bool sound = walk(name, table, true, table && each, &walked, &facts);
  report->fault = walked.fault;
  report->unreadable = facts.unreadable;
  report->signature_letters = facts.letters;
  const FileHeader& h = walked.header;
  report->root = h.root;
  report->height = h.height;
  report->next_block = h.next_block;
  report->next_record = h.next_record;
  report->blocks_present = h.blocks_present;
  report->change_counter = h.change_counter;
  std::copy(std::begin(walked.entries), std::end(walked.entries), report->entries);
  std::copy(std::begin(walked.chunks), std::end(walked.chunks), report->chunks);
  if (!sound || !table || !each) return sound;
  for (const WalkRecord& rec : walked.records) {
    std::uint8_t tag = 0;
    const int rc =
        unpack_record(rec.body.data(), static_cast<int>(rec.body.size()), table, &tag, nullptr);
    if (!each(rec.number, rc, context)) break;
  }
  return sound;
}

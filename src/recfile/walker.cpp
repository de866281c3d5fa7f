// The record file walker. It loads the file into memory and checks it in layers: header and
// block counts, each node on its own, the level chains and child links, the order of entries
// along each level, that a search for every leaf entry reaches it, the payload chains and the
// records, and the cross references between key entries, bodies and free numbers.
#include "recfile/walker.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <map>
#include <set>
#include <tuple>

#include "recfile/fields.h"
#include "recfile/journal.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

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

// A leaf entry found along the leaf chain.
struct LeafEntry {
  int block;
  int pos;
  const std::uint8_t* e;
};

class Walker {
 public:
  Walker(const Bytes& file, const FieldDesc* table, bool records, WalkReport* r)
      : file_(file), table_(table), records_(records), r_(r), h_(r->header) {}

  bool run() {
    return header() && nodes() && levels() && order() && searches() && chains() &&
           (!records_ || cross_check());
  }

 private:
  const std::uint8_t* block(int b) const {
    return file_.data() + static_cast<std::size_t>(kBlockBytes) * (b + 1);
  }
  bool fail(const std::string& what) {
    r_->fault = what;
    return false;
  }

  bool header() {
    if (file_.size() < static_cast<std::size_t>(kHeaderBytes)) {
      return fail(
          format("file of %ld bytes is shorter than a header", static_cast<long>(file_.size())));
    }
    if (!header_parse(file_.data(), &h_)) return fail("header: signature letters missing");
    if (file_.size() % kBlockBytes != 0) {
      return fail(format("file length %ld is not a whole number of blocks",
                         static_cast<long>(file_.size())));
    }
    long blocks = static_cast<long>(file_.size() / kBlockBytes) - 1;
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
    }
    return true;
  }

  bool tree_block(int b) const { return b >= 0 && b < h_.next_block; }

  // Level chains from the root down, neighbour links, child levels, every block in the tree.
  bool levels() {
    std::vector<int> owner(static_cast<std::size_t>(h_.next_block), -1);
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
      for (int b = first; b != -1; b = node_right(block(b))) {
        if (!tree_block(b)) return fail(format("level %ld: link to block %ld", level, b));
        if (owner[static_cast<std::size_t>(b)] != -1) {
          return fail(format("block %ld is linked twice (a loop in level %ld)", b, level));
        }
        owner[static_cast<std::size_t>(b)] = level;
        const std::uint8_t* n = block(b);
        if (node_level(n) != level) {
          return fail(
              format("block %ld has level %ld in the chain of level %ld", b, node_level(n), level));
        }
        if (node_left(n) != prev) {
          return fail(format("block %ld: left link %ld, expected %ld", b, node_left(n), prev));
        }
        chains_[static_cast<std::size_t>(level)].push_back(b);
        prev = b;
      }
      if (level > 0) {
        // Every child of this level is a node of the level below, and every one is referenced.
        std::set<int> referenced;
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
            if (node_level(block(c)) != level - 1) {
              return fail(format("block %ld: child %ld of level %ld", b, c, node_level(block(c))));
            }
            referenced.insert(c);
          }
        }
        first = node_leftmost(block(chains_[static_cast<std::size_t>(level)].front()));
        if (!tree_block(first)) return fail(format("level %ld: no first node", level - 1));
        std::vector<int> below;
        for (int b = first, hops = 0; b != -1 && tree_block(b) && hops <= h_.next_block;
             b = node_right(block(b)), hops++) {
          below.push_back(b);
        }
        for (int b : below) {
          if (!referenced.count(b)) {
            return fail(format("block %ld of level %ld has no parent entry", b, level - 1));
          }
        }
        if (referenced.size() != std::set<int>(below.begin(), below.end()).size()) {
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

  // Entries ascend strictly along every level.
  bool order() {
    for (int level = 0; level < h_.height; level++) {
      const std::uint8_t* prev = nullptr;
      for (int b : chains_[static_cast<std::size_t>(level)]) {
        const std::uint8_t* n = block(b);
        int off = kNodeHeaderBytes;
        for (int i = 0; i < node_count(n); i++) {
          const std::uint8_t* e = n + off;
          if (prev && entry_compare_entries(prev, e) >= 0) {
            return fail(format("block %ld: entry %ld is out of order", b, i));
          }
          if (level == 0) leaves_.push_back(LeafEntry{b, i, e});
          prev = e;
          off += n[off] + 1;
        }
      }
    }
    return true;
  }

  // The leaf position a search for `key` ends on, as the engine's descent finds it.
  bool search(const SearchKey& key, int* found_block, int* found_pos) {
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
    return true;
  }

  bool searches() {
    for (const LeafEntry& le : leaves_) {
      SearchKey key;
      search_key_from_entry(&key, le.e);
      int b, pos;
      search(key, &b, &pos);
      if (b != le.block || pos != le.pos) {
        return fail(
            format("block %ld: a search for entry %ld does not reach it", le.block, le.pos));
      }
    }
    return true;
  }

  // Payload chains, indexes in use, key and record-number rules, the records themselves.
  bool chains() {
    std::size_t i = 0;
    while (i < leaves_.size()) {
      const LeafEntry& head = leaves_[i];
      EntryView v = entry_view(head.e);
      int index = v.key[0];
      std::size_t j = i + 1;
      while (j < leaves_.size() && entry_same_chain(leaves_[j].e, head.e)) j++;
      std::size_t n = j - i;
      std::string where = format("block %ld entry %ld", head.block, head.pos);
      if (index == 16 || index == 17 || index == 20) {
        return fail(where + format(": entry of unused index %ld", index));
      }
      if (records_ && (v.record < 1 || v.record >= h_.next_record)) {
        return fail(where +
                    format(": record number %ld (next record %ld)", v.record, h_.next_record));
      }
      r_->entries[index]++;
      r_->chunks[index] += static_cast<int>(n);
      if (records_ && index != kBodyIndex) {
        if (n != 1 || v.sequence != kLastChunk || v.payload_len != 0) {
          return fail(where + format(": key entry of index %ld with a payload or chunks", index));
        }
        if (index == kFreeIndex && v.key_len != 1) return fail(where + ": free number with a key");
        i = j;
        continue;
      }
      if (records_ && v.key_len != 1) return fail(where + ": record body with a key");
      WalkRecord rec;
      rec.number = v.record;
      for (std::size_t c = 0; c < n; c++) {
        EntryView cv = entry_view(leaves_[i + c].e);
        bool last = c + 1 == n;
        int want = static_cast<int>(c) | (last ? kLastChunk : 0);
        if (cv.sequence != want) {
          return fail(where + format(": record %ld chunk %ld has sequence %ld", v.record,
                                     static_cast<long>(c), cv.sequence));
        }
        if (!last && cv.payload_len != 248 - v.key_len) {
          return fail(where +
                      format(": record %ld chunk %ld is not full", v.record, static_cast<long>(c)));
        }
        if (n > 1 && cv.payload_len == 0) {
          return fail(where + format(": record %ld has an empty chunk", v.record));
        }
        rec.body.insert(rec.body.end(), cv.payload, cv.payload + cv.payload_len);
      }
      if (rec.body.size() > static_cast<std::size_t>(kMaxPayload)) {
        return fail(format("record %ld: body longer than %ld bytes", v.record, kMaxPayload));
      }
      if (records_ && !record_sound(rec)) return false;
      if (index == kBodyIndex) r_->records.push_back(std::move(rec));
      i = j;
    }
    return true;
  }

  bool record_sound(const WalkRecord& rec) {
    const std::uint8_t* b = rec.body.data();
    int len = static_cast<int>(rec.body.size());
    if (len < 7 || le16s(b + len - 2) != -1) {
      return fail(format("record %ld: body of %ld bytes without its terminator", rec.number, len));
    }
    if (le16u(b + 2) != content_checksum(b + 4, len - 4)) {
      return fail(format("record %ld: content checksum does not match", rec.number));
    }
    if (!table_) return true;
    int rc = record_check(b, len, table_);
    if (rc == KF_TABLE_DIFFERS) {
      return fail(format("record %ld: written with another field table", rec.number));
    }
    if (rc != 0) return fail(format("record %ld: fields do not match the table", rec.number));
    return true;
  }

  // Key entries name stored records; free numbers have no record; with a table, each record's
  // key fields are exactly its key entries.
  bool cross_check() {
    std::set<std::int32_t> bodies;
    for (const WalkRecord& rec : r_->records) bodies.insert(rec.number);
    using Key = std::tuple<int, std::string, std::int32_t>;
    std::multiset<Key> actual;
    for (const LeafEntry& le : leaves_) {
      EntryView v = entry_view(le.e);
      int index = v.key[0];
      if (index == kFreeIndex) {
        if (bodies.count(v.record)) {
          return fail(format("record %ld is stored and also free", v.record));
        }
      } else if (index >= 1 && index <= 15) {
        if (!bodies.count(v.record)) {
          return fail(format("index %ld: key entry names record %ld, which is not stored", index,
                             v.record));
        }
        actual.insert(Key(index,
                          std::string(reinterpret_cast<const char*>(v.key + 1),
                                      static_cast<std::size_t>(v.key_len - 1)),
                          v.record));
      }
    }
    if (!table_) return true;
    std::multiset<Key> expected;
    for (const WalkRecord& rec : r_->records) {
      int pos = 0;
      StoredField sf;
      const std::uint8_t* b = rec.body.data();
      int len = static_cast<int>(rec.body.size());
      while (record_next_field(b, len, table_, &pos, &sf)) {
        const FieldDesc& d = table_[sf.number];
        if (d.key == 'N') continue;
        expected.insert(Key(d.key_number,
                            std::string(reinterpret_cast<const char*>(sf.value),
                                        static_cast<std::size_t>(stored_key_length(sf))),
                            rec.number));
      }
    }
    for (const Key& k : expected) {
      if (actual.count(k) != expected.count(k)) {
        return fail(
            format("record %ld: key entry of index %ld missing", std::get<2>(k), std::get<0>(k)));
      }
    }
    for (const Key& k : actual) {
      if (!expected.count(k)) {
        return fail(format("index %ld: entry for record %ld is not one of its keys", std::get<0>(k),
                           std::get<2>(k)));
      }
    }
    return true;
  }

  const Bytes& file_;
  const FieldDesc* table_;
  bool records_;
  WalkReport* r_;
  FileHeader& h_;
  std::vector<std::vector<int>> chains_;
  std::vector<LeafEntry> leaves_;
};

}  // namespace

namespace {
// What a walk saw of the file as it lies on the disk.
struct DiskFacts {
  bool unreadable = false;  // it could not be read
  int letters = -1;         // signature letters in place; -1 when shorter than a header
};

bool walk(const std::string& path, const FieldDesc* table, bool records, WalkReport* report,
          DiskFacts* facts = nullptr) {
  *report = WalkReport{};
  Bytes file;
  if (!read_whole_file(path, &file)) {
    report->fault = "cannot read " + path;
    if (facts) facts->unreadable = true;
    return false;
  }
  if (facts && file.size() >= static_cast<std::size_t>(kHeaderBytes)) {
    facts->letters = header_letters(file.data());
  }
  // A journal left beside the file (a program still running or stopped by a crash): the file
  // is walked as its next open will see it.
  report->journaled = journal_overlay(path, &file);
  Walker w(file, table, records, report);
  return w.run();
}
}  // namespace

bool walk_file(const std::string& path, const FieldDesc* table, WalkReport* report) {
  return walk(path, table, true, report);
}

bool walk_tree(const std::string& path, WalkReport* report) {
  return walk(path, nullptr, false, report);
}

bool kf_check(const char* name, const FieldDesc* table, KfCheckReport* report,
              bool (*each)(std::int32_t number, int read_result, void* context), void* context) {
  static_assert(kKfIndexes == kMaxIndex);
  *report = KfCheckReport{};
  WalkReport walked;
  DiskFacts facts;
  const bool sound = walk(name, table, true, &walked, &facts);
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

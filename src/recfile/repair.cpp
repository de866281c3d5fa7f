// Rebuilding a damaged record file from the record bodies that can still be read. Every block
// of the file is searched on its own (not through the tree, whose links may be what is
// damaged) for body chunks; a record is kept when its chunks are complete and in order and it
// passes both checksums for the field table. The new file is built under a name of its own,
// then the damaged file is renamed aside and the new one takes its name: at every moment one
// of the two holds every record that could be read.
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/pcfile.h"
#include "recfile/fields.h"
#include "recfile/journal.h"
#include "recfile/keyfile.h"
#include "recfile/layout.h"
#include "recfile/state.h"
#include "recfile/walker.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

struct Chunk {
  std::uint8_t sequence;
  Bytes payload;
};

// What a search of the file's blocks found.
struct Salvage {
  std::map<std::int32_t, Bytes> bodies;  // records that read back whole, by record number
  std::set<std::int32_t> seen;           // every record number named by a key or body entry
};

// Searches every block for leaf entries: body chunks and the record numbers of key entries.
void salvage_file(const Bytes& file, const FieldDesc* table, Salvage* out) {
  std::map<std::int32_t, std::map<int, Chunk>> chunks;
  std::set<std::int32_t> broken;  // a chunk number met twice with other bytes
  std::size_t blocks = file.size() / kBlockBytes;
  for (std::size_t b = 1; b < blocks; b++) {
    const std::uint8_t* n = file.data() + b * kBlockBytes;
    if (node_level(n) != 0 || node_check(n) < 0) continue;
    int at = kNodeHeaderBytes;
    for (int i = 0; i < node_count(n); i++) {
      EntryView e;
      if (!entry_parse(n + at, kBlockBytes - at, &e)) break;
      at += entry_size(n + at);
      if (e.record < 1) continue;
      int index = e.key[0];
      if (index >= 1 && index <= 15) out->seen.insert(e.record);
      if (index != kBodyIndex || e.key_len != 1) continue;
      out->seen.insert(e.record);
      int number = e.sequence & 0x7F;
      Chunk c{e.sequence, Bytes(e.payload, e.payload + e.payload_len)};
      auto& mine = chunks[e.record];
      auto found = mine.find(number);
      if (found == mine.end()) {
        mine[number] = c;
      } else if (found->second.payload != c.payload || found->second.sequence != c.sequence) {
        broken.insert(e.record);
      }
    }
  }
  for (auto& [record, parts] : chunks) {
    if (broken.count(record)) continue;
    Bytes body;
    int expected = 0;
    bool last = false;
    for (auto& [number, c] : parts) {
      if (number != expected++ || last) break;
      body.insert(body.end(), c.payload.begin(), c.payload.end());
      last = (c.sequence & kLastChunk) != 0;
    }
    if (!last || expected != static_cast<int>(parts.size())) continue;
    if (body.size() > static_cast<std::size_t>(kMaxPayload)) continue;
    if (record_check(body.data(), static_cast<int>(body.size()), table) != 0) continue;
    out->bodies[record] = std::move(body);
  }
}

// The records a rebuild keeps, in record-number order: those whose bodies unpack with the table
// and whose unique keys no earlier kept record holds (a rebuild refuses the second of two
// records with one unique key). The damage box counts them, so it and the rebuild agree.
std::vector<std::int32_t> records_kept(const Salvage& s, const FieldDesc* table) {
  std::vector<std::int32_t> kept;
  std::set<std::pair<int, Bytes>> unique_keys;  // (index, key bytes)
  for (const auto& [record, body] : s.bodies) {
    const int len = static_cast<int>(body.size());
    std::vector<std::pair<int, Bytes>> keys;
    int pos = 0;
    StoredField field;
    while (record_next_field(body.data(), len, table, &pos, &field)) {
      const FieldDesc& d = table[field.number];
      if (d.key == 'N' || d.dups != 'U' || d.key_number < 1) continue;
      int n = stored_key_length(field);
      if (d.type == 'S' && d.length > 0 && n > d.length - 1) n = d.length - 1;  // as unpacked
      keys.emplace_back(d.key_number, Bytes(field.value, field.value + n));
    }
    bool taken = false;
    for (const auto& k : keys) taken = taken || unique_keys.count(k) != 0;
    if (taken) continue;
    unique_keys.insert(keys.begin(), keys.end());
    kept.push_back(record);
  }
  return kept;
}

// `name` with "-new" put before its extension.
std::string new_name(const char* name) {
  std::string s = name;
  std::size_t dot = s.rfind('.');
  std::size_t slash = s.rfind('/');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return s + "-new";
  return s.substr(0, dot) + "-new" + s.substr(dot);
}

bool exists(const std::string& name) {
  return access(name.c_str(), F_OK) == 0;
}

}  // namespace

int kf_salvage_count(const char* name, const FieldDesc* table, int* readable, int* unreadable) {
  Bytes file;
  if (!name || !read_whole_file(name, &file)) return KF_OPEN_FAILED;
  Salvage s;
  salvage_file(file, table, &s);
  const int kept = static_cast<int>(records_kept(s, table).size());
  if (readable) *readable = kept;
  if (unreadable) *unreadable = static_cast<int>(s.seen.size()) - kept;
  return 0;
}

int kf_repair(const char* name, const char* bad_name, const FieldDesc* table, void* buffer,
              int capacity, int* kept, int* lost) {
  if (kept) *kept = 0;
  if (lost) *lost = 0;
  Bytes file;
  if (!name || !bad_name || !read_whole_file(name, &file)) return KF_OPEN_FAILED;
  Salvage s;
  salvage_file(file, table, &s);
  if (exists(bad_name)) return KF_FILE_EXISTS;  // an older damaged log is never replaced

  // The new file, complete and closed, before anything is renamed.
  std::string fresh = new_name(name);
  if (exists(fresh)) std::remove(fresh.c_str());  // left by a repair that did not finish
  KeyFile f;
  int rc = kf_create(&f, fresh.c_str(), buffer, capacity);
  if (rc != 0) return rc;
  journal_set_bulk(KeyFileAccess::state(&f), true);  // not in use: flushed once it is complete
  int stored = 0;
  std::uint8_t tag = 0;
  for (std::int32_t record : records_kept(s, table)) {
    const Bytes& body = s.bodies.at(record);
    if (unpack_record(body.data(), static_cast<int>(body.size()), table, &tag, nullptr) != 0) {
      continue;
    }
    KeyFileAccess::state(&f).tag = tag;  // the record keeps its tag byte
    rc = kf_add(&f, table);
    if (rc == 0) {
      stored++;
    } else if (rc != KF_DUPLICATE) {
      break;  // the disk: the repair is abandoned, the damaged file left as it is
    }
    rc = 0;
  }
  int closed = kf_close(&f);
  if (rc == 0) rc = closed;
  Bytes rebuilt;
  if (rc == 0 && !read_whole_file(fresh, &rebuilt)) rc = KF_OPEN_FAILED;
  std::remove(fresh.c_str());
  if (rc != 0) return rc;
  if (file.size() > INT_MAX || rebuilt.size() > INT_MAX) return KF_FILE_FULL;
  // Both files are saved the one way every file is: first the damaged log, whole, under its
  // new name (never over one that exists), then the rebuilt log over the damaged one, so that
  // a crash at any point leaves the log in place, damaged or rebuilt.
  struct stat st;
  const int mode = ::stat(name, &st) == 0 ? static_cast<int>(st.st_mode & 0777) : 0666;
  auto code = [](int replaced) { return replaced == kReplaceFull ? KF_DISK_FULL : KF_OPEN_FAILED; };
  // A journal left beside the damaged file is its own: kept aside, never replayed into the
  // rebuilt one.
  if (!journal_keep_aside(name)) return KF_OPEN_FAILED;
  int put = pc_file_replace(bad_name, file.data(), static_cast<int>(file.size()), mode,
                            ReplaceExisting::kKeep);
  if (put != 0) return code(put);
  put = pc_file_replace(name, rebuilt.data(), static_cast<int>(rebuilt.size()), mode);
  if (put != 0) {
    std::remove(bad_name);  // the log is still the damaged file: the copy goes
    return code(put);
  }
  if (kept) *kept = stored;
  if (lost) *lost = static_cast<int>(s.seen.size()) - stored;
  return 0;
}

// Fuzz target: a record-file image (and, when the first byte says so, a journal beside it) is
// opened, searched, read, changed, closed, walked, counted and rebuilt. Nothing may crash, hang
// or read out of bounds, whatever the bytes. When the first byte also says so, the checks of
// the journal's records are made right, so that their contents are replayed and not refused.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#define XXH_INLINE_ALL
#include <xxhash.h>

#include "platform/pcfile.h"
#include "recfile/cache.h"
#include "recfile/journal.h"
#include "recfile/keyfile.h"
#include "recfile/walker.h"

namespace {

char call[13], section[4], sequence[26], rest[40];
const FieldDesc kTable[] = {{'S', 'S', 'U', 13, 1, call},
                            {'S', 'S', 'D', 4, 2, section},
                            {'S', 'S', 'U', 26, 3, sequence},
                            {'S', 'N', 'N', 40, 0, rest},
                            {'E', 'E', 'N', 0, 0, nullptr}};
std::uint8_t buffer[4000];

void write_file(const char* name, const std::uint8_t* data, std::size_t n) {
  std::FILE* f = std::fopen(name, "wb");
  if (!f) std::abort();
  if (n) std::fwrite(data, 1, n, f);
  std::fclose(f);
}

// Gives each record of a journal the check its bytes call for, as far as their lengths lead.
void seal_records(std::vector<std::uint8_t>* j) {
  std::size_t at = 0;
  while (at + 16 <= j->size() && std::memcmp(j->data() + at, "PJN2", 4) == 0) {
    const std::uint8_t* p = j->data() + at + 12;
    std::size_t len = p[0] | p[1] << 8 | p[2] << 16 | static_cast<std::size_t>(p[3]) << 24;
    if (len < 54 || len > j->size() - at) break;
    auto check = static_cast<std::uint32_t>(XXH3_64bits(j->data() + at, len - 4));
    for (int b = 0; b < 4; b++)
      (*j)[at + len - 4 + b] = static_cast<std::uint8_t>(check >> (8 * b));
    at += len;
  }
}

void set(char* field, std::size_t size, const char* value) {
  std::snprintf(field, size, "%s", value);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static bool ready = false;
  if (!ready) {
    char dir[] = "/tmp/pellow-fuzz-XXXXXX";
    if (!mkdtemp(dir) || chdir(dir) != 0) std::abort();
    pc_file_set_durable(false);
    journal_mend_limits(256, 1);  // mending stays covered, on short records only
    ready = true;
  }
  std::remove("f.jnl");
  std::remove("f.bad");
  std::size_t file_bytes = size;
  if (size > 3 && (data[0] & 1)) {
    // The rest split into the file and its journal.
    file_bytes = (static_cast<std::size_t>(data[1]) << 8 | data[2]) % (size - 2);
    std::vector<std::uint8_t> journal(data + 3 + file_bytes, data + size);
    if (data[0] & 2) seal_records(&journal);
    write_file("f.jnl", journal.data(), journal.size());
    write_file("f.dat", data + 3, file_bytes);
  } else {
    write_file("f.dat", data, size);
  }
  cache_reset();
  KeyFile f;
  if (kf_open(&f, "f.dat", buffer, sizeof buffer) == 0) {
    for (int index : {1, 2, 3, 18, 19}) {
      int steps = 0;
      for (int rc = kf_step(&f, index, KF_STEP_FIRST); rc == 0 && steps < 500; steps++) {
        kf_read(&f, kTable);
        rc = kf_step(&f, index, KF_STEP_NEXT);
      }
      for (int rc = kf_step(&f, index, KF_STEP_LAST); rc == 0 && steps < 1000; steps++) {
        rc = kf_step(&f, index, KF_STEP_PREV);
      }
    }
    for (int mode = 1; mode <= 5; mode++) {
      if (kf_find(&f, 1, "K1ABC", 'S', mode) >= 0) kf_read(&f, kTable);
    }
    set(call, sizeof call, "FUZZ");
    set(section, sizeof section, "CT");
    set(sequence, sizeof sequence, "0000000000000000000000001");
    set(rest, sizeof rest, "a contact added by the fuzzer");
    kf_add(&f, kTable);
    if (kf_step(&f, 1, KF_STEP_FIRST) == 0 && kf_read(&f, kTable) == 0) {
      set(section, sizeof section, "EMA");
      kf_rewrite(&f, kTable);
      kf_delete(&f, kTable);
    }
    kf_close(&f);
  }
  WalkReport report;
  walk_file("f.dat", kTable, &report);
  int readable = 0, unreadable = 0;
  kf_salvage_count("f.dat", kTable, &readable, &unreadable);
  int kept = 0, lost = 0;
  kf_repair("f.dat", "f.bad", kTable, buffer, sizeof buffer, &kept, &lost);
  return 0;
}

// The walker's cross references between key entries, record bodies and free numbers: each
// kind of damage is found with its own fault, by the walk that keeps the records and by the
// one that does not, in the file itself and when the damage lies only in the journal beside it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "recfile/btree.h"
#include "recfile/cache.h"
#include "recfile_support.h"

namespace {

namespace fs = std::filesystem;

std::uint8_t buffer[4096];

// The record holding call `call` (index 1), or 0.
std::int32_t record_of(KeyFile& f, const std::string& call) {
  if (kf_find(&f, 1, call.c_str(), 'S', KF_FIND_EXACT) != 0) return 0;
  return state_of(f).current_record;
}

// Puts a payload-less entry (index, key, record) into the tree, as one operation.
void insert_key(KeyFile& f, int index, const std::string& key, std::int32_t record) {
  KeyFileState& s = state_of(f);
  SearchKey k;
  search_key_set(&k, index, key.data(), static_cast<int>(key.size()), record, kLastChunk);
  std::uint8_t entry[256];
  entry_build(entry, k, kLastChunk, nullptr, 0);
  begin_update(s);
  int pos = 0;
  ASSERT_EQ(descend(s, index, k, &pos), 0);
  const int rc = insert_entry(s, index, entry, pos, descent_path[0]);
  ASSERT_EQ(end_update(s, rc), 0);
  ASSERT_EQ(rc, 0);
}

// Takes the entry (index, key, record) out of the tree, as one operation.
void remove_key(KeyFile& f, int index, const std::string& key, std::int32_t record) {
  KeyFileState& s = state_of(f);
  SearchKey k;
  search_key_set(&k, index, key.data(), static_cast<int>(key.size()), record, 0);
  begin_update(s);
  int pos = 0;
  ASSERT_EQ(descend(s, index, k, &pos), 0);
  const int rc = remove_chain(s, index, pos, descent_path[0]);
  ASSERT_EQ(end_update(s, rc < 0 ? rc : 0), 0);
  ASSERT_GE(rc, 0);
}

struct Damage {
  const char* name;
  // Damages the open log of calls C0..C39 (record n holds Cn-1); the fault the walk tells.
  std::function<std::string(KeyFile&)> apply;
};

std::string text(const char* pattern, long a, long b = 0) {
  char out[160];
  std::snprintf(out, sizeof out, pattern, a, b);
  return out;
}

const Damage kDamages[] = {
    {"KeysMissing",
     [](KeyFile& f) {
       // Of two keys missing the first in the tree's order is told, not the lower record.
       const std::int32_t r4 = record_of(f, "C4"), r9 = record_of(f, "C9");
       remove_key(f, 2, "CT ", r4);
       remove_key(f, 1, "C9", r9);
       return text("record %ld: key entry of index %ld missing", r9, 1);
     }},
    {"KeyOfNoField",
     [](KeyFile& f) {
       const std::int32_t r5 = record_of(f, "C5");
       insert_key(f, 2, "ZZ ", r5);
       return text("index %ld: entry for record %ld is not one of its keys", 2, r5);
     }},
    {"KeyMovedToAnotherRecord",
     [](KeyFile& f) {
       const std::int32_t r6 = record_of(f, "C6"), r30 = record_of(f, "C30");
       remove_key(f, 1, "C30", r30);
       insert_key(f, 1, "C30", r6);
       return text("record %ld: key entry of index %ld missing", r30, 1);
     }},
    {"KeyOfADeletedRecord",
     [](KeyFile& f) {
       SsRow row;
       const std::int32_t r7 = record_of(f, "C7");
       EXPECT_EQ(kf_read(&f, row.t), 0);
       EXPECT_EQ(kf_delete(&f, row.t), 0);
       insert_key(f, 1, "GHOST", r7);
       return text("index %ld: key entry names record %ld, which is not stored", 1, r7);
     }},
    {"StoredRecordAlsoFree",
     [](KeyFile& f) {
       const std::int32_t r3 = record_of(f, "C3");
       insert_key(f, kFreeIndex, "", r3);
       return text("record %ld is stored and also free", r3);
     }},
};

// Both walks of a file: the fault (empty when sound), the same from each.
std::string both_walks(const std::string& path, const FieldDesc* table, bool* journaled) {
  WalkReport kept, lean;
  const bool sound = walk_file(path, table, &kept);
  EXPECT_EQ(walk_check(path, table, &lean), sound);
  EXPECT_EQ(lean.fault, kept.fault);
  EXPECT_TRUE(lean.records.empty());
  EXPECT_EQ(lean.journaled, kept.journaled);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(lean.entries), sizeof lean.entries),
            std::string(reinterpret_cast<const char*>(kept.entries), sizeof kept.entries));
  if (journaled) *journaled = kept.journaled;
  return kept.fault;
}

class WalkerDamage : public ::testing::TestWithParam<Damage> {
 protected:
  void SetUp() override {
    cache_reset();
    path_ = dir_.file("sweep.dat");
    KeyFile f;
    ASSERT_EQ(kf_create(&f, path_.c_str(), buffer, sizeof buffer), 0);
    for (int i = 0; i < 40; i++) {
      row_.fill(numbered("C", i), "CT ", i + 1);
      ASSERT_EQ(kf_add(&f, row_.t), 0);
    }
    ASSERT_EQ(kf_close(&f), 0);
    bool journaled = true;
    ASSERT_EQ(both_walks(path_, row_.t, &journaled), "");
    EXPECT_FALSE(journaled);
    WalkReport report;
    ASSERT_TRUE(walk_file(path_, row_.t, &report));
    EXPECT_EQ(report.records.size(), 40u);
  }
  TempDir dir_;
  std::string path_;
  SsRow row_;
};

TEST_P(WalkerDamage, IsFoundInTheFile) {
  KeyFile f;
  ASSERT_EQ(kf_open(&f, path_.c_str(), buffer, sizeof buffer), 0);
  const std::string fault = GetParam().apply(f);
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_EQ(kf_close(&f), 0);
  bool journaled = true;
  EXPECT_EQ(both_walks(path_, row_.t, &journaled), fault);
  EXPECT_FALSE(journaled);
}

TEST_P(WalkerDamage, IsFoundWhenOnlyTheJournalHoldsIt) {
  KeyFile f;
  ASSERT_EQ(kf_open(&f, path_.c_str(), buffer, sizeof buffer), 0);
  const std::string fault = GetParam().apply(f);
  ASSERT_FALSE(HasFatalFailure());
  // The program stops here: the record file and its journal as the disk holds them.
  TempDir crashed, alone;
  fs::copy_file(path_, crashed.file("sweep.dat"));
  fs::copy_file(dir_.file("sweep.jnl"), crashed.file("sweep.jnl"));
  fs::copy_file(path_, alone.file("sweep.dat"));
  ASSERT_EQ(kf_close(&f), 0);
  bool journaled = false;
  EXPECT_EQ(both_walks(crashed.file("sweep.dat"), row_.t, &journaled), fault);
  EXPECT_TRUE(journaled);
  // Without the journal the file is the sound one before the damage.
  EXPECT_EQ(both_walks(alone.file("sweep.dat"), row_.t, &journaled), "");
  EXPECT_FALSE(journaled);
}

INSTANTIATE_TEST_SUITE_P(Kinds, WalkerDamage, ::testing::ValuesIn(kDamages),
                         [](const ::testing::TestParamInfo<Damage>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace

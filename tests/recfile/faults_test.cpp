// Failures of the disk and damaged files: a full disk during the reservation leaves the tree
// unchanged, a failed write never leaves a cache buffer passing for the block on disk, failed
// reads and flushes are reported, and on corrupted files every operation returns a code
// without crashing, looping or reading out of bounds.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <map>
#include <random>
#include <set>

#include "node_view.h"
#include "platform/pcfile.h"
#include "recfile/cache.h"
#include "recfile/journal.h"
#include "recfile_support.h"

namespace {

std::uint8_t buffer[4000];

class Faults : public ::testing::Test {
 protected:
  void SetUp() override { pc_file_set_durable(false); }
  void TearDown() override {
    pc_fault_clear();
    journal_set_enabled(true);
    journal_set_interval(kCheckpointOps);
    pc_set_dos_version(3, 30);
  }
  // A log of `count` records in the directory; the model maps record number to call.
  std::string make_log(int count, const std::string& name = "sweep.dat") {
    std::string path = dir_.file(name);
    KeyFile f;
    EXPECT_EQ(kf_create(&f, path.c_str(), buffer, sizeof buffer), 0);
    SsRow row;
    for (int i = 1; i <= count; i++) {
      row.fill(numbered("C", i * 7919 % 10007), i % 3 ? "CT " : "NH ", i);
      EXPECT_EQ(kf_add(&f, row.t), 0);
      model_[state_of(f).current_record] = row.line();
    }
    EXPECT_EQ(kf_close(&f), 0);
    return path;
  }
  // Every record of the model reads back through its call.
  void expect_all_readable(KeyFile& f) {
    for (const auto& m : model_) {
      std::string call = m.second.substr(0, m.second.find('\t'));
      ASSERT_EQ(kf_find(&f, 1, call.c_str(), 'S', KF_FIND_EXACT), 0) << call;
      EXPECT_EQ(state_of(f).current_record, m.first);
      SsRow row;
      ASSERT_EQ(kf_read(&f, row.t), 0);
      EXPECT_EQ(row.line(), m.second);
    }
  }
  TempDir dir_;
  std::map<std::int32_t, std::string> model_;
};

TEST_F(Faults, FullDiskDuringReservationLeavesEveryRecordReadable) {
  std::string path = make_log(150);
  KeyFile f;
  ASSERT_EQ(kf_open(&f, path.c_str(), buffer, sizeof buffer), 0);
  std::int64_t size = static_cast<std::int64_t>(file_bytes(path).size());
  pc_fault_disk_full(true);
  // Adds go on in place until one needs the file to grow.
  SsRow row;
  int rc = 0, added = 0;
  for (int i = 0; i < 2000 && rc == 0; i++) {
    row.fill(numbered("N", i), "WWA", 1000 + i);
    rc = kf_add(&f, row.t);
    if (rc == 0) {
      model_[state_of(f).current_record] = row.line();
      added++;
    }
  }
  EXPECT_EQ(rc, KF_DISK_FULL);
  std::string refused = row.field(0);
  EXPECT_EQ(static_cast<std::int64_t>(file_bytes(path).size()), size);
  expect_all_readable(f);
  EXPECT_EQ(kf_find(&f, 1, refused.c_str(), 'S', KF_FIND_EXACT), -1);

  // Rewrites that lengthen records: any that meets the full disk keeps its old body and keys.
  int refusals = 0;
  for (auto& m : model_) {
    std::string call = m.second.substr(0, m.second.find('\t'));
    ASSERT_EQ(kf_find(&f, 1, call.c_str(), 'S', KF_FIND_EXACT), 0);
    SsRow r;
    ASSERT_EQ(kf_read(&f, r.t), 0);
    r.set(8, "1402512");
    r.set(9, "a much longer remark here");
    r.set(1, "VT ");
    rc = kf_rewrite(&f, r.t);
    if (rc == 0) {
      m.second = r.line();
    } else {
      EXPECT_EQ(rc, KF_DISK_FULL);
      refusals++;
    }
  }
  EXPECT_GT(refusals, 0);
  expect_all_readable(f);

  pc_fault_disk_full(false);
  row.fill("AFTER", "ME ", 5000);
  ASSERT_EQ(kf_add(&f, row.t), 0);
  model_[state_of(f).current_record] = row.line();
  ASSERT_EQ(kf_close(&f), 0);
  EXPECT_EQ(walk_fault(path), "");
  ASSERT_EQ(kf_open(&f, path.c_str(), buffer, sizeof buffer), 0);
  expect_all_readable(f);
  EXPECT_GT(added, 0);
}

// Once the tree has every block number, an add that needs a new node is refused as a full log,
// whichever of its entries (a key or the body) met the split, and leaves nothing of itself.
TEST_F(Faults, AFullLogRefusesAddsAsFullAndKeepsEveryRecord) {
  std::string path = make_log(20);
  use_every_block(path);
  KeyFile f;
  ASSERT_EQ(kf_open(&f, path.c_str(), buffer, sizeof buffer), 0);
  int refused = 0;
  for (int i = 21; i <= 80; i++) {
    SsRow row;
    // Long values: each add takes a good part of a leaf, so that a split comes soon.
    row.fill(numbered("F", i), "CT ", i);
    row.set(9, std::string(25, static_cast<char>('a' + i % 26)));
    row.set(8, "14025.0");
    const int rc = kf_add(&f, row.t);
    if (rc == 0) {
      model_[state_of(f).current_record] = row.line();
      continue;
    }
    EXPECT_EQ(rc, KF_FILE_FULL) << "add " << i;
    refused++;
    EXPECT_EQ(kf_find(&f, 1, numbered("F", i).c_str(), 'S', KF_FIND_EXACT), KF_NOT_FOUND);
  }
  EXPECT_GE(refused, 1);
  expect_all_readable(f);
  EXPECT_EQ(kf_close(&f), 0);
}

TEST_F(Faults, FailedWriteNeverLeavesABufferPassingForTheDisk) {
  std::string base = make_log(120);
  std::string original = file_bytes(base);
  for (int nth = 1; nth <= 14; nth++) {
    for (bool short_write : {false, true}) {
      SCOPED_TRACE("write " + std::to_string(nth) + (short_write ? " short" : " failed"));
      write_bytes(base, original);
      cache_reset();
      KeyFile f;
      ASSERT_EQ(kf_open(&f, base.c_str(), buffer, sizeof buffer), 0);
      pc_fault_write(nth, short_write);
      SsRow row;
      int rc = 0;
      for (int i = 0; i < 40 && rc == 0; i++) {
        row.fill(numbered("F", i * 31), "EMA", 500 + i);
        rc = kf_add(&f, row.t);
      }
      pc_fault_clear();
      // A failed header write of a record number only leaves the header marked changed.
      EXPECT_TRUE(rc == 0 || rc == KF_WRITE_ERROR || rc == KF_DISK_FULL || rc == KF_BODY_NOT_STORED)
          << rc;
      // Whatever the cache holds for a block is what the file holds.
      std::string disk = file_bytes(base);
      KeyFileState& s = state_of(f);
      for (int b = 0; b < s.header.next_block; b++) {
        if (disk.size() < static_cast<std::size_t>(1024) * (b + 2)) continue;
        std::uint8_t data[1024];
        ASSERT_EQ(read_block(s, b, data), 0) << b;
        ASSERT_EQ(std::string(reinterpret_cast<char*>(data), 1024),
                  disk.substr(1024u * (b + 1), 1024))
            << "block " << b;
      }
      kf_close(&f);
    }
  }
}

TEST_F(Faults, ReadFailingInTheMiddleOfAnAddLeavesNothingOfIt) {
  std::string path = make_log(120);
  int failed = 0;
  for (int nth = 1; nth <= 8; nth++) {
    SCOPED_TRACE("read " + std::to_string(nth));
    KeyFile f;
    ASSERT_EQ(kf_open(&f, path.c_str(), buffer, sizeof buffer), 0);
    cache_reset();  // every block of the add is read from the disk
    SsRow row;
    row.fill("LOST" + std::to_string(nth), "CT ", 3000 + nth);
    pc_fault_read(nth, nth % 2 == 0);
    int rc = kf_add(&f, row.t);
    pc_fault_clear();
    if (rc == 0) {
      model_[state_of(f).current_record] = row.line();
    } else {
      failed++;
      // The keys stored before the failing read are taken back with the rest of it.
      EXPECT_EQ(kf_find(&f, 1, row.field(0), 'S', KF_FIND_EXACT), -1);
      EXPECT_EQ(kf_find(&f, 3, row.field(2), 'S', KF_FIND_EXACT), -1);
      ASSERT_EQ(kf_add(&f, row.t), 0);  // tried again, it is stored
      model_[state_of(f).current_record] = row.line();
    }
    expect_all_readable(f);
    ASSERT_EQ(kf_close(&f), 0);
    EXPECT_EQ(walk_fault(path), "");
  }
  EXPECT_GT(failed, 3);
}

TEST_F(Faults, FailedCreateRemovesThePartialFile) {
  std::string path = dir_.file("new.dat");
  int nth = 1;
  for (; nth < 20; nth++) {
    pc_fault_write(nth, nth % 2 == 0);
    KeyFile f;
    int rc = kf_create(&f, path.c_str(), buffer, sizeof buffer);
    pc_fault_clear();
    if (rc == 0) {
      EXPECT_EQ(kf_close(&f), 0);
      break;
    }
    EXPECT_TRUE(rc == KF_WRITE_ERROR || rc == KF_DISK_FULL) << rc;
    EXPECT_EQ(access(path.c_str(), F_OK), -1) << "write " << nth;
  }
  EXPECT_GT(nth, 4);  // the header block, the header and three blocks are written
  EXPECT_EQ(file_bytes(path).size(), 4096u);
}

TEST_F(Faults, FailedReadsAreReportedAndForgotten) {
  std::string path = make_log(60);
  KeyFile f;
  pc_fault_read(1, false);
  EXPECT_EQ(kf_open(&f, path.c_str(), buffer, sizeof buffer), KF_SHORT_READ);
  pc_fault_read(2, true);
  EXPECT_EQ(kf_open(&f, path.c_str(), buffer, sizeof buffer), KF_WRITE_ERROR);  // the root
  ASSERT_EQ(kf_open(&f, path.c_str(), buffer, sizeof buffer), 0);
  for (bool short_read : {false, true}) {
    cache_reset();
    pc_fault_read(1, short_read);
    EXPECT_EQ(kf_find(&f, 1, "C7919", 'S', KF_FIND_EXACT), KF_INDEX_DAMAGED);
    EXPECT_EQ(kf_find(&f, 1, "C7919", 'S', KF_FIND_EXACT), 0);
  }
  cache_reset();
  pc_fault_read(1, false);
  SsRow row;
  EXPECT_EQ(kf_read(&f, row.t), KF_INDEX_DAMAGED);
  EXPECT_EQ(kf_read(&f, row.t), 0);
  EXPECT_EQ(kf_close(&f), 0);
}

// A rewrite or a delete whose journal write or flush fails is not done: the record stays
// current for a retry, and a run that stops there (the file copied with its journal as a crash
// leaves it) gives the file without the operation, although the journal record may be whole.
TEST_F(Faults, AFailedRewriteOrDeleteIsUndoneStaysCurrentAndIsNotReplayed) {
  struct Case {
    const char* what;
    void (*fault)();
    int code;
  };
  const Case cases[] = {
      {"one write failing", [] { pc_fault_write(1, false); }, KF_WRITE_ERROR},
      {"one flush failing", [] { pc_fault_sync(1); }, KF_WRITE_ERROR},
      {"every write failing", [] { pc_fault_write_always(true); }, KF_WRITE_ERROR},
      {"every read failing (nothing cached)",
       [] {
         cache_reset();
         pc_fault_read_always(true);
       },
       KF_INDEX_DAMAGED},
  };
  const std::string original = file_bytes(make_log(30));
  for (const Case& c : cases) {
    for (bool erase : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (erase ? ", delete" : ", rewrite"));
      const std::string path = dir_.file("sweep.dat");
      write_bytes(path, original);
      cache_reset();
      KeyFile f;
      ASSERT_EQ(kf_open(&f, path.c_str(), buffer, sizeof buffer), 0);
      const std::string call = model_.begin()->second.substr(0, model_.begin()->second.find('\t'));
      ASSERT_EQ(kf_find(&f, 1, call.c_str(), 'S', KF_FIND_EXACT), 0);
      SsRow row;
      ASSERT_EQ(kf_read(&f, row.t), 0);
      const std::int32_t record = state_of(f).current_record;
      row.set(1, "WY ");
      c.fault();
      EXPECT_EQ(erase ? kf_delete(&f, row.t) : kf_rewrite(&f, row.t), c.code);
      pc_fault_clear();
      EXPECT_EQ(state_of(f).current_record, record) << "still current";
      // The run stops here: the file and its journal as they are.
      write_bytes(dir_.file("crash.dat"), raw_file_bytes(path));
      write_bytes(dir_.file("crash.jnl"), raw_file_bytes(dir_.file("sweep.jnl")));
      {
        KeyFile crashed;
        ASSERT_EQ(kf_open(&crashed, dir_.file("crash.dat").c_str(), buffer, sizeof buffer), 0);
        expect_all_readable(crashed);
        ASSERT_EQ(kf_close(&crashed), 0);
      }
      // The retry does it.
      ASSERT_EQ(kf_find(&f, 1, call.c_str(), 'S', KF_FIND_EXACT), 0);
      ASSERT_EQ(kf_read(&f, row.t), 0);
      row.set(1, "WY ");
      ASSERT_EQ(erase ? kf_delete(&f, row.t) : kf_rewrite(&f, row.t), 0);
      ASSERT_EQ(kf_close(&f), 0);
      EXPECT_EQ(walk_fault(path), "");
      ASSERT_EQ(kf_open(&f, path.c_str(), buffer, sizeof buffer), 0);
      const int found = kf_find(&f, 1, call.c_str(), 'S', KF_FIND_EXACT);
      if (erase) {
        EXPECT_NE(found, 0);
      } else {
        ASSERT_EQ(found, 0);
        ASSERT_EQ(kf_read(&f, row.t), 0);
        EXPECT_EQ(std::string(row.field(1)), "WY ");
      }
      ASSERT_EQ(kf_close(&f), 0);
    }
  }
}

TEST_F(Faults, OneJournalWriteAndOneFlushPerAdd) {
  std::string path = make_log(10);
  pc_file_set_durable(true);
  journal_set_interval(1000);
  KeyFile f;
  ASSERT_EQ(kf_open(&f, path.c_str(), buffer, sizeof buffer), 0);
  std::string on_disk = raw_file_bytes(path);
  SsRow row;
  int splits = 0, growths = 0, zero_writes = 0;
  for (int i = 0; i < 60; i++) {
    row.fill("D" + std::to_string(i), "CT ", 100 + i);
    std::int64_t syncs = pc_file_sync_count(), writes = pc_file_write_count();
    int blocks = state_of(f).header.next_block, present = state_of(f).header.blocks_present;
    const std::size_t length = raw_file_bytes(path).size();
    ASSERT_EQ(kf_add(&f, row.t), 0);
    if (state_of(f).header.next_block != blocks) splits++;
    if (state_of(f).header.blocks_present > present) growths++;
    // Splits or not: one flush, one write of the journal, and where a growth goes beyond the
    // zero blocks written ahead, one write of the next ones (beyond what the header counts).
    const std::size_t now_length = raw_file_bytes(path).size();
    const bool ahead = now_length > length;
    if (ahead) zero_writes++;
    EXPECT_EQ(pc_file_sync_count() - syncs, 1);
    EXPECT_EQ(pc_file_write_count() - writes, ahead ? 2 : 1);
    EXPECT_GE(now_length, static_cast<std::size_t>(state_of(f).header.blocks_present + 1) * 1024);
    EXPECT_LE(now_length, static_cast<std::size_t>(state_of(f).header.blocks_present + 17) * 1024);
  }
  EXPECT_GT(splits, 0);
  EXPECT_GT(growths, 0);
  EXPECT_LT(zero_writes, growths) << "zero blocks written ahead serve later growths";
  // Until a checkpoint the record file's counted blocks and header are as they were.
  std::string now = raw_file_bytes(path);
  EXPECT_EQ(now.substr(0, on_disk.size()), on_disk);
  std::int64_t syncs = pc_file_sync_count(), writes = pc_file_write_count();
  ASSERT_EQ(kf_find(&f, 1, "D1", 'S', KF_FIND_EXACT), 0);
  ASSERT_EQ(kf_read(&f, row.t), 0);
  ASSERT_EQ(kf_step(&f, 2, KF_STEP_FIRST), 0);
  EXPECT_EQ(pc_file_sync_count(), syncs);
  EXPECT_EQ(pc_file_write_count(), writes);
  journal_set_interval(kCheckpointOps);
  ASSERT_EQ(kf_close(&f), 0);
  EXPECT_EQ(walk_fault(path), "");
  EXPECT_EQ(header_at(raw_file_bytes(path)).blocks_present * 1024 + 1024,
            static_cast<int>(raw_file_bytes(path).size()));
}

// The journal is opened with a reserve of zero bytes and given the rest of its room at the
// first checkpoint: from then on its records overwrite bytes the file already has (a flush
// never has to record a new length), and a checkpoint comes before they would outgrow it.
TEST_F(Faults, AfterTheFirstCheckpointTheJournalNoLongerGrows) {
  std::string path = make_log(10);
  const std::string journal = dir_.file("sweep.jnl");
  auto length = [](const std::string& p) {
    struct stat st;
    return stat(p.c_str(), &st) == 0 ? static_cast<long>(st.st_size) : -1L;
  };
  journal_set_interval(4 * kCheckpointOps);  // the room alone brings the checkpoints
  KeyFile f;
  ASSERT_EQ(kf_open(&f, path.c_str(), buffer, sizeof buffer), 0);
  const long reserve = length(journal);
  std::string header = raw_file_bytes(path).substr(0, 28);
  long room = -1;
  int checkpoints = 0;
  SsRow row;
  for (int i = 0; i < 3 * kCheckpointOps; i++) {
    row.fill(numbered("J", i * 7919 % 10007), i % 2 ? "CT " : "NH ", 100 + i);
    ASSERT_EQ(kf_add(&f, row.t), 0);
    const std::string now = raw_file_bytes(path).substr(0, 28);
    if (now != header) {
      header = now;
      if (++checkpoints == 1) room = length(journal);
    } else if (checkpoints > 0) {
      ASSERT_EQ(length(journal), room) << "the journal grew at add " << i;
    }
  }
  EXPECT_GE(checkpoints, 2);
  EXPECT_GE(reserve, 256 * 1024);
  EXPECT_GE(room, 512 * 1024);
  ASSERT_EQ(kf_close(&f), 0);
  EXPECT_EQ(walk_fault(path), "");
  EXPECT_EQ(length(journal), -1);
}

TEST_F(Faults, GrowthOnOldDosAndWithoutAJournal) {
  // Without a journal the file is written in place: a growth is committed before the header
  // says so; on DOS before 3.30 the file is flushed, closed and opened again instead.
  journal_set_enabled(false);
  std::string path = dir_.file("grow.dat");
  pc_file_set_durable(true);
  KeyFile f;
  ASSERT_EQ(kf_create(&f, path.c_str(), buffer, sizeof buffer), 0);
  SsRow row;
  int grown = 0;
  for (int i = 0; i < 60; i++) {
    int present = state_of(f).header.blocks_present;
    std::int64_t syncs = pc_file_sync_count();
    row.fill(numbered("G", i), "CT ", i + 1);
    ASSERT_EQ(kf_add(&f, row.t), 0);
    if (state_of(f).header.blocks_present != present) {
      grown++;
      EXPECT_GE(pc_file_sync_count() - syncs, 2);  // the commit, then the disk reset
      EXPECT_EQ(header_at(raw_file_bytes(path)).blocks_present, state_of(f).header.blocks_present);
    }
  }
  EXPECT_GT(grown, 0);
  pc_set_dos_version(3, 20);
  for (int i = 60; i < 120; i++) {
    row.fill(numbered("G", i), "CT ", i + 1);
    ASSERT_EQ(kf_add(&f, row.t), 0);
  }
  ASSERT_EQ(kf_close(&f), 0);
  journal_set_enabled(true);
  // With the journal, the same adds on old DOS.
  ASSERT_EQ(kf_open(&f, path.c_str(), buffer, sizeof buffer), 0);
  for (int i = 120; i < 240; i++) {
    row.fill("G" + std::to_string(i), "CT ", i + 1);
    ASSERT_EQ(kf_add(&f, row.t), 0);
  }
  pc_set_dos_version(3, 30);
  ASSERT_EQ(kf_close(&f), 0);
  EXPECT_EQ(walk_fault(path), "");
}

// ---- Damaged files ----

bool known_code(int rc) {
  static const std::set<int> codes = {0,  1,   2,   3,   -1,  -2,  -4,  -5,  -7, -8,
                                      -9, -12, -16, -18, -20, -21, -28, -30, -31};
  return codes.count(rc) > 0;
}

// Runs every kind of operation on a file; each must return a known code and every scan end.
void exercise(const std::string& path) {
  KeyFile f;
  int rc = kf_open(&f, path.c_str(), buffer, sizeof buffer);
  ASSERT_TRUE(known_code(rc)) << rc;
  if (rc != 0) return;
  SsRow row;
  for (int index : {1, 2, 3, 19}) {
    for (int dir : {KF_STEP_NEXT, KF_STEP_PREV}) {
      int steps = 0;
      rc = kf_step(&f, index, dir == KF_STEP_NEXT ? KF_STEP_FIRST : KF_STEP_LAST);
      while (rc == 0 && steps < 3000) {
        // (Reading moves the body index's own cursor: not while stepping that index.)
        int r = index == 19 ? 0 : kf_read(&f, row.t);
        ASSERT_TRUE(known_code(r)) << r;
        rc = kf_step(&f, index, dir);
        steps++;
      }
      ASSERT_TRUE(known_code(rc)) << rc;
      ASSERT_LT(steps, 3000) << "a scan of index " << index << " does not end";
    }
  }
  const char* keys[] = {"W2KTY       ", "AA3CQG      ", "K", "ZZZ", "", "VE5VWO      "};
  for (const char* k : keys) {
    for (int index = 1; index <= 3; index++) {
      for (int mode = 1; mode <= 5; mode++) {
        rc = kf_find(&f, index, k, 'S', mode);
        ASSERT_TRUE(known_code(rc)) << rc;
        if (rc == 0) {
          ASSERT_TRUE(known_code(kf_read(&f, row.t)));
        }
      }
    }
  }
  for (int i = 0; i < 4; i++) {
    row.fill("NEW" + std::to_string(i), "CT ", 9000 + i);
    ASSERT_TRUE(known_code(kf_add(&f, row.t)));
    ASSERT_TRUE(known_code(kf_step(&f, 1, KF_STEP_FIRST)));
    SsRow r;
    if (kf_read(&f, r.t) == 0) {
      r.set(1, "ME ");
      ASSERT_TRUE(known_code(kf_rewrite(&f, r.t)));
      ASSERT_TRUE(known_code(kf_delete(&f, r.t)));
    }
  }
  rc = kf_close(&f);
  ASSERT_TRUE(rc == 0 || rc == KF_WRITE_ERROR) << rc;
}

class Damaged : public Faults {
 protected:
  std::string sweep() { return file_bytes(fixture_path("recfile/sweep-700.dat")); }
  std::string save(const std::string& bytes) {
    std::string path = dir_.file("damaged.dat");
    write_bytes(path, bytes);
    return path;
  }
};

TEST_F(Damaged, WrongSignatureAndTruncation) {
  std::string b = sweep();
  b[12] = 'd';
  KeyFile f;
  EXPECT_EQ(kf_open(&f, save(b).c_str(), buffer, sizeof buffer), KF_NOT_RECORD_FILE);
  EXPECT_EQ(kf_open(&f, save(sweep().substr(0, 100000)).c_str(), buffer, sizeof buffer),
            KF_WRITE_ERROR);  // the root is gone
  EXPECT_EQ(kf_open(&f, save(sweep().substr(0, 20)).c_str(), buffer, sizeof buffer), KF_SHORT_READ);
  // A file of our own whose root comes early: cut after it, the leaves beyond are missing.
  std::string path = make_log(100, "cut.dat");
  std::string cut = file_bytes(path);
  ASSERT_EQ(header_at(cut).root, 2);
  write_bytes(path, cut.substr(0, 8 * 1024));
  exercise(path);
  ASSERT_EQ(kf_open(&f, path.c_str(), buffer, sizeof buffer), 0);
  int damaged = 0;
  for (const auto& m : model_) {
    std::string call = m.second.substr(0, m.second.find('\t'));
    int rc = kf_find(&f, 1, call.c_str(), 'S', KF_FIND_EXACT);
    if (rc == KF_INDEX_DAMAGED) damaged++;
  }
  EXPECT_GT(damaged, 0);
  kf_close(&f);
}

TEST_F(Damaged, NodeClaimingTooManyEntries) {
  std::string b = sweep();
  std::size_t leaf = 1024u * (5 + 1);  // block 5: a leaf of calls
  StoredNode n = node_at(b, 5);
  ASSERT_EQ(n.level, 0);
  std::string call = n.entries[3].key;
  b[leaf + 2] = static_cast<char>(200);
  b[leaf + 3] = 0;
  std::string path = save(b);
  KeyFile f;
  ASSERT_EQ(kf_open(&f, path.c_str(), buffer, sizeof buffer), 0);
  EXPECT_EQ(kf_find(&f, 1, call.c_str(), 'S', KF_FIND_EXACT), KF_INDEX_DAMAGED);
  kf_close(&f);
  EXPECT_EQ(walk_fault(path), "block 5: claims 200 entries");
  exercise(path);
}

TEST_F(Damaged, ChildOfTheWrongLevel) {
  std::string b = sweep();
  StoredHeader h = header_at(b);
  std::size_t root = 1024u * (h.root + 1);
  b[root + 6] = 0;  // the root's leftmost child becomes leaf 0, a level too low
  b[root + 7] = 0;
  std::string path = save(b);
  KeyFile f;
  ASSERT_EQ(kf_open(&f, path.c_str(), buffer, sizeof buffer), 0);
  EXPECT_EQ(kf_find(&f, 1, "W2KTY       ", 'S', KF_FIND_EXACT), KF_INDEX_DAMAGED);
  SsRow row;
  EXPECT_EQ(kf_add(&f, row.t), KF_INDEX_DAMAGED);
  kf_close(&f);
  EXPECT_NE(walk_fault(path), "");
  exercise(path);
}

TEST_F(Damaged, LeafChainLoopingBack) {
  std::string b = sweep();
  std::size_t leaf = 1024u * (6 + 1);
  b[leaf + 8] = 2;  // leaf 6's right neighbour becomes leaf 2
  b[leaf + 9] = 0;
  std::string path = save(b);
  KeyFile f;
  ASSERT_EQ(kf_open(&f, path.c_str(), buffer, sizeof buffer), 0);
  int rc = kf_step(&f, 1, KF_STEP_FIRST);
  int steps = 0;
  while (rc == 0 && steps < 3000) {
    rc = kf_step(&f, 1, KF_STEP_NEXT);
    steps++;
  }
  EXPECT_EQ(rc, KF_INDEX_DAMAGED);
  kf_close(&f);
  EXPECT_NE(walk_fault(path), "");
  exercise(path);
}

TEST_F(Damaged, ChunkChainOutOfOrder) {
  // Records with a 600-byte block field: three chunks each.
  std::string path = dir_.file("big.dat");
  char call[13];
  std::uint8_t blob[600];
  FieldDesc table[] = {
      {'S', 'S', 'U', 13, 1, call}, {'B', 'N', 'N', 600, 0, blob}, {'E', 'E', 'N', 0, 0, nullptr}};
  KeyFile f;
  ASSERT_EQ(kf_create(&f, path.c_str(), buffer, sizeof buffer), 0);
  for (int i = 0; i < 3; i++) {
    std::snprintf(call, sizeof call, "BIG%d", i);
    std::memset(blob, 'a' + i, sizeof blob);
    ASSERT_EQ(kf_add(&f, table), 0);
  }
  ASSERT_EQ(kf_close(&f), 0);
  std::string b = file_bytes(path);
  // Find record 2's second chunk and give it chunk number 2.
  bool changed = false;
  for (int blk = 0; blk < header_at(b).next_block && !changed; blk++) {
    StoredNode n = node_at(b, blk);
    std::size_t off = 1024u * (blk + 1) + 12;
    for (const StoredEntry& e : n.entries) {
      if (n.level == 0 && e.index == 19 && e.record == 2 && e.sequence == 0x01) {
        b[off + 1 + 1 + 1 + 4] = 0x02;
        changed = true;
        break;
      }
      off += static_cast<std::size_t>(e.length_byte) + 1;
    }
  }
  ASSERT_TRUE(changed);
  write_bytes(path, b);
  ASSERT_EQ(kf_open(&f, path.c_str(), buffer, sizeof buffer), 0);
  ASSERT_EQ(kf_find(&f, 1, "BIG1", 'S', KF_FIND_EXACT), 0);
  ASSERT_EQ(state_of(f).current_record, 2);
  EXPECT_EQ(kf_read(&f, table), KF_CHUNK_ORDER);
  ASSERT_EQ(kf_find(&f, 1, "BIG2", 'S', KF_FIND_EXACT), 0);
  EXPECT_EQ(kf_read(&f, table), 0);
  EXPECT_EQ(blob[599], 'c');
  kf_close(&f);
  EXPECT_NE(walk_fault(path), "");
}

TEST_F(Damaged, RandomBytesFlipped) {
  std::string original = sweep();
  for (std::uint32_t seed = 1; seed <= 40; seed++) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    std::string b = original;
    int flips = 1 + static_cast<int>(rng() % 24);
    for (int i = 0; i < flips; i++) {
      // Mostly inside the tree, sometimes in the header's figures.
      std::size_t at = rng() % 8 == 0 ? rng() % 28 : 1024 + rng() % (b.size() - 1024);
      b[at] = static_cast<char>(b[at] ^ (1 + rng() % 255));
    }
    cache_reset();
    exercise(save(b));
    if (HasFatalFailure()) return;
    WalkReport report;
    walk_file(dir_.file("damaged.dat"), nullptr, &report);  // the walker must not crash either
  }
}

// A walk through a log in the order its records were added reads the blocks ahead in one go.
// The blocks read ahead never replace what the journal holds newer (records changed since the
// last checkpoint).
TEST_F(Faults, ReadingAheadTakesNoOlderCopyOfABlock) {
  std::string path = make_log(600);
  KeyFile f;
  ASSERT_EQ(kf_open(&f, path.c_str(), buffer, sizeof buffer), 0);
  journal_set_interval(100000);  // the changes stay in the journal, the file keeps the old bytes
  SsRow row;
  for (auto& m : model_) {
    if (m.first % 5 != 0) continue;
    std::string call = m.second.substr(0, m.second.find('\t'));
    ASSERT_EQ(kf_find(&f, 1, call.c_str(), 'S', KF_FIND_EXACT), 0);
    ASSERT_EQ(kf_read(&f, row.t), 0);
    row.set(8, "7040");
    ASSERT_EQ(kf_rewrite(&f, row.t), 0);
    m.second = row.line();
  }
  cache_reset();
  std::int64_t reads = pc_file_read_count();
  std::map<std::int32_t, std::string> seen;
  int rc = kf_step(&f, 3, KF_STEP_FIRST);
  while (rc == 0) {
    ASSERT_EQ(kf_read(&f, row.t), 0);
    seen[state_of(f).current_record] = row.line();
    rc = kf_step(&f, 3, KF_STEP_NEXT);
  }
  EXPECT_EQ(rc, KF_NOT_FOUND);
  EXPECT_EQ(seen, model_);
  // Without reading ahead a third of the blocks are read one by one.
  EXPECT_LT(pc_file_read_count() - reads, state_of(f).header.next_block / 4);
  ASSERT_EQ(kf_close(&f), 0);
}

}  // namespace

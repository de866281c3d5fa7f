// Crash safety of the record files: a workload on a log and a mine file cut at every write (and
// torn there) reopens as the files were before or after the operation under way; the files
// after a checkpoint and after kf_close hold the bytes the engine writes in place; a journal
// write or flush that fails undoes its operation.
#include <gtest/gtest.h>
#include <unistd.h>
#include <zlib.h>

#define XXH_INLINE_ALL
#include <xxhash.h>

#include <functional>
#include <map>
#include <random>

#include "platform/pcfile.h"
#include "recfile/cache.h"
#include "recfile/journal.h"
#include "recfile_support.h"

namespace {

std::uint8_t buffer[4000];

using Model = std::map<std::int32_t, std::string>;  // record number -> fields

// Writes the `n` low bytes of `v`, little-endian, at offset `at` of a journal record being made.
void put_le(std::string* r, std::size_t at, std::uint32_t v, int n) {
  for (int b = 0; b < n; b++)
    (*r)[at + static_cast<std::size_t>(b)] = static_cast<char>(v >> (8 * b));
}

// Every record of a file, read through index 1 (each record has one key there).
Model read_all(KeyFile& f, const FieldDesc* table, int fields) {
  Model m;
  int rc = kf_step(&f, 1, KF_STEP_FIRST);
  while (rc == 0) {
    EXPECT_EQ(kf_read(&f, table), 0);
    std::string line;
    for (int i = 0; i < fields; i++) {
      if (i) line += '\t';
      line += static_cast<const char*>(table[i].address);
    }
    m[KeyFileAccess::state(&f).current_record] = line;
    rc = kf_step(&f, 1, KF_STEP_NEXT);
  }
  EXPECT_EQ(rc, -1);
  return m;
}

// A workload of adds (in random key order, so nodes split in the middle and the root grows),
// rewrites and deletes on the log, with mine entries added and rewritten in between.
class Workload {
 public:
  static constexpr int kOps = 200;
  explicit Workload(const TempDir& dir)
      : log_path_(dir.file("sweep.dat")),
        mine_path_(dir.file("rigss.dat")),
        mine_(layout("ssmine")) {}

  void create() {
    KeyFile a, b;
    ASSERT_EQ(kf_create(&a, log_path_.c_str(), buffer, sizeof buffer), 0);
    ASSERT_EQ(kf_create(&b, mine_path_.c_str(), buffer, sizeof buffer), 0);
    ASSERT_EQ(kf_close(&a), 0);
    ASSERT_EQ(kf_close(&b), 0);
  }
  // Opens both files and runs the operations until the machine stops; after each operation
  // that returned, the models and the writes done so far are noted.
  void run(int ops = kOps) {
    start_writes_ = pc_file_write_count();
    returned_at_.clear();
    states_.assign(1, {Model{}, Model{}});
    if (kf_open(&log_, log_path_.c_str(), buffer, sizeof buffer) != 0 ||
        kf_open(&mine_file_, mine_path_.c_str(), buffer, sizeof buffer) != 0) {
      ASSERT_TRUE(pc_fault_crashed());
      return;
    }
    opened_ = true;
    std::mt19937 rng(7);
    for (int i = 0; i < ops && !pc_fault_crashed(); i++) {
      step(rng, i);
      if (::testing::Test::HasFatalFailure()) return;
      returned_at_.push_back(pc_file_write_count() - start_writes_);
      states_.push_back({log_model_, mine_model_});
    }
  }
  // Ends the run as the machine stopped: nothing of the closing reaches the disk.
  void abandon() {
    if (opened_) {
      kf_close(&log_);
      kf_close(&mine_file_);
    }
    opened_ = false;
  }
  void close() {
    ASSERT_EQ(kf_close(&log_), 0);
    ASSERT_EQ(kf_close(&mine_file_), 0);
    opened_ = false;
  }
  std::int64_t writes() const { return pc_file_write_count() - start_writes_; }
  // Operations that had returned before the write numbered `cut` (from 1) was made.
  int acknowledged_before(std::int64_t cut) const {
    int n = 0;
    while (n < static_cast<int>(returned_at_.size()) && returned_at_[n] < cut) n++;
    return n;
  }
  const std::pair<Model, Model>& state_after(int ops) const { return states_[ops]; }
  int operations() const { return static_cast<int>(returned_at_.size()); }
  const std::string& log_path() const { return log_path_; }
  const std::string& mine_path() const { return mine_path_; }
  SsRow& row() { return row_; }
  StringRow& mine_row() { return mine_; }
  int log_ops() const { return log_ops_; }
  std::function<void(int)> after_log_op;  // called with the count of log operations done

 private:
  void step(std::mt19937& rng, int i) {
    if (i % 4 == 3) {
      mine_step(rng);
      return;
    }
    int kind = log_model_.size() < 5 ? 0 : static_cast<int>(rng() % 10);
    if (kind < 7) {
      row_.fill("K" + std::to_string(rng() % 100000), kind % 2 ? "CT " : "EMA", ++serial_);
      int rc = kf_add(&log_, row_.t);
      ASSERT_TRUE(rc == 0 || rc == KF_DUPLICATE) << rc;
      if (rc == 0) log_model_[KeyFileAccess::state(&log_).current_record] = row_.line();
    } else {
      auto it = log_model_.begin();
      std::advance(it, rng() % log_model_.size());
      std::string call = it->second.substr(0, it->second.find('\t'));
      ASSERT_EQ(kf_find(&log_, 1, call.c_str(), 'S', KF_FIND_EXACT), 0);
      ASSERT_EQ(kf_read(&log_, row_.t), 0);
      if (kind < 9) {
        row_.set(1, kind == 7 ? "WMA" : "NNY");
        row_.set(8, std::to_string(rng() % 10000000));
        ASSERT_EQ(kf_rewrite(&log_, row_.t), 0);
        it->second = row_.line();
      } else {
        ASSERT_EQ(kf_delete(&log_, row_.t), 0);
        log_model_.erase(it);
      }
    }
    log_ops_++;
    if (after_log_op) after_log_op(log_ops_);
  }
  void mine_step(std::mt19937& rng) {
    if (mine_model_.size() < 3 || rng() % 3 == 0) {
      mine_.set(0, "W" + std::to_string(mine_model_.size() + 1) + "XYZ");
      mine_.set(1, "A");
      mine_.set(2, "69");
      mine_.set(3, "CT");
      ASSERT_EQ(kf_add(&mine_file_, mine_.t.data()), 0);
      mine_model_[KeyFileAccess::state(&mine_file_).current_record] = mine_line();
      return;
    }
    ASSERT_EQ(kf_step(&mine_file_, 1, KF_STEP_FIRST), 0);
    ASSERT_EQ(kf_read(&mine_file_, mine_.t.data()), 0);
    mine_.set(3, rng() % 2 ? "EMA" : "NH");
    mine_.set(5, std::to_string(rng() % 100));
    ASSERT_EQ(kf_rewrite(&mine_file_, mine_.t.data()), 0);
    mine_model_[KeyFileAccess::state(&mine_file_).current_record] = mine_line();
  }
  std::string mine_line() {
    std::string s;
    for (std::size_t i = 0; i < 6; i++) s += (i ? "\t" : "") + std::string(mine_.field(i));
    return s;
  }

  std::string log_path_, mine_path_;
  KeyFile log_, mine_file_;
  SsRow row_;
  StringRow mine_;
  Model log_model_, mine_model_;
  int serial_ = 0, log_ops_ = 0;
  bool opened_ = false;
  std::int64_t start_writes_ = 0;
  std::vector<std::int64_t> returned_at_;
  std::vector<std::pair<Model, Model>> states_;
};

class Crash : public ::testing::Test {
 protected:
  void SetUp() override {
    pc_file_set_durable(false);
    cache_reset();
  }
  void TearDown() override {
    pc_fault_clear();
    journal_set_enabled(true);
    journal_set_interval(kCheckpointOps);
  }
};

// Reopens both files after a cut; they must pass the walker and hold the records of the
// operations acknowledged before it, or of one more.
void expect_recovered(Workload& w, int acknowledged, const std::string& what) {
  SCOPED_TRACE(what);
  pc_fault_clear();
  cache_reset();
  KeyFile log, mine;
  ASSERT_EQ(kf_open(&log, w.log_path().c_str(), buffer, sizeof buffer), 0);
  ASSERT_EQ(kf_open(&mine, w.mine_path().c_str(), buffer, sizeof buffer), 0);
  EXPECT_TRUE(kf_unclean(&log));
  Model got_log = read_all(log, w.row().t, 12);
  Model got_mine = read_all(mine, w.mine_row().t.data(), 6);
  ASSERT_EQ(kf_close(&log), 0);
  ASSERT_EQ(kf_close(&mine), 0);
  const auto& before = w.state_after(acknowledged);
  bool is_before = got_log == before.first && got_mine == before.second;
  bool is_after = false;
  if (acknowledged < w.operations()) {
    const auto& after = w.state_after(acknowledged + 1);
    is_after = got_log == after.first && got_mine == after.second;
  }
  EXPECT_TRUE(is_before || is_after) << acknowledged << " acknowledged; log holds "
                                     << got_log.size() << " records, mine " << got_mine.size();
  SsRow row;
  WalkReport report;
  EXPECT_TRUE(walk_file(w.log_path(), row.t, &report)) << report.fault;
  EXPECT_EQ(report.records.size(), got_log.size());
  EXPECT_FALSE(report.journaled);
  EXPECT_TRUE(walk_file(w.mine_path(), w.mine_row().t.data(), &report)) << report.fault;
  EXPECT_EQ(report.records.size(), got_mine.size());
}

TEST_F(Crash, CutAtEveryWriteOfTheWorkloadLosesNothingAcknowledged) {
  journal_set_interval(16);  // a dozen checkpoints inside the workload
  std::int64_t total = 0;
  int height = 0;
  {
    TempDir dir;
    Workload w(dir);
    w.create();
    w.run();
    ASSERT_EQ(w.operations(), Workload::kOps);
    total = w.writes();
    KeyFile f;
    w.close();
    ASSERT_EQ(kf_open(&f, w.log_path().c_str(), buffer, sizeof buffer), 0);
    height = state_of(f).header.height;
    EXPECT_GT(state_of(f).header.next_block, 8);  // the nodes split
    kf_close(&f);
  }
  ASSERT_GE(height, 2);  // a new root was made
  int cuts = 0, torn = 0;
  for (int mode = 0; mode < 2; mode++) {
    for (std::int64_t k = 1; k <= total; k++) {
      TempDir dir;
      Workload w(dir);
      w.create();
      pc_fault_crash(static_cast<int>(k), mode == 0 ? -1 : 512);
      w.run();
      ASSERT_TRUE(pc_fault_crashed()) << k;
      w.abandon();
      expect_recovered(w, w.acknowledged_before(k),
                       (mode ? "torn at write " : "cut after write ") + std::to_string(k));
      if (HasFailure()) return;
      (mode ? torn : cuts)++;
    }
  }
  EXPECT_EQ(cuts, total);
  EXPECT_EQ(torn, total);
  std::printf("crash points: %d cut, %d torn, over %lld writes of %d operations\n", cuts, torn,
              static_cast<long long>(total), Workload::kOps);
}

TEST_F(Crash, FilesAfterCheckpointsAndCloseAreTheBytesWrittenInPlace) {
  // Long enough for checkpoints at the default interval.
  const int ops = 4 * kCheckpointOps / 3 + 24;
  // The engine writing every block in place (no journal): the log after each operation.
  std::vector<std::string> in_place;
  std::string log_closed, mine_closed;
  {
    journal_set_enabled(false);
    TempDir dir;
    Workload w(dir);
    w.create();
    w.after_log_op = [&](int) { in_place.push_back(raw_file_bytes(w.log_path())); };
    w.run(ops);
    w.close();
    log_closed = raw_file_bytes(w.log_path());
    mine_closed = raw_file_bytes(w.mine_path());
    journal_set_enabled(true);
  }
  for (int interval : {1, 16, kCheckpointOps}) {
    SCOPED_TRACE("checkpoint every " + std::to_string(interval));
    journal_set_interval(interval);
    TempDir dir;
    Workload w(dir);
    w.create();
    // Only a checkpoint writes the header on the disk. Whenever it has changed, the file holds
    // the bytes written in place, and beyond them at most the 16 zero blocks a growth wrote
    // ahead (kf_close cuts them off).
    std::string header = raw_file_bytes(w.log_path()).substr(0, 28);
    int checkpoints = 0;
    w.after_log_op = [&](int n) {
      const std::string now = raw_file_bytes(w.log_path());
      if (now.substr(0, 28) == header) return;
      header = now.substr(0, 28);
      const std::string& want = in_place[n - 1];
      ASSERT_GE(now.size(), want.size()) << "after log operation " << n;
      EXPECT_EQ(now.substr(0, want.size()), want) << "after log operation " << n;
      EXPECT_LE(now.size() - want.size(), 16u * 1024) << "after log operation " << n;
      EXPECT_EQ(now.find_first_not_of('\0', want.size()), std::string::npos)
          << "after log operation " << n;
      checkpoints++;
    };
    w.run(ops);
    EXPECT_GT(checkpoints, 0);
    EXPECT_GE(checkpoints, w.log_ops() / (2 * interval));
    if (interval > 1) {
      EXPECT_NE(raw_file_bytes(w.log_path()), in_place.back());  // not yet written in place
    }
    w.close();
    EXPECT_EQ(raw_file_bytes(w.log_path()), log_closed);
    EXPECT_EQ(raw_file_bytes(w.mine_path()), mine_closed);
    EXPECT_NE(access((dir.file("sweep.jnl")).c_str(), F_OK), 0);  // removed at close
  }
}

TEST_F(Crash, FailedJournalWriteOrFlushUndoesTheOperation) {
  struct Case {
    const char* what;
    int kind;  // 0 write fails, 1 short write, 2 flush fails, 3 the disk is full, 4 every
               // write fails, 5 every read fails (the cache emptied first)
    int code;
  };
  const Case cases[] = {{"failed write", 0, KF_WRITE_ERROR},
                        {"short write", 1, KF_DISK_FULL},
                        {"failed flush", 2, KF_WRITE_ERROR},
                        {"full disk", 3, KF_DISK_FULL},
                        {"every write fails", 4, KF_WRITE_ERROR},
                        {"every read fails", 5, KF_INDEX_DAMAGED}};  // a node that cannot be read
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    std::string path = dir.file("sweep.dat");
    KeyFile f;
    ASSERT_EQ(kf_create(&f, path.c_str(), buffer, sizeof buffer), 0);
    SsRow row;
    Model model;
    for (int i = 0; i < 30; i++) {
      row.fill("A" + std::to_string(i * 37 % 101), "CT ", i + 1);
      ASSERT_EQ(kf_add(&f, row.t), 0);
      model[state_of(f).current_record] = row.line();
    }
    FileHeader before = state_of(f).header;
    // A journal larger than its reserve: the full disk meets the journal's growth.
    if (c.kind == 3) {
      journal_set_interval(100000);
      for (int i = 0; i < 400; i++) {
        row.fill("B" + std::to_string(i), "CT ", 100 + i);
        ASSERT_EQ(kf_add(&f, row.t), 0);
        ASSERT_EQ(kf_find(&f, 1, row.field(0), 'S', KF_FIND_EXACT), 0);
        ASSERT_EQ(kf_delete(&f, row.t), 0);
      }
      before = state_of(f).header;
      pc_fault_disk_full(true);
    }
    if (c.kind < 2) pc_fault_write(1, c.kind == 1);
    if (c.kind == 2) pc_fault_sync(1);
    if (c.kind == 4) pc_fault_write_always(true);
    if (c.kind == 5) {
      cache_reset();
      pc_fault_read_always(true);
    }
    int rc = 0;
    for (int i = 0; i < 200 && rc == 0; i++) {
      row.fill("LOST" + std::to_string(i), "CT ", 1000 + i);
      if (c.kind == 5) cache_reset();  // a larger log: its blocks are not all cached
      rc = kf_add(&f, row.t);
      if (rc == 0) model[state_of(f).current_record] = row.line();
      if (rc == 0) before = state_of(f).header;
    }
    EXPECT_EQ(rc, c.code);
    std::string refused = row.field(0);
    if (c.kind >= 4) {
      EXPECT_EQ(kf_add(&f, row.t), c.code) << "the fault stays: so does the refusal";
    }
    pc_fault_clear();
    journal_set_interval(kCheckpointOps);
    // Nothing of the record stays, in no index; the header is the one before it.
    EXPECT_EQ(kf_find(&f, 1, refused.c_str(), 'S', KF_FIND_EXACT), -1);
    EXPECT_EQ(kf_find(&f, 3, row.field(2), 'S', KF_FIND_EXACT), -1);
    EXPECT_EQ(state_of(f).header.next_record, before.next_record);
    EXPECT_EQ(state_of(f).header.next_block, before.next_block);
    SsRow scratch;
    EXPECT_EQ(read_all(f, scratch.t, 12), model);
    // The operator tries again: it is stored.
    ASSERT_EQ(kf_add(&f, row.t), 0);
    model[state_of(f).current_record] = row.line();
    ASSERT_EQ(kf_close(&f), 0);
    EXPECT_EQ(walk_fault(path), "");
    ASSERT_EQ(kf_open(&f, path.c_str(), buffer, sizeof buffer), 0);
    EXPECT_FALSE(kf_unclean(&f));
    EXPECT_EQ(read_all(f, scratch.t, 12), model);
    ASSERT_EQ(kf_close(&f), 0);
  }
}

TEST_F(Crash, FailedCheckpointFlushKeepsTheJournalAndWritesEverythingAgain) {
  TempDir dir;
  std::string path = dir.file("sweep.dat");
  KeyFile f;
  ASSERT_EQ(kf_create(&f, path.c_str(), buffer, sizeof buffer), 0);
  std::string empty = raw_file_bytes(path);
  SsRow row;
  for (int i = 0; i < 20; i++) {
    row.fill("C" + std::to_string(i), "CT ", i + 1);
    ASSERT_EQ(kf_add(&f, row.t), 0);
  }
  // The record file's flush at close fails: the file stays open, the journal stays.
  pc_fault_sync(1);
  EXPECT_EQ(kf_close(&f), KF_WRITE_ERROR);
  EXPECT_EQ(access(dir.file("sweep.jnl").c_str(), F_OK), 0);
  // Should the machine stop now, the journal still gives every record.
  {
    std::vector<std::uint8_t> bytes(empty.begin(), empty.end());
    ASSERT_TRUE(journal_overlay(path, &bytes));
    WalkReport report;
    std::string copy = dir.file("copy.dat");
    write_bytes(copy, std::string(bytes.begin(), bytes.end()));
    EXPECT_TRUE(walk_file(copy, row.t, &report)) << report.fault;
    EXPECT_EQ(report.records.size(), 20u);
  }
  ASSERT_EQ(kf_close(&f), 0);
  EXPECT_NE(access(dir.file("sweep.jnl").c_str(), F_OK), 0);
  WalkReport report;
  EXPECT_TRUE(walk_file(path, row.t, &report)) << report.fault;
  EXPECT_EQ(report.records.size(), 20u);
}

// A journal left by the earlier version of the engine, whose records hold whole block images and
// end in a CRC-32 under the magic "PJNL", is still replayed after the crash; a record whose
// check does not match is not.
TEST_F(Crash, AJournalOfTheEarlierCrcFormatIsReplayed) {
  TempDir dir;
  std::string path = dir.file("sweep.dat");
  KeyFile f;
  ASSERT_EQ(kf_create(&f, path.c_str(), buffer, sizeof buffer), 0);
  // The file as a crash leaves it before any checkpoint, and as the operations make it.
  const std::string before = raw_file_bytes(path);
  SsRow row;
  for (int i = 0; i < 20; i++) {
    row.fill("C" + std::to_string(i), "CT ", i + 1);
    ASSERT_EQ(kf_add(&f, row.t), 0);
  }
  ASSERT_EQ(kf_close(&f), 0);
  const std::string after = raw_file_bytes(path);
  FileHeader start;
  ASSERT_TRUE(header_parse(reinterpret_cast<const std::uint8_t*>(before.data()), &start));
  // One record of the earlier layout: every block that differs, whole.
  auto earlier = [&](bool crc_right) {
    std::string r(50, '\0');
    auto put = [&](std::size_t at, std::uint32_t v, int n) { put_le(&r, at, v, n); };
    r.replace(0, 4, "PJNL");
    put(4, 1, 4);  // epoch
    put(8, 0, 4);  // sequence
    put(16, start.change_counter, 4);
    r.replace(22, 28, after.substr(0, 28));
    int images = 0;
    for (std::size_t at = 1024; at < after.size(); at += 1024) {
      std::string block = after.substr(at, 1024);
      if (at + 1024 <= before.size() && before.compare(at, 1024, block) == 0) continue;
      std::string number(2, '\0');
      number[0] = static_cast<char>((at / 1024 - 1) & 0xFF);
      number[1] = static_cast<char>((at / 1024 - 1) >> 8);
      r += number + block;
      images++;
    }
    put(20, static_cast<std::uint32_t>(images), 2);
    put(12, static_cast<std::uint32_t>(r.size() + 4), 4);
    uLong crc = crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(r.data()),
                      static_cast<uInt>(r.size()));
    if (!crc_right) crc ^= 1;
    r += std::string(4, '\0');
    put(r.size() - 4, static_cast<std::uint32_t>(crc), 4);
    EXPECT_GT(images, 2);
    return r;
  };
  for (bool crc_right : {true, false}) {
    SCOPED_TRACE(crc_right ? "checks match" : "a check does not match");
    write_bytes(path, before);
    write_bytes(dir.file("sweep.jnl"), earlier(crc_right));
    ASSERT_EQ(kf_open(&f, path.c_str(), buffer, sizeof buffer), 0);
    EXPECT_TRUE(kf_unclean(&f));
    EXPECT_EQ(read_all(f, row.t, 12).size(), crc_right ? 20u : 0u);
    ASSERT_EQ(kf_close(&f), 0);
  }
}

// A journal record giving a block as changes to what the record file holds: changes inside the
// block are replayed onto it; a record with a change reaching past the block's end, or whose
// changes do not fill it exactly, is damage and nothing of it is replayed.
TEST_F(Crash, JournalChangesApplyToTheBlockAndStayInsideIt) {
  TempDir dir;
  std::string path = dir.file("sweep.dat");
  KeyFile f;
  ASSERT_EQ(kf_create(&f, path.c_str(), buffer, sizeof buffer), 0);
  SsRow row;
  row.fill("W1AW", "CT ", 1);
  ASSERT_EQ(kf_add(&f, row.t), 0);
  ASSERT_EQ(kf_close(&f), 0);
  const std::string file = raw_file_bytes(path);
  FileHeader h;
  ASSERT_TRUE(header_parse(reinterpret_cast<const std::uint8_t*>(file.data()), &h));
  ASSERT_EQ(h.height, 1);
  // The root leaf holds the call's key entry (index byte 1, then the call); the change makes
  // it W9AW.
  const int root = h.root;
  const std::size_t at = file.find("\x01W1AW", 1024 * static_cast<std::size_t>(root + 1));
  ASSERT_NE(at, std::string::npos);
  const int offset = static_cast<int>(at - 1024 * static_cast<std::size_t>(root + 1)) + 2;
  auto record = [&](int change_at, int change_len, int extra) {
    std::string r(50, '\0');
    auto put = [&](std::size_t at, std::uint32_t v, int n) { put_le(&r, at, v, n); };
    r.replace(0, 4, "PJN2");
    put(4, 1, 4);
    put(16, h.change_counter, 4);
    put(20, 1, 2);
    r.replace(22, 28, file.substr(0, 28));
    std::string image(6, '\0');
    image[0] = static_cast<char>(root & 0xFF);
    image[1] = static_cast<char>(root >> 8);
    image[2] = 1;  // one change
    r += image.substr(0, 4);
    std::string change(4, '\0');
    change[0] = static_cast<char>(change_at & 0xFF);
    change[1] = static_cast<char>(change_at >> 8);
    change[2] = static_cast<char>(change_len & 0xFF);
    change[3] = static_cast<char>(change_len >> 8);
    r += change + std::string(static_cast<std::size_t>(change_len), '9') +
         std::string(static_cast<std::size_t>(extra), '\0');
    put(12, static_cast<std::uint32_t>(r.size() + 4), 4);
    std::uint32_t check = static_cast<std::uint32_t>(XXH3_64bits(r.data(), r.size()));
    r += std::string(4, '\0');
    put(r.size() - 4, check, 4);
    return r;
  };
  struct Case {
    const char* what;
    int change_at, change_len, extra;
    const char* call;  // what the log holds after the replay
  };
  const Case cases[] = {
      {"a change inside the block", offset, 1, 0, "W9AW"},
      {"a change past the block's end", 1020, 10, 0, "W1AW"},
      {"bytes left over after the changes", offset, 1, 3, "W1AW"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    write_bytes(path, file);
    write_bytes(dir.file("sweep.jnl"), record(c.change_at, c.change_len, c.extra));
    ASSERT_EQ(kf_open(&f, path.c_str(), buffer, sizeof buffer), 0);
    EXPECT_TRUE(kf_unclean(&f));
    EXPECT_EQ(kf_find(&f, 1, c.call, 'S', KF_FIND_EXACT), 0);
    ASSERT_EQ(kf_close(&f), 0);
  }
}

// The length of the journal record at `at`.
std::size_t record_length(const std::string& journal, std::size_t at) {
  return static_cast<std::size_t>(at16(journal, at + 12) & 0xFFFF) |
         static_cast<std::size_t>(at16(journal, at + 14) & 0xFFFF) << 16;
}

// The offsets at which the records of a journal begin, up to the first that is not whole.
std::vector<std::size_t> journal_records(const std::string& journal) {
  std::vector<std::size_t> starts;
  for (std::size_t at = 0; at + 54 <= journal.size() && journal.compare(at, 4, "PJN2") == 0;) {
    starts.push_back(at);
    at += record_length(journal, at);
  }
  return starts;
}

// A log left open after 25 adds (nothing checkpointed yet), its journal damaged in record k.
// One byte changed is found by the record's check and mended: every add is there. Two bytes
// changed lose the record: the records before it are replayed, of the later ones every one
// that does not depend on it too, and the others are counted with it as lost. The damaged
// journal is kept beside the log as it was, and the log is sound. Damage in the last record is
// a record torn by a crash: nothing is counted and nothing kept.
TEST_F(Crash, ADamagedJournalRecordIsMendedOrCountedAndTheJournalKept) {
  TempDir dir;
  const std::string path = dir.file("sweep.dat");
  KeyFile f;
  ASSERT_EQ(kf_create(&f, path.c_str(), buffer, sizeof buffer), 0);
  SsRow row;
  constexpr int kAdds = 25;
  for (int i = 0; i < kAdds; i++) {
    row.fill(numbered("K", (i * 37) % 101), i % 2 ? "CT " : "EMA", i + 1);
    ASSERT_EQ(kf_add(&f, row.t), 0);
  }
  const std::string log = raw_file_bytes(path);
  const std::string journal = raw_file_bytes(dir.file("sweep.jnl"));
  ASSERT_EQ(kf_close(&f), 0);
  const std::vector<std::size_t> starts = journal_records(journal);
  ASSERT_EQ(starts.size(), static_cast<std::size_t>(kAdds));
  struct Case {
    int record;              // whose bytes are changed
    std::vector<int> bytes;  // which: from its start, or (negative) from its end
  };
  const Case cases[] = {
      {0, {60}},     {3, {0}},       {3, {-2}},     {3, {12}},      {12, {8}},  {23, {70}},
      {0, {60, 61}}, {3, {30, -10}}, {12, {2, 90}}, {23, {50, 51}}, {24, {60}},  // the last record:
                                                                                 // torn
  };
  for (const Case& c : cases) {
    const bool torn = c.record == kAdds - 1;
    const bool mendable = c.bytes.size() == 1 && !torn;
    std::string what = "record " + std::to_string(c.record) + ", bytes";
    for (int b : c.bytes) what += " " + std::to_string(b);
    SCOPED_TRACE(what);
    const std::size_t begin = starts[static_cast<std::size_t>(c.record)];
    const std::size_t end = begin + record_length(journal, begin);
    std::string damaged = journal;
    for (int b : c.bytes) {
      const std::size_t at =
          b >= 0 ? begin + static_cast<std::size_t>(b) : end - static_cast<std::size_t>(-b);
      damaged[at] = static_cast<char>(damaged[at] ^ 0x5A);
    }
    write_bytes(path, log);
    write_bytes(dir.file("sweep.jnl"), damaged);
    std::remove(dir.file("sweep.jnl.bad").c_str());
    ASSERT_EQ(kf_open(&f, path.c_str(), buffer, sizeof buffer), 0);
    EXPECT_TRUE(kf_unclean(&f));
    const char* kept = nullptr;
    int mended = -1;
    const int lost = kf_journal_lost(&f, &kept, &mended);
    const Model m = read_all(f, row.t, 12);
    ASSERT_EQ(kf_close(&f), 0);
    EXPECT_EQ(walk_fault(path), "");
    if (torn) {
      EXPECT_EQ(lost, 0);
      EXPECT_EQ(mended, 0);
      EXPECT_FALSE(std::ifstream(dir.file("sweep.jnl.bad")).good());
      EXPECT_EQ(m.size(), static_cast<std::size_t>(kAdds - 1));
      continue;
    }
    EXPECT_EQ(std::string(kept), dir.file("sweep.jnl.bad"));
    EXPECT_TRUE(raw_file_bytes(dir.file("sweep.jnl.bad")) == damaged);
    if (mendable) {
      EXPECT_EQ(mended, 1);
      EXPECT_EQ(lost, 0);
      EXPECT_EQ(m.size(), static_cast<std::size_t>(kAdds));
      continue;
    }
    EXPECT_EQ(mended, 0);
    EXPECT_GE(lost, 1);
    EXPECT_LE(lost, kAdds - c.record);
    // Every add before the damaged record, and every later one replayed, is in the log.
    EXPECT_EQ(m.size(), static_cast<std::size_t>(kAdds - lost));
    for (int i = 0; i < c.record; i++) EXPECT_EQ(m.count(i + 1), 1u) << "record " << i + 1;
    std::printf("journal damage: record %d of %d, %zu bytes: %d lost, %zu replayed after it\n",
                c.record + 1, kAdds, c.bytes.size(), lost,
                m.size() - static_cast<std::size_t>(c.record));
  }
}

// A record lost to damage in a journal whose later records change other blocks: an add after
// a lost rewrite of an early contact (whose body lies in a block of its own) is replayed; a
// second rewrite of that contact changes the block the lost record held and is lost with it.
TEST_F(Crash, ARecordAfterADamagedOneIsReplayedUnlessItChangesABlockTheDamagedOneHeld) {
  TempDir dir;
  const std::string path = dir.file("sweep.dat");
  KeyFile f;
  ASSERT_EQ(kf_create(&f, path.c_str(), buffer, sizeof buffer), 0);
  SsRow row;
  for (int i = 0; i < 150; i++) {
    row.fill(numbered("K", i), "CT ", i + 1);
    ASSERT_EQ(kf_add(&f, row.t), 0);
  }
  ASSERT_EQ(kf_close(&f), 0);
  ASSERT_EQ(kf_open(&f, path.c_str(), buffer, sizeof buffer), 0);
  auto add = [&](const char* call, int serial) {
    row.fill(call, "EMA", serial);
    ASSERT_EQ(kf_add(&f, row.t), 0);
  };
  auto rewrite_frequency = [&](const char* frequency) {
    ASSERT_EQ(kf_find(&f, 1, "K5", 'S', KF_FIND_EXACT), 0);
    ASSERT_EQ(kf_read(&f, row.t), 0);
    row.set(8, frequency);
    ASSERT_EQ(kf_rewrite(&f, row.t), 0);
  };
  add("W1AW", 151);
  rewrite_frequency("7025");  // record 1: damaged
  add("W2AW", 152);
  rewrite_frequency("3525");
  const std::string log = raw_file_bytes(path);
  const std::string journal = raw_file_bytes(dir.file("sweep.jnl"));
  ASSERT_EQ(kf_close(&f), 0);
  const std::vector<std::size_t> starts = journal_records(journal);
  ASSERT_EQ(starts.size(), 4u);
  std::string damaged = journal;
  // Two bytes of its changes' contents: what it held still parses.
  damaged[starts[2] - 8] ^= 0x11;
  damaged[starts[2] - 9] ^= 0x22;
  write_bytes(path, log);
  write_bytes(dir.file("sweep.jnl"), damaged);
  ASSERT_EQ(kf_open(&f, path.c_str(), buffer, sizeof buffer), 0);
  int mended = -1;
  EXPECT_EQ(kf_journal_lost(&f, nullptr, &mended), 2);
  EXPECT_EQ(mended, 0);
  EXPECT_EQ(kf_find(&f, 1, "W1AW", 'S', KF_FIND_EXACT), 0);
  EXPECT_EQ(kf_find(&f, 1, "W2AW", 'S', KF_FIND_EXACT), 0) << "the add after the damage";
  ASSERT_EQ(kf_find(&f, 1, "K5", 'S', KF_FIND_EXACT), 0);
  ASSERT_EQ(kf_read(&f, row.t), 0);
  EXPECT_STREQ(row.field(8), "14025") << "both rewrites are lost";
  ASSERT_EQ(kf_close(&f), 0);
  EXPECT_EQ(walk_fault(path), "");
  EXPECT_TRUE(raw_file_bytes(dir.file("sweep.jnl.bad")) == damaged);
}

}  // namespace

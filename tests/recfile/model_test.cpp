// Randomized model test: thousands of adds, finds, steps, rewrites and deletes over unique and
// duplicate keys, each compared with an in-memory model (records, free numbers, the position
// of every key index's cursor); the file is checked by the walker at the end. The same runs
// with two files open at once, sharing the block cache.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>

#include "platform/pcfile.h"
#include "recfile/fields.h"
#include "recfile_support.h"

namespace {

using Entry = std::pair<std::string, std::int32_t>;  // key, record number

// Where the model thinks an index's cursor is.
struct ModelCursor {
  // kBefore and kAfter are the two ends a cursor can run off. From kNever a step forward starts at
  // the first entry, while a step back fails and changes nothing. kUnknown follows a refused add
  // or rewrite: the model then makes no prediction until a find, a first or last step, a scan or a
  // successful change sets the cursor again.
  enum State { kNever, kAt, kBefore, kAfter, kUnknown } state = kNever;
  Entry at;  // kAt: the entry it stands on, or the entry removed from under it
};

// Runs each random operation on the engine and on plain containers, and asserts that both give the
// same result. recs_, keys_ and idx_ describe the same records and must change together, only
// after the engine's result has been checked. Assertions return only from the method they are in,
// so callers have to test HasFatalFailure between calls. close_and_check comes last, since it
// closes the file.
class Model {
 public:
  explicit Model(const std::string& path, std::uint32_t seed) : path_(path), rng_(seed) {
    EXPECT_EQ(kf_create(&file_, path.c_str(), buffer_, sizeof buffer_), 0);
    // New and rewritten records take their calls from this pool alone, and calls are unique, so at
    // most 300 records exist at once and duplicates, deletes and reused numbers come up often.
    for (int i = 0; i < 300; i++) calls_.push_back(random_call());
  }
  // After close_and_check the handle is already closed; this second close then returns
  // KF_NOT_OPEN, which is ignored.
  ~Model() { kf_close(&file_); }

  // One random operation, checked against the model (a failed check is a fatal failure).
  void step() {
    // Out of 100 draws about 38 add, 20 find, 25 step, 10 rewrite and 7 delete.
    int op = pick(100);
    if (op < 38) {
      add();
    } else if (op < 58) {
      find();
    } else if (op < 83) {
      move();
    } else if (op < 93) {
      rewrite();
    } else {
      erase();
    }
  }

  // Walks every key index with kf_step and compares it with the model.
  void scan() {
    for (int index = 1; index <= 3; index++) {
      std::vector<Entry> seen;
      int rc = kf_step(&file_, index, KF_STEP_FIRST);
      // The guard ends the walk if the entries form a loop; rc is then still 0 and the assertion
      // after the loop fails.
      for (int guard = 0; rc == 0 && guard < 100000; guard++) {
        SsRow row;
        ASSERT_EQ(kf_read(&file_, row.t), 0);
        // The key comes from the record just read and not from the index, so an entry that points
        // at the wrong record shows up here.
        seen.emplace_back(row.field(index - 1), current());
        rc = kf_step(&file_, index, KF_STEP_NEXT);
      }
      ASSERT_EQ(rc, -1);
      // The set orders pairs by key and then by record number, which is the order the index keeps
      // among duplicates.
      std::vector<Entry> want(idx_[index].begin(), idx_[index].end());
      ASSERT_EQ(seen, want) << "index " << index;
      // The walk ended by stepping past the last entry, which leaves the cursor behind it and, as
      // set below, no current record.
      cursor_[index].state = ModelCursor::kAfter;
    }
    current_ = -1;
  }

  // Closes first, because the walker and kfdump both read the file by its path. Then it compares
  // each stored record with the model, and the number of lines kfdump prints with the number of
  // records.
  void close_and_check() {
    ASSERT_EQ(kf_close(&file_), 0);
    SsRow row;
    WalkReport report;
    ASSERT_TRUE(walk_file(path_, row.t, &report)) << report.fault;
    ASSERT_EQ(report.records.size(), recs_.size());
    for (const WalkRecord& r : report.records) {
      // Tested before recs_ is indexed below, since operator[] would silently add an unknown
      // number.
      ASSERT_TRUE(recs_.count(r.number));
      std::uint8_t tag;
      ASSERT_EQ(unpack_record(r.body.data(), static_cast<int>(r.body.size()), row.t, &tag, nullptr),
                0);
      ASSERT_EQ(row.line(), recs_[r.number]);
    }
    std::string out;
    ASSERT_EQ(run_command(bin_path("kfdump") + " --table ss " + path_, &out), 0);
    ASSERT_EQ(parse_listing(out).size(), recs_.size());
  }

  int operations = 0;

 private:
  // Gives 0 to n - 1, so n must be at least 1. Taking the remainder directly, not through a
  // library distribution, makes a seed give the same run with each standard library.
  int pick(int n) { return static_cast<int>(rng_() % static_cast<std::uint32_t>(n)); }
  std::int32_t current() { return state_of(file_).current_record; }

  std::string random_call() {
    static const char* prefixes[] = {"K", "W", "N", "AA", "KB", "VE", "WA"};
    std::string c = prefixes[pick(7)];
    c += static_cast<char>('0' + pick(10));
    for (int i = 0, n = 1 + pick(3); i < n; i++) c += static_cast<char>('A' + pick(26));
    return c;
  }
  // With only eight sections, index 2 gets long runs of equal keys that differ only in record
  // number.
  std::string random_section() {
    static const char* sections[] = {"CT ", "EMA", "NH ", "WWA", "SF ", "ONS", "VT ", "ME "};
    return sections[pick(8)];
  }
  // Writes the serial as 25 binary digits, so 5 ends in 101 after 22 zeros. The fixed width makes
  // text order equal to numeric order and just fills the 26-byte field with its terminator.
  std::string sequence_of(int serial) {
    std::string s(25, '0');
    for (int b = 0; b < 25; b++) {
      if (serial & (1 << b)) s[24 - b] = '1';
    }
    return s;
  }
  void fill(SsRow& row, const std::string& call, const std::string& section,
            const std::string& sequence) {
    std::memset(&row.r, 0, sizeof row.r);
    row.set(0, call);
    row.set(1, section);
    row.set(2, sequence);
    for (int i = 3; i < 12; i++) {
      if (pick(3) == 0) continue;  // empty fields are left out of the record
      std::string v;
      // The length drawn is at most the field size minus 1, so set never cuts the value and the
      // listing line matches what was stored.
      for (int n = pick(row.t[i].length); n > 0; n--) v += static_cast<char>('a' + pick(26));
      // This is exactly 25 characters for a 26-byte field, and its newline makes the listing
      // escape a character.
      if (i == 9 && pick(2)) v = "Sat Nov 05 21:03:30 1994\n";
      row.set(i, v);
    }
  }

  // The entry a positioning at (key, record) stands on, or none.
  bool first_at_or_after(int index, const Entry& e, Entry* out) {
    auto it = idx_[index].lower_bound(e);
    if (it == idx_[index].end()) return false;
    *out = *it;
    return true;
  }
  // Expected result of one step of the model cursor; updates it.
  int model_step(int index, bool forward, Entry* reached) {
    // Moves the cursor by searching for the entry it remembers, not by holding an iterator, so it
    // still works when that entry is gone. With A, B and C stored and B deleted under the cursor,
    // forward gives C and backward gives A.
    ModelCursor& c = cursor_[index];
    const std::set<Entry>& s = idx_[index];
    if (c.state == ModelCursor::kNever && forward) c.state = ModelCursor::kBefore;
    // A backward step from an unused cursor fails without moving it, so a later forward step still
    // starts at the first entry.
    if (c.state == ModelCursor::kNever) return -1;
    std::set<Entry>::const_iterator it;
    bool found = false;
    if (forward) {
      if (c.state == ModelCursor::kAfter) return -1;
      it = c.state == ModelCursor::kBefore ? s.begin() : s.upper_bound(c.at);
      found = it != s.end();
    } else {
      if (c.state == ModelCursor::kBefore) return -1;
      it = c.state == ModelCursor::kAfter ? s.end() : s.lower_bound(c.at);
      found = it != s.begin();
      if (found) --it;
    }
    if (!found) {
      // Running off an end is remembered: a second step the same way fails again, and a step back
      // returns to the entry at that end.
      c.state = forward ? ModelCursor::kAfter : ModelCursor::kBefore;
      return -1;
    }
    c.state = ModelCursor::kAt;
    c.at = *it;
    *reached = *it;
    return 0;
  }
  void model_position(int index, const Entry& e) {
    Entry at;
    if (first_at_or_after(index, e, &at)) {
      cursor_[index] = ModelCursor{ModelCursor::kAt, at};
    } else {
      cursor_[index].state = ModelCursor::kAfter;
    }
  }

  void add() {
    SsRow row;
    std::string call = calls_[static_cast<std::size_t>(pick(static_cast<int>(calls_.size())))];
    std::string seq = sequence_of(next_serial_);
    if (!recs_.empty() && pick(20) == 0) seq = sequence_of(pick(next_serial_));  // maybe taken
    fill(row, call, random_section(), seq);
    std::string call_key = row.field(0), section = row.field(1);
    bool call_taken = has_key(1, call_key), seq_taken = has_key(3, seq);
    // The lowest free number is used first, and a new one only when none is free.
    std::int32_t number = free_.empty() ? counter_ : *free_.begin();
    int rc = kf_add(&file_, row.t);
    operations++;
    if (call_taken || seq_taken) {
      ASSERT_EQ(rc, KF_DUPLICATE) << call_key;
      // The number taken goes back to the free numbers; the cursors moved by the attempt.
      if (free_.empty()) counter_++;
      free_.insert(number);
      for (int i = 1; i <= 3; i++) cursor_[i].state = ModelCursor::kUnknown;
      return;
    }
    ASSERT_EQ(rc, 0);
    ASSERT_EQ(current(), number);
    if (free_.empty()) {
      counter_++;
    } else {
      free_.erase(free_.begin());
    }
    next_serial_++;
    recs_[number] = row.line();
    keys_[number] = {call_key, section, seq};
    // A successful add leaves the cursor of each key index on the new record's entry.
    for (int i = 1; i <= 3; i++) {
      idx_[i].insert(Entry(keys_[number][static_cast<std::size_t>(i - 1)], number));
      cursor_[i] = ModelCursor{ModelCursor::kAt,
                               Entry(keys_[number][static_cast<std::size_t>(i - 1)], number)};
    }
    current_ = number;
  }

  bool has_key(int index, const std::string& key) {
    // Record numbers start at 1, so (key, 0) sorts just before the key's first entry.
    auto it = idx_[index].lower_bound(Entry(key, 0));
    return it != idx_[index].end() && it->first == key;
  }

  void find() {
    int index = 1 + pick(3);
    int mode = 1 + pick(5);
    std::string key;
    if (!recs_.empty() && pick(2)) {
      auto it = keys_.begin();
      std::advance(it, pick(static_cast<int>(keys_.size())));
      key = it->second[static_cast<std::size_t>(index - 1)];
      if (pick(3) == 0 && !key.empty()) key.pop_back();  // a prefix: absent or smaller
    } else {
      key = index == 1   ? random_call()
            : index == 2 ? random_section()
                         : sequence_of(pick(next_serial_ + 5));
    }
    // The model: positioning at (key, 0), then the mode.
    Entry at;
    int status;
    // Status 1 means the key itself was found, 2 that the cursor stands on a later key, and -1
    // that no entry follows.
    if (first_at_or_after(index, Entry(key, 0), &at)) {
      cursor_[index] = ModelCursor{ModelCursor::kAt, at};
      status = at.first == key ? 1 : 2;
    } else {
      cursor_[index].state = ModelCursor::kAfter;
      status = -1;
    }
    int want;
    Entry reached = at;
    // With AA1 and AC1 stored, a search for AB1 stands on AC1 with status 2. Mode 1 then gives -1,
    // mode 2 gives 0 on AC1, mode 3 gives 2 on AC1, mode 4 gives 0 on AA1, and mode 5 gives 3 on
    // AA1.
    switch (mode) {
      case 1:
        want = status == 1 ? 0 : -1;
        break;
      case 2:
        // On an exact match this moves by one entry, not one key, so among duplicates it reaches
        // the next record with the same key.
        want = status == 1 ? model_step(index, true, &reached) : status == 2 ? 0 : -1;
        break;
      case 3:
        want = status == 1 ? 0 : status == 2 ? 2 : -1;
        break;
      case 4:
        want = model_step(index, false, &reached);
        break;
      default:
        if (status == 1) {
          want = 0;
        } else {
          want = model_step(index, false, &reached);
          if (want == 0) want = 3;
        }
        break;
    }
    int rc = kf_find(&file_, index, key.c_str(), 'S', mode);
    operations++;
    ASSERT_EQ(rc, want) << "index " << index << " key '" << key << "' mode " << mode;
    // A failed find clears the current record even though it has moved the cursor.
    current_ = (want == 0 || want == 2 || want == 3) ? reached.second : -1;
    ASSERT_EQ(current(), current_);
  }

  void move() {
    int index = 1 + pick(3);
    int kind = 1 + pick(4);
    // Relies on next and previous being kinds 1 and 2, so that adding 2 turns them into first and
    // last, which do not depend on where the cursor was.
    if (cursor_[index].state == ModelCursor::kUnknown && kind <= 2) kind += 2;
    Entry reached;
    int want;
    const std::set<Entry>& s = idx_[index];
    switch (kind) {
      case KF_STEP_NEXT:
        want = model_step(index, true, &reached);
        break;
      case KF_STEP_PREV:
        want = model_step(index, false, &reached);
        break;
      case KF_STEP_FIRST:
        want = s.empty() ? -1 : 0;
        if (want == 0) reached = *s.begin();
        // On an empty index a first step leaves the cursor after the end, while a last step,
        // below, leaves it before the start.
        cursor_[index] = want == 0 ? ModelCursor{ModelCursor::kAt, reached}
                                   : ModelCursor{ModelCursor::kAfter, {}};
        break;
      default:
        want = s.empty() ? -1 : 0;
        if (want == 0) reached = *s.rbegin();
        cursor_[index] = want == 0 ? ModelCursor{ModelCursor::kAt, reached}
                                   : ModelCursor{ModelCursor::kBefore, {}};
        break;
    }
    int rc = kf_step(&file_, index, kind);
    operations++;
    ASSERT_EQ(rc, want) << "index " << index << " kind " << kind;
    current_ = want == 0 ? reached.second : -1;
    ASSERT_EQ(current(), current_);
    if (want == 0 && pick(4) == 0) {
      SsRow row;
      ASSERT_EQ(kf_read(&file_, row.t), 0);
      ASSERT_EQ(row.line(), recs_[current_]);
    }
  }

  void rewrite() {
    SsRow row;
    if (current_ == -1) {
      fill(row, "X", "CT ", "0");
      ASSERT_EQ(kf_rewrite(&file_, row.t), KF_NO_CURRENT);
      return;
    }
    ASSERT_EQ(kf_read(&file_, row.t), 0);
    std::vector<std::string> old = keys_[current_];
    std::vector<std::string> now = old;
    // 0 changes the call, 1 the section, 3 both, 4 the section and the sequence, and 2 only the
    // fields that are not keys.
    int what = pick(5);
    if (what == 0 || what == 3)
      now[0] = calls_[static_cast<std::size_t>(pick(static_cast<int>(calls_.size())))];
    if (what == 1 || what == 3 || what == 4) now[1] = random_section();
    // A new sequence, often another record's: refused after the section changed before it.
    if (what == 4) now[2] = sequence_of(pick(next_serial_ + 3));
    fill(row, now[0], now[1], now[2]);
    // A key that stays the same is the record's own and no duplicate; only a changed key that is
    // already present is refused.
    bool refused =
        (now[0] != old[0] && has_key(1, now[0])) || (now[2] != old[2] && has_key(3, now[2]));
    int rc = kf_rewrite(&file_, row.t);
    operations++;
    // Nothing but the cursors changes in the model, so a refused rewrite must leave the old record
    // and all its index entries as they were; the next scan would show a section entry left
    // changed.
    if (refused) {
      ASSERT_EQ(rc, KF_DUPLICATE);
      for (int i = 1; i <= 3; i++) cursor_[i].state = ModelCursor::kUnknown;
      return;
    }
    ASSERT_EQ(rc, 0);
    ASSERT_EQ(current(), current_);
    recs_[current_] = row.line();
    keys_[current_] = now;
    for (int i = 1; i <= 3; i++) {
      std::size_t k = static_cast<std::size_t>(i - 1);
      // An index whose key did not change keeps its cursor where it was.
      if (old[k] == now[k]) continue;
      idx_[i].erase(Entry(old[k], current_));
      idx_[i].insert(Entry(now[k], current_));
      cursor_[i] = ModelCursor{ModelCursor::kAt, Entry(now[k], current_)};
    }
  }

  void erase() {
    SsRow row;
    if (current_ == -1) {
      ASSERT_EQ(kf_delete(&file_, row.t), KF_NO_CURRENT);
      return;
    }
    // The row is still empty here, so the engine has to take the keys it removes from the stored
    // record.
    int rc = kf_delete(&file_, row.t);
    operations++;
    ASSERT_EQ(rc, 0);
    ASSERT_EQ(current(), -1);
    for (int i = 1; i <= 3; i++) {
      Entry e(keys_[current_][static_cast<std::size_t>(i - 1)], current_);
      idx_[i].erase(e);
      cursor_[i] = ModelCursor{ModelCursor::kAt, e};  // next and previous go around it
    }
    recs_.erase(current_);
    keys_.erase(current_);
    free_.insert(current_);
    current_ = -1;
    ASSERT_EQ(kf_read(&file_, row.t), KF_NO_CURRENT);
  }

  std::string path_;
  std::mt19937 rng_;
  KeyFile file_;
  std::uint8_t buffer_[4000];
  std::vector<std::string> calls_;
  std::map<std::int32_t, std::string> recs_;               // record number -> listing line
  std::map<std::int32_t, std::vector<std::string>> keys_;  // record number -> its three keys
  std::set<Entry> idx_[4];                                 // the key indexes 1..3
  // Indexed by key number like idx_, so slot 0 is not used.
  ModelCursor cursor_[4];
  // Each number from 1 to counter_ - 1 is either here or in recs_, never in both. The set is
  // ordered, so begin() is the lowest.
  std::set<std::int32_t> free_;
  std::int32_t counter_ = 1;
  std::int32_t current_ = -1;
  int next_serial_ = 1;
};

class ModelTest : public ::testing::TestWithParam<std::uint32_t> {
 protected:
  void SetUp() override { pc_file_set_durable(false); }
};

TEST_P(ModelTest, OneFileFollowsTheModel) {
  TempDir dir;
  Model m(dir.file("sweep.dat"), GetParam());
  // Without the HasFatalFailure test the loop would go on with a model that no longer matches the
  // file, burying the first mismatch under later ones.
  for (int i = 0; i < 6000 && !HasFatalFailure(); i++) {
    m.step();
    if (i % 500 == 499) m.scan();
  }
  if (HasFatalFailure()) return;
  m.scan();
  m.close_and_check();
  // Rewrites and deletes tried with no current record are not counted, so this makes sure that
  // most of the 6000 steps did real work.
  EXPECT_GT(m.operations, 5000);
}

TEST_P(ModelTest, TwoFilesShareTheCache) {
  TempDir dir;
  Model a(dir.file("sweep.dat"), GetParam());
  // A different seed keeps the two models from making the same choices; seed 1 gives 8 here.
  Model b(dir.file("rigss.dat"), GetParam() * 7 + 1);
  // A generator of its own picks the file, so interleaving does not change what either model
  // draws.
  std::mt19937 which(GetParam());
  for (int i = 0; i < 6000 && !HasFatalFailure(); i++) {
    (which() % 2 ? a : b).step();
    if (i % 700 == 699) {
      a.scan();
      b.scan();
    }
  }
  if (HasFatalFailure()) return;
  a.close_and_check();
  b.close_and_check();
}

// Each seed runs both tests with a new directory and new models.
INSTANTIATE_TEST_SUITE_P(Seeds, ModelTest, ::testing::Values(1u, 2u, 3u));

}  // namespace

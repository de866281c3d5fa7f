// The record file engine against SQLite on the same machine and the same records: 10,000
// Sweepstakes-like contacts (call unique, section with duplicates, sequence unique; about 130
// bytes packed), every write its own operation. Measures durable adds (with the disk's floor for
// them measured alongside: one write of a journal record's size and one flush), adds without
// flushing, finds by call, scans in call and sequence order, 1,000 rewrites and 1,000 deletes,
// the file size and the engine's peak memory. SQLite runs with its default locking (locks taken
// and dropped at every statement) and with exclusive locking (held while the database is open,
// as the engine holds its file); reads also with its page cache cut to the engine's block cache.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "platform/pcfile.h"
#include "recfile/cache.h"
#include "recfile/journal.h"
#include "recfile/keyfile.h"

#ifdef PELLOW_HAVE_SQLITE
#include <sqlite3.h>
#endif

namespace {

constexpr int kRecords = 10000;
constexpr int kChanges = 1000;
// Repetitions handed to add_spread: the benchmarks that flush on every write get three, the
// quicker ones five.
constexpr int kDurableRuns = 3;
constexpr int kRuns = 5;

// ---- The records ----

struct Contact {
  // Each size counts the closing NUL, so call holds 12 characters and sequence 25. kLengths
  // repeats these sizes by hand and has to change with them.
  char call[13], section[4], sequence[26], number_received[5], precedence[2], check[3];
  char points[2], band[4], frequency[8], date_time[26], on_off[4], number_sent[5];
};
// The single set of program variables that both engines work from: make_contact fills it, kf_add
// and the SQLite binds take their values from it, and kf_read overwrites it.
Contact contact;
char* const kFields[12] = {
    contact.call,       contact.section,   contact.sequence, contact.number_received,
    contact.precedence, contact.check,     contact.points,   contact.band,
    contact.frequency,  contact.date_time, contact.on_off,   contact.number_sent};
const std::uint16_t kLengths[12] = {13, 4, 26, 5, 2, 3, 2, 4, 8, 26, 4, 5};
// Twelve fields and a closing entry. The kf_ calls are given no field count, so the end has to be
// marked in the table itself.
FieldDesc table[13];
std::uint8_t record_buffer[4000];

// 78 entries, the number the `% 78` index calculations rely on. The three-letter width fills the
// section field exactly.
const char* const kSections[] = {
    "CT ", "EMA", "ME ", "NH ", "RI ", "VT ", "WMA", "ENY", "NLI", "NNJ", "NNY", "SNJ", "WNY",
    "DE ", "EPA", "MDC", "WPA", "AL ", "GA ", "KY ", "NC ", "NFL", "SC ", "SFL", "WCF", "TN ",
    "VA ", "PR ", "VI ", "AR ", "LA ", "MS ", "NM ", "NTX", "OK ", "STX", "WTX", "EB ", "LAX",
    "ORG", "SB ", "SCV", "SDG", "SF ", "SJV", "SV ", "PAC", "AZ ", "EWA", "ID ", "MT ", "NV ",
    "OR ", "UT ", "WWA", "WY ", "AK ", "MI ", "OH ", "WV ", "IL ", "IN ", "WI ", "CO ", "IA ",
    "KS ", "MN ", "MO ", "NE ", "ND ", "SD ", "MAR", "NL ", "QC ", "ONE", "ONN", "ONS", "GTA"};

std::vector<int> call_order;    // contacts arrive in no particular call order
std::vector<int> lookup_order;  // and are looked up in another

void setup_records() {
  // Safe to call repeatedly: every benchmark calls it, but the orders are shuffled once and then
  // stay fixed for the whole run.
  if (!call_order.empty()) return;
  for (int i = 0; i < 12; i++) {
    // The first three fields get key numbers 1 to 3: call and sequence as 'U' for unique, section
    // as 'D' because many contacts share one. The other nine carry key number 0.
    table[i] = FieldDesc{'S',
                         i < 3 ? 'S' : 'N',
                         i < 3 ? (i == 1 ? 'D' : 'U') : 'N',
                         kLengths[i],
                         static_cast<std::uint8_t>(i < 3 ? i + 1 : 0),
                         kFields[i]};
  }
  table[12] = FieldDesc{'E', 'E', 'N', 0, 0, nullptr};
  // A fixed seed gives both engines, and the child process of the memory measurement, the same
  // contacts in the same order.
  std::mt19937 rng(42);
  for (int i = 0; i < kRecords; i++) call_order.push_back(i);
  std::shuffle(call_order.begin(), call_order.end(), rng);
  lookup_order = call_order;
  std::shuffle(lookup_order.begin(), lookup_order.end(), rng);
}

// The call of contact n: unique, blank-padded to 12 characters as the entry form leaves it.
std::string call_of(int n) {
  static const char* prefixes[] = {"K", "W", "N", "AA", "KB", "KC", "WA", "WB", "VE", "WD"};
  char c[16];
  // Contact 1234 becomes KB3MAC: prefix 4, tens digit 3, 1234 / 100 = 12 for M, 1234 / 2600 = 0
  // for A, 1234 % 7 = 2 for C. The first four parts alone tell numbers below 67,600 apart, so
  // 10,000 contacts never collide on the unique key.
  std::snprintf(c, sizeof c, "%s%d%c%c%c", prefixes[n % 10], (n / 10) % 10, 'A' + (n / 100) % 26,
                'A' + (n / 2600) % 26, 'A' + n % 7);
  std::string s = c;
  // Lookups build their key with this same function. An unpadded call would not equal the stored
  // text in the SQL comparison.
  s.resize(12, ' ');
  return s;
}

void set(int field, const std::string& v) {
  // Keeps one byte for the NUL and cuts longer values. Shorter values are not padded here, so
  // fields that need blanks must be passed with them.
  std::size_t n = std::min<std::size_t>(v.size(), kLengths[field] - 1u);
  std::memcpy(kFields[field], v.data(), n);
  kFields[field][n] = 0;
}

// Fills the program variables with the serial-th contact of the workload (serial from 1).
void make_contact(int serial) {
  // Needs setup_records to have run and a serial from 1 to kRecords. The serial follows the order
  // of adding while n picks the call, which is why calls reach the index unsorted.
  int n = call_order[static_cast<std::size_t>(serial - 1)];
  set(0, call_of(n));
  set(1, kSections[(n * 37) % 78]);
  // The serial as 25 binary digits, highest first, so that text order equals numeric order: 5 ends
  // in 00101 and sorts before 6, ending in 00110. The scan by sequence therefore follows the order
  // of adding.
  std::string seq(25, '0');
  for (int b = 0; b < 25; b++) {
    if (serial & (1 << b)) seq[24 - b] = '1';
  }
  set(2, seq);
  set(3, std::to_string(1 + n % 1500));
  set(4, "A");
  set(5, std::to_string(50 + n % 50));
  set(6, "1");
  set(7, "20 ");
  set(8, "14025.0");
  set(9, "Sat Nov 05 21:03:30 1994\n");
  set(10, serial == 1 ? "ON " : "   ");
  set(11, std::to_string(serial));
}

// ---- Files ----

class BenchDir {
 public:
  BenchDir() {
    // mkdtemp replaces the X characters in place, so this must be a writable array and not a
    // pointer to a literal.
    char templ[] = "/tmp/pellow-bench-XXXXXX";
    if (!mkdtemp(templ)) std::abort();
    path_ = templ;
  }
  ~BenchDir() {
    // Names that were never created just fail to unlink. rmdir removes only an empty directory, so
    // a file whose path did not come from file() would keep it on the disk.
    for (const std::string& f : files_) unlink(f.c_str());
    rmdir(path_.c_str());
  }
  std::string file(const std::string& name) {
    std::string p = path_ + "/" + name;
    // Only notes names for the destructor and creates nothing. The suffixes are those of SQLite's
    // rollback journal, write-ahead log and shared-memory files, which may stand beside a
    // database.
    for (const char* suffix : {"", "-journal", "-wal", "-shm"}) files_.push_back(p + suffix);
    return p;
  }

 private:
  std::string path_;
  std::vector<std::string> files_;
};

double file_size(const std::string& path) {
  struct stat st;
  // A file that can't be examined counts as 0 bytes.
  return stat(path.c_str(), &st) == 0 ? static_cast<double>(st.st_size) : 0.0;
}

// A log of all 10,000 contacts, built without flushing; left closed.
void build_log(const std::string& path) {
  // The flush setting is global to the process. It is switched back on at the end, so the rewrites
  // and deletes that follow on this log are measured with flushing.
  pc_file_set_durable(false);
  KeyFile f;
  if (kf_create(&f, path.c_str(), record_buffer, sizeof record_buffer) != 0) std::abort();
  for (int i = 1; i <= kRecords; i++) {
    make_contact(i);
    // A partly built log would distort every figure taken from it, so a failed add ends the
    // program.
    if (kf_add(&f, table) != 0) std::abort();
  }
  kf_close(&f);
  pc_file_set_durable(true);
}

// The built log of 10,000 contacts in a directory of its own, open for the time of a benchmark.
class OpenLog {
 public:
  OpenLog() : path_(dir_.file("sweep.dat")) {
    // The records must be set up before build_log, since make_contact indexes call_order.
    setup_records();
    build_log(path_);
    // Uses the same record_buffer as the build, which is possible because build_log has closed its
    // file by now.
    kf_open(&f, path_.c_str(), record_buffer, sizeof record_buffer);
  }
  // The destructor body runs before the members are destroyed, so the file is closed before dir_
  // deletes it.
  ~OpenLog() { kf_close(&f); }
  KeyFile f;

 private:
  BenchDir dir_;
  std::string path_;
};

// ---- The disk's floor ----

// The mean length of the journal record of one add over the workload's 10,000 adds (bytes).
int journal_record_bytes() {
  static int bytes = 0;
  if (bytes > 0) return bytes;
  setup_records();
  BenchDir dir;
  std::int64_t records0 = 0, bytes0 = 0, records1 = 0, bytes1 = 0;
  journal_appended(&records0, &bytes0);
  build_log(dir.file("sweep.dat"));
  journal_appended(&records1, &bytes1);
  if (records1 <= records0) std::abort();
  bytes = static_cast<int>((bytes1 - bytes0) / (records1 - records0));
  return bytes;
}

// What the disk allows a durable add at the least: one write of a journal record's length
// after the one before it in a preallocated file of the journal's room at its open (256 KiB,
// begun again at its start when full, as the journal is after a checkpoint), then one
// fdatasync.
void BM_Floor_JournalRecord(benchmark::State& state) {
  const int length = journal_record_bytes();
  BenchDir dir;
  std::string path = dir.file("floor.dat");
  int fd = open(path.c_str(), O_RDWR | O_CREAT, 0644);
  constexpr off_t kReserve = 256 * 1024;
  std::vector<char> bytes(kReserve, 0);
  if (pwrite(fd, bytes.data(), kReserve, 0) != kReserve) std::abort();
  fsync(fd);
  std::fill(bytes.begin(), bytes.end(), '\x5a');
  off_t at = 0;
  for (auto _ : state) {
    for (int i = 0; i < kRecords; i++) {
      if (at + length > kReserve) at = 0;
      if (pwrite(fd, bytes.data(), static_cast<std::size_t>(length), at) != length) std::abort();
      fdatasync(fd);
      at += length;
    }
  }
  close(fd);
  state.SetItemsProcessed(state.iterations() * kRecords);
  state.counters["record_bytes"] = length;
}

// ---- The record file engine ----

void kf_adds(benchmark::State& state, bool durable) {
  setup_records();
  BenchDir dir;
  std::string path = dir.file("sweep.dat");
  pc_file_set_durable(durable);
  KeyFile f;
  kf_create(&f, path.c_str(), record_buffer, sizeof record_buffer);
  // Fits a single iteration only: a second pass would add the same unique calls and sequences to
  // the same file. Each repetition enters the function anew and gets an empty directory.
  for (auto _ : state) {
    for (int i = 1; i <= kRecords; i++) {
      // Filling the variables is timed too, but sql_inserts does the same, so the comparison stays
      // even.
      make_contact(i);
      if (kf_add(&f, table) != 0) {
        state.SkipWithError("kf_add failed");
        break;
      }
    }
  }
  // Closed before the size is taken, so that file_bytes describes the finished file.
  kf_close(&f);
  pc_file_set_durable(true);
  state.SetItemsProcessed(state.iterations() * kRecords);
  state.counters["file_bytes"] = file_size(path);
}
void BM_Kf_AddDurable(benchmark::State& state) {
  kf_adds(state, true);
}
void BM_Kf_AddNoFlush(benchmark::State& state) {
  kf_adds(state, false);
}

void BM_Kf_FindByCall(benchmark::State& state) {
  OpenLog log;
  KeyFile& f = log.f;
  // Argument 0 measures the index lookup alone, argument 1 also fetches the record into the
  // program variables.
  bool read = state.range(0) != 0;
  for (auto _ : state) {
    for (int n : lookup_order) {
      // kf_read takes no key: it reads the record the find has just located, so the find must
      // succeed first.
      if (kf_find(&f, 1, call_of(n).c_str(), 'S', KF_FIND_EXACT) != 0 ||
          (read && kf_read(&f, table) != 0)) {
        state.SkipWithError("kf_find failed");
        break;
      }
    }
  }
  state.SetItemsProcessed(state.iterations() * kRecords);
}

// A scan of index `index` (1 call, 3 sequence: the order of start-up's recount of the points).
void kf_scan(benchmark::State& state, int index) {
  OpenLog log;
  KeyFile& f = log.f;
  bool read = state.range(0) != 0;
  for (auto _ : state) {
    int n = 0;
    // The loop ends on any nonzero result, be it the end of the index or an error. The count below
    // tells a full scan from one that stopped early.
    for (int rc = kf_step(&f, index, KF_STEP_FIRST); rc == 0;
         rc = kf_step(&f, index, KF_STEP_NEXT)) {
      if (read) kf_read(&f, table);
      n++;
    }
    if (n != kRecords) state.SkipWithError("scan incomplete");
  }
  state.SetItemsProcessed(state.iterations() * kRecords);
}
void BM_Kf_ScanByCall(benchmark::State& state) {
  kf_scan(state, 1);
}
void BM_Kf_ScanBySequence(benchmark::State& state) {
  kf_scan(state, 3);
}

void BM_Kf_Rewrite(benchmark::State& state) {
  OpenLog log;
  KeyFile& f = log.f;
  for (auto _ : state) {
    for (int i = 0; i < kChanges; i++) {
      // The orders are permutations, so the first 1,000 entries are 1,000 different contacts.
      int n = lookup_order[static_cast<std::size_t>(i)];
      // The record is read first because the rewrite passes the whole table: the ten fields not
      // changed below must hold this contact's values, not those of the one before.
      if (kf_find(&f, 1, call_of(n).c_str(), 'S', KF_FIND_EXACT) != 0 || kf_read(&f, table) != 0) {
        state.SkipWithError("find failed");
        break;
      }
      set(1, kSections[(n * 11 + 5) % 78]);  // a corrected section and frequency
      set(8, "7040.0");
      // The section always differs from the stored one, so its index has work to do each time:
      // contact 1 moves from entry 37, EB, to entry 16, WPA. The call stays the same.
      if (kf_rewrite(&f, table) != 0) {
        state.SkipWithError("kf_rewrite failed");
        break;
      }
    }
  }
  state.SetItemsProcessed(state.iterations() * kChanges);
}

void BM_Kf_Delete(benchmark::State& state) {
  OpenLog log;
  KeyFile& f = log.f;
  for (auto _ : state) {
    // A deleted call can't be found again, so this too allows only one iteration per built log.
    for (int i = 0; i < kChanges; i++) {
      int n = lookup_order[static_cast<std::size_t>(i)];
      if (kf_find(&f, 1, call_of(n).c_str(), 'S', KF_FIND_EXACT) != 0 ||
          kf_delete(&f, table) != 0) {
        state.SkipWithError("kf_delete failed");
        break;
      }
    }
  }
  state.SetItemsProcessed(state.iterations() * kChanges);
}

// ---- SQLite ----

#ifdef PELLOW_HAVE_SQLITE

void exec(sqlite3* db, const char* sql) {
  char* err = nullptr;
  // Meant for statements that must succeed; any failure prints the statement and ends the program.
  if (sqlite3_exec(db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
    std::fprintf(stderr, "sqlite: %s: %s\n", sql, err ? err : "?");
    std::abort();
  }
}

// How SQLite is set up beside the engine: its default locking, exclusive locking (taken once and
// held, as the engine holds its file), and exclusive with its page cache cut to the engine's block
// cache ("same memory").
enum SqlSetup { kSqlDefault = 0, kSqlExclusive = 1, kSqlSameMemory = 2 };

// The engine's block cache in KiB: its buffers with their entry offsets.
long engine_cache_kib() {
  return static_cast<long>(kCacheBuffers * sizeof(CacheBuffer) / 1024);
}

// A database with the log's three keys: call and sequence unique, an index on section.
sqlite3* open_db(const std::string& path, bool wal, const char* synchronous,
                 int setup = kSqlDefault) {
  sqlite3* db = nullptr;
  if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) std::abort();
  // Before the journal mode, so that WAL keeps its index in the process's memory.
  if (setup != kSqlDefault) exec(db, "PRAGMA locking_mode=EXCLUSIVE");
  if (setup == kSqlSameMemory) {
    exec(db, ("PRAGMA cache_size=-" + std::to_string(engine_cache_kib())).c_str());
  }
  exec(db, wal ? "PRAGMA journal_mode=WAL" : "PRAGMA journal_mode=DELETE");
  exec(db, (std::string("PRAGMA synchronous=") + synchronous).c_str());
  exec(db,
       "CREATE TABLE IF NOT EXISTS qso(call TEXT NOT NULL UNIQUE, section TEXT NOT NULL,"
       " sequence TEXT NOT NULL UNIQUE, number_received TEXT, precedence TEXT, chk TEXT,"
       " points TEXT, band TEXT, frequency TEXT, date_time TEXT, on_off TEXT, number_sent TEXT)");
  exec(db, "CREATE INDEX IF NOT EXISTS qso_section ON qso(section)");
  return db;
}

sqlite3_stmt* prepare(sqlite3* db, const char* sql) {
  // The caller owns the statement and must finalize it before closing the database.
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) std::abort();
  return st;
}

// Twelve placeholders in the column order of the table, which is also the order of kFields.
const char* kInsert = "INSERT INTO qso VALUES(?,?,?,?,?,?,?,?,?,?,?,?)";

bool insert_contact(sqlite3_stmt* st) {
  // Parameters count from 1, fields from 0. SQLITE_STATIC makes no copy, which works because the
  // buffers are global and stay unchanged until the step is done.
  for (int i = 0; i < 12; i++) sqlite3_bind_text(st, i + 1, kFields[i], -1, SQLITE_STATIC);
  bool ok = sqlite3_step(st) == SQLITE_DONE;
  // Readies the statement for the next contact. The result was saved before, since reset returns a
  // status of its own.
  sqlite3_reset(st);
  return ok;
}

void build_db(const std::string& path) {
  sqlite3* db = open_db(path, false, "OFF");
  sqlite3_stmt* st = prepare(db, kInsert);
  // One transaction for all rows, with synchronous off, keeps this untimed preparation short.
  exec(db, "BEGIN");
  for (int i = 1; i <= kRecords; i++) {
    make_contact(i);
    if (!insert_contact(st)) std::abort();
  }
  exec(db, "COMMIT");
  sqlite3_finalize(st);
  sqlite3_close(db);
}

// The built database of 10,000 contacts in a directory of its own, open for a benchmark.
class OpenDb {
 public:
  OpenDb(bool wal, int setup) : path_(dir_.file("sweep.db")) {
    setup_records();
    build_db(path_);
    db = open_db(path_, wal, "FULL", setup);
  }
  ~OpenDb() { sqlite3_close(db); }
  sqlite3* db = nullptr;

 private:
  BenchDir dir_;
  std::string path_;
};

// Argument 0: the SqlSetup.
void sql_inserts(benchmark::State& state, bool wal, const char* synchronous) {
  setup_records();
  BenchDir dir;
  std::string path = dir.file("sweep.db");
  sqlite3* db = open_db(path, wal, synchronous, static_cast<int>(state.range(0)));
  sqlite3_stmt* st = prepare(db, kInsert);
  for (auto _ : state) {
    for (int i = 1; i <= kRecords; i++) {  // each insert its own transaction
      make_contact(i);
      if (!insert_contact(st)) {
        state.SkipWithError("insert failed");
        break;
      }
    }
  }
  sqlite3_finalize(st);
  if (wal) exec(db, "PRAGMA wal_checkpoint(TRUNCATE)");
  sqlite3_close(db);
  state.SetItemsProcessed(state.iterations() * kRecords);
  state.counters["file_bytes"] = file_size(path);
}
void BM_Sql_InsertRollbackFull(benchmark::State& s) {
  sql_inserts(s, false, "FULL");
}
void BM_Sql_InsertWalFull(benchmark::State& s) {
  sql_inserts(s, true, "FULL");
}
void BM_Sql_InsertWalOff(benchmark::State& s) {
  sql_inserts(s, true, "OFF");
}

// Arguments: 1 to read the record, the SqlSetup.
void BM_Sql_FindByCall(benchmark::State& state) {
  OpenDb dbfile(false, static_cast<int>(state.range(1)));
  sqlite3* db = dbfile.db;
  bool read = state.range(0) != 0;
  sqlite3_stmt* st =
      prepare(db, read ? "SELECT * FROM qso WHERE call=?" : "SELECT rowid FROM qso WHERE call=?");
  for (auto _ : state) {
    for (int n : lookup_order) {
      std::string call = call_of(n);
      sqlite3_bind_text(st, 1, call.c_str(), -1, SQLITE_TRANSIENT);
      if (sqlite3_step(st) != SQLITE_ROW) {
        state.SkipWithError("select failed");
        break;
      }
      if (read) {
        for (int i = 0; i < 12; i++) benchmark::DoNotOptimize(sqlite3_column_text(st, i));
      } else {
        benchmark::DoNotOptimize(sqlite3_column_int64(st, 0));
      }
      sqlite3_reset(st);
    }
  }
  sqlite3_finalize(st);
  state.SetItemsProcessed(state.iterations() * kRecords);
}

void sql_scan(benchmark::State& state, const char* key) {
  OpenDb dbfile(false, static_cast<int>(state.range(1)));
  sqlite3* db = dbfile.db;
  bool read = state.range(0) != 0;
  std::string sql = read ? std::string("SELECT * FROM qso ORDER BY ")
                         : std::string("SELECT ").append(key).append(", rowid FROM qso ORDER BY ");
  sql.append(key);
  sqlite3_stmt* st = prepare(db, sql.c_str());
  for (auto _ : state) {
    int n = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
      int columns = read ? 12 : 2;
      for (int i = 0; i < columns; i++) benchmark::DoNotOptimize(sqlite3_column_text(st, i));
      n++;
    }
    sqlite3_reset(st);
    if (n != kRecords) state.SkipWithError("scan incomplete");
  }
  sqlite3_finalize(st);
  state.SetItemsProcessed(state.iterations() * kRecords);
}
void BM_Sql_ScanByCall(benchmark::State& state) {
  sql_scan(state, "call");
}
void BM_Sql_ScanBySequence(benchmark::State& state) {
  sql_scan(state, "sequence");
}

void sql_changes(benchmark::State& state, bool wal, bool update) {
  OpenDb dbfile(wal, static_cast<int>(state.range(0)));
  sqlite3* db = dbfile.db;
  sqlite3_stmt* st = prepare(db, update ? "UPDATE qso SET section=?, frequency=? WHERE call=?"
                                        : "DELETE FROM qso WHERE call=?");
  for (auto _ : state) {
    for (int i = 0; i < kChanges; i++) {
      int n = lookup_order[static_cast<std::size_t>(i)];
      std::string call = call_of(n);
      int p = 1;
      if (update) {
        sqlite3_bind_text(st, p++, kSections[(n * 11 + 5) % 78], -1, SQLITE_STATIC);
        sqlite3_bind_text(st, p++, "7040.0", -1, SQLITE_STATIC);
      }
      sqlite3_bind_text(st, p, call.c_str(), -1, SQLITE_TRANSIENT);
      if (sqlite3_step(st) != SQLITE_DONE || sqlite3_changes(db) != 1) {
        state.SkipWithError("change failed");
        break;
      }
      sqlite3_reset(st);
    }
  }
  sqlite3_finalize(st);
  state.SetItemsProcessed(state.iterations() * kChanges);
}
void BM_Sql_UpdateRollbackFull(benchmark::State& s) {
  sql_changes(s, false, true);
}
void BM_Sql_DeleteRollbackFull(benchmark::State& s) {
  sql_changes(s, false, false);
}
void BM_Sql_UpdateWalFull(benchmark::State& s) {
  sql_changes(s, true, true);
}
void BM_Sql_DeleteWalFull(benchmark::State& s) {
  sql_changes(s, true, false);
}

#endif  // PELLOW_HAVE_SQLITE

// ---- Peak memory ----

long peak_rss_kib() {
  FILE* fp = std::fopen("/proc/self/status", "r");
  if (!fp) return -1;
  char line[256];
  long kib = -1;
  while (std::fgets(line, sizeof line, fp)) {
    // VmHWM is the highest resident size the process has reached, in KiB. The result stays -1 if
    // the line is not found.
    if (std::sscanf(line, "VmHWM: %ld", &kib) == 1) break;
  }
  std::fclose(fp);
  return kib;
}

// The rise of this process's peak resident size while `work` runs, above what it was when the
// work began (KiB), or -1.
long peak_growth_here(const std::function<void()>& work) {
  // Writing 5 to clear_refs resets the kernel's peak to the current resident size. Otherwise an
  // earlier, higher peak could hide the growth. If the file can't be opened, the measurement goes
  // on without the reset.
  int reset = open("/proc/self/clear_refs", O_WRONLY);
  if (reset >= 0) {
    if (write(reset, "5", 1) != 1) return -1;
    close(reset);
  }
  long base = peak_rss_kib();
  work();
  return peak_rss_kib() - base;
}

// The engine's whole workload (adds, finds with reads, a scan, rewrites, deletes) on a file.
void engine_workload(const std::string& path) {
  // Not switched back on afterwards: this runs in the child process, which ends after the
  // workload.
  pc_file_set_durable(false);
  KeyFile f;
  kf_create(&f, path.c_str(), record_buffer, sizeof record_buffer);
  for (int i = 1; i <= kRecords; i++) {
    make_contact(i);
    kf_add(&f, table);
  }
  for (int n : lookup_order) {
    kf_find(&f, 1, call_of(n).c_str(), 'S', KF_FIND_EXACT);
    kf_read(&f, table);
  }
  for (int rc = kf_step(&f, 1, KF_STEP_FIRST); rc == 0; rc = kf_step(&f, 1, KF_STEP_NEXT)) {
    kf_read(&f, table);
  }
  for (int i = 0; i < kChanges; i++) {
    kf_find(&f, 1, call_of(lookup_order[static_cast<std::size_t>(i)]).c_str(), 'S', 1);
    kf_read(&f, table);
    set(8, "7040.0");
    // The record is rewritten and then deleted without a second find, so both calls act on the one
    // located above.
    kf_rewrite(&f, table);
    kf_delete(&f, table);
  }
  kf_close(&f);
}

#ifdef PELLOW_HAVE_SQLITE
// SQLite's adds and finds with reads on a database.
void sqlite_workload(const std::string& path) {
  sqlite3* db = open_db(path, true, "OFF");
  sqlite3_stmt* st = prepare(db, kInsert);
  for (int i = 1; i <= kRecords; i++) {
    make_contact(i);
    insert_contact(st);
  }
  sqlite3_finalize(st);
  st = prepare(db, "SELECT * FROM qso WHERE call=?");
  for (int n : lookup_order) {
    std::string call = call_of(n);
    sqlite3_bind_text(st, 1, call.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_step(st);
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
  sqlite3_close(db);
}
#endif

// Runs a workload ("engine" or "sqlite") on `path` in a new run of this program, so that no page
// the benchmarks before it touched counts as already there; its peak growth (KiB), or -1.
long peak_growth_kib(const char* workload, const std::string& path) {
  int fds[2];
  if (pipe(fds) != 0) return -1;
  // The environment is set only in the child, so the parent's later work is not taken for a
  // measuring run.
  pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    if (dup2(fds[1], STDOUT_FILENO) < 0) _exit(1);
    setenv("PELLOW_BENCH_PEAK", workload, 1);
    setenv("PELLOW_BENCH_PEAK_FILE", path.c_str(), 1);
    // Starts this same program afresh; main sees the variables through peak_child. The _exit below
    // is reached only if the start fails.
    execl("/proc/self/exe", "bench_recfile", static_cast<char*>(nullptr));
    _exit(1);
  }
  // The parent must give up its writing end, or the read would wait forever when the child ends
  // without printing.
  close(fds[1]);
  long growth = -1;
  char text[32] = {};
  // Nothing read leaves the growth at -1. strtol stops at the newline the child prints.
  if (read(fds[0], text, sizeof text - 1) > 0) growth = std::strtol(text, nullptr, 10);
  close(fds[0]);
  waitpid(pid, nullptr, 0);
  return growth;
}

// The run of peak_growth_kib: does the workload the environment names and prints the growth.
bool peak_child() {
  const char* workload = std::getenv("PELLOW_BENCH_PEAK");
  const char* path = std::getenv("PELLOW_BENCH_PEAK_FILE");
  // An ordinary run has neither variable set and goes on to the benchmarks.
  if (!workload || !path) return false;
  // Done before the measurement, so the memory of the two orders is not counted as the workload's.
  setup_records();
  std::string file = path;
  long growth = -1;
  if (std::strcmp(workload, "engine") == 0)
    growth = peak_growth_here([&] { engine_workload(file); });
#ifdef PELLOW_HAVE_SQLITE
  if (std::strcmp(workload, "sqlite") == 0)
    growth = peak_growth_here([&] { sqlite_workload(file); });
#endif
  // Standard output is the pipe here, and this number must be the only thing written to it. An
  // unknown workload prints -1.
  std::printf("%ld\n", growth);
  return true;
}

// The engine's whole workload in a fresh process: the rise of its peak resident size is the
// engine's memory (SQLite's adds and finds alongside).
void BM_PeakMemory(benchmark::State& state) {
  setup_records();
  BenchDir dir;
  std::string kf_path = dir.file("sweep.dat");
  std::string db_path = dir.file("sweep.db");
  // The SQLite figure stays 0 in a build without it.
  double kf_kib = 0, sql_kib = 0;
  for (auto _ : state) {
    kf_kib = static_cast<double>(peak_growth_kib("engine", kf_path));
#ifdef PELLOW_HAVE_SQLITE
    sql_kib = static_cast<double>(peak_growth_kib("sqlite", db_path));
#endif
  }
  state.counters["engine_peak_kib"] = kf_kib;
  state.counters["sqlite_peak_kib"] = sql_kib;
}

void add_spread(benchmark::internal::Benchmark* b, int runs) {
  // One iteration per repetition, because most workloads use up their file. Real time is reported
  // since waiting for a flush takes hardly any processor time.
  b->Iterations(1)->Repetitions(runs)->Unit(benchmark::kMillisecond)->UseRealTime();
  b->ComputeStatistics(
      "min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); });
  b->ComputeStatistics(
      "max", [](const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); });
}

}  // namespace

#ifdef PELLOW_HAVE_SQLITE
namespace {
// The SQLite setups a benchmark runs in: `lock` 0 default, 1 exclusive; reads also exclusive at
// the engine's memory (`setup` 2).
void sql_writes(benchmark::internal::Benchmark* b, int runs) {
  b->ArgName("lock")->Arg(kSqlDefault)->Arg(kSqlExclusive);
  add_spread(b, runs);
}
void sql_reads(benchmark::internal::Benchmark* b) {
  b->ArgNames({"read", "setup"});
  for (int read : {0, 1}) {
    for (int setup : {kSqlDefault, kSqlExclusive, kSqlSameMemory}) b->Args({read, setup});
  }
  add_spread(b, kRuns);
}
}  // namespace
#endif

BENCHMARK(BM_Floor_JournalRecord)->Apply([](auto* b) { add_spread(b, kDurableRuns); });
BENCHMARK(BM_Kf_AddDurable)->Apply([](auto* b) { add_spread(b, kDurableRuns); });
BENCHMARK(BM_Kf_AddNoFlush)->Apply([](auto* b) { add_spread(b, kRuns); });
BENCHMARK(BM_Kf_FindByCall)->Arg(0)->Arg(1)->Apply([](auto* b) { add_spread(b, kRuns); });
BENCHMARK(BM_Kf_ScanByCall)->Arg(0)->Arg(1)->Apply([](auto* b) { add_spread(b, kRuns); });
BENCHMARK(BM_Kf_ScanBySequence)->Arg(0)->Arg(1)->Apply([](auto* b) { add_spread(b, kRuns); });
BENCHMARK(BM_Kf_Rewrite)->Apply([](auto* b) { add_spread(b, kDurableRuns); });
BENCHMARK(BM_Kf_Delete)->Apply([](auto* b) { add_spread(b, kDurableRuns); });
#ifdef PELLOW_HAVE_SQLITE
BENCHMARK(BM_Sql_InsertRollbackFull)->Apply([](auto* b) { sql_writes(b, kDurableRuns); });
BENCHMARK(BM_Sql_InsertWalFull)->Apply([](auto* b) { sql_writes(b, kDurableRuns); });
BENCHMARK(BM_Sql_InsertWalOff)->Apply([](auto* b) { sql_writes(b, kRuns); });
BENCHMARK(BM_Sql_FindByCall)->Apply(sql_reads);
BENCHMARK(BM_Sql_ScanByCall)->Apply(sql_reads);
BENCHMARK(BM_Sql_ScanBySequence)->Apply(sql_reads);
BENCHMARK(BM_Sql_UpdateRollbackFull)->Apply([](auto* b) { sql_writes(b, kDurableRuns); });
BENCHMARK(BM_Sql_UpdateWalFull)->Apply([](auto* b) { sql_writes(b, kDurableRuns); });
BENCHMARK(BM_Sql_DeleteRollbackFull)->Apply([](auto* b) { sql_writes(b, kDurableRuns); });
BENCHMARK(BM_Sql_DeleteWalFull)->Apply([](auto* b) { sql_writes(b, kDurableRuns); });
#endif
BENCHMARK(BM_PeakMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  // Must come before the benchmark library starts: a child that went on would run all the
  // benchmarks, this memory measurement included, and fill the pipe with their report.
  if (peak_child()) return 0;
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

// Test support: temporary contest directories and whole-program runs on the headless console,
// each in its own process (program-wide state lives for one run).
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/headless.h"

// A fresh temporary directory, removed with everything in it when the object goes.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }
  // Copies the named shipped data files (from data/) into the directory.
  void copy_data(const std::vector<std::string>& names) const;
  void write(const std::string& name, const std::string& bytes) const;
  std::string read(const std::string& name) const;  // empty when missing
  bool exists(const std::string& name) const;

 private:
  std::string path_;
};

// What a run left behind.
struct ScenarioResult {
  int exit_code = -1;         // code given to pc_exit; -1 when the run ended otherwise
  bool script_ended = false;  // stopped because the key script ran out
  int status = 0;             // raw wait status of the child
  std::string screen;         // the 4000-byte video page
  int cursor_col = 0, cursor_row = 0;
  std::uint16_t cursor_shape = 0;
  std::vector<BeepRecord> beeps;
  std::int64_t delayed_ms = 0;
  std::int64_t file_reads = 0;         // reads of record files and others through the file services
  std::vector<std::string> presented;  // the pages that reached the terminal (characters)
  std::string out;                     // what the program wrote to standard output
  std::string err;                     // ... and to standard error

  std::string row_text(int row) const;  // 80 characters
  std::uint8_t char_at(int col, int row) const;
  std::uint8_t attr_at(int col, int row) const;
  std::string screen_text() const;  // rows joined by '\n', trailing blanks kept
  // True when `text` stood on a page that reached the terminal (within one row).
  bool was_presented(const std::string& text) const;
};

// Runs `body` in a child process whose current directory is `dir`, with a fresh headless
// console that `setup` prepares (key script, clock, video mode). The run ends when the
// program calls pc_exit, when the script runs out, or when `body` returns.
ScenarioResult run_scenario(const std::string& dir,
                            const std::function<void(HeadlessConsole&)>& setup,
                            const std::function<void()>& body);

// A run started in its child process and not yet waited for: several runs at once, all
// started from the one thread of the test (a fork beside other threads of the test can
// inherit a lock one of them holds).
struct ScenarioRun {
  pid_t pid = -1;
  std::shared_ptr<TempDir> scratch;  // where the child leaves its snapshot
};
// Starts a run as run_scenario does and returns at once.
ScenarioRun start_scenario(const std::string& dir,
                           const std::function<void(HeadlessConsole&)>& setup,
                           const std::function<void()>& body);
// Waits for a started run and reads what it left.
ScenarioResult finish_scenario(ScenarioRun& run);

// The directory of the shipped data files (data/, or $PELLOW_DATA_DIR).
std::string data_dir();
// Path of a shipped data file in data/.
std::string data_path(const std::string& name);
// Path of a fixture under tests/fixtures (record files written by an independent writer).
std::string fixture_path(const std::string& name);
// Path of a built program (pellow-ss, kfdump, ...).
std::string bin_path(const std::string& name);
// Runs a command line through /bin/sh, returns exit status and standard output.
int run_command(const std::string& command, std::string* output = nullptr);
// Makes the closed record file at `path` a full log: its header gives the tree every one of
// the format's 32,767 blocks (the file grows to hold them, in zero blocks the tree never
// names), so that the next node split finds no block number left.
void use_every_block(const std::string& path);

// A disk fault a run meets at a chosen key: the disk full, every write, every read or every
// flush failing from that key on, or only the next write, read or flush failing (the last
// four as the system calls fail, with the errno value named).
enum class DiskFault {
  kFullAlways,
  kWriteAlways,
  kWriteOnce,
  kFlushOnce,
  kReadOnce,
  kReadAlways,
  kFlushAlways,
  kWriteNoSpace,
  kWriteQuota,
  kFlushNoSpace,
  kWriteIo
};
struct DiskFaultCase {
  const char* what;
  DiskFault fault;
  const char* words;               // how the error box names it, "Disk full" or "Write error"
  const char* or_words = nullptr;  // ... or so (a failed read of an index node is told as damage)
};
// The four faults with their words.
inline constexpr DiskFaultCase kDiskFaults[] = {
    {"disk full", DiskFault::kFullAlways, "Disk full"},
    {"every write failing", DiskFault::kWriteAlways, "Write error"},
    {"one write failing", DiskFault::kWriteOnce, "Write error"},
    {"one flush failing", DiskFault::kFlushOnce, "Write error"},
    {"a write failing with ENOSPC", DiskFault::kWriteNoSpace, "Disk full"},
    {"a write failing with EDQUOT", DiskFault::kWriteQuota, "Disk full"},
    {"a flush failing with ENOSPC", DiskFault::kFlushNoSpace, "Disk full"},
    {"a write failing with EIO", DiskFault::kWriteIo, "Write error"},
};
// Reads failing once and persistently, and every flush failing: met only by an operation
// that reads a block the engine does not hold, or that flushes.
inline constexpr DiskFaultCase kReadAndFlushFaults[] = {
    {"one read failing", DiskFault::kReadOnce, "Read error", "Damaged file"},
    {"every read failing", DiskFault::kReadAlways, "Read error", "Damaged file"},
    {"every flush failing", DiskFault::kFlushAlways, "Write error"},
};
// Sets up `fault` as the `nth` script key named `key` reaches the program, and removes every
// fault at the next key (the one that closes the error box). The run notes on its standard
// output the reads done when the fault was set and when it was removed.
void fault_at_key(HeadlessConsole& con, DiskFault fault, const std::string& key, int nth = 1);
// The reads a run tried while its fault_at_key fault was set (to the end of the run when it
// was never removed); -1 when it was never set.
int faulted_reads(const ScenarioResult& r);

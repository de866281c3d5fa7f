// Test support: temporary directories and forked headless runs.
#include "scenario.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/pcfile.h"
#include "recfile/keyfile.h"

namespace fs = std::filesystem;

namespace {
// A variable that is set but empty counts as unset, so the fallback applies.
std::string env_or(const char* name, const char* fallback) {
  const char* v = std::getenv(name);
  return v && *v ? v : fallback;
}

// A file that cannot be opened gives an empty string, with no error raised; finish_scenario relies
// on this to notice a run that left no snapshot.
std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Numbers go out in the host's byte order, since the snapshot is read back on the same machine by
// get64.
void put64(std::string& s, std::int64_t v) {
  s.append(reinterpret_cast<const char*>(&v), 8);
}
// The position moves on by 8 even past the end, so a cut-off snapshot yields zeros instead of
// reading outside the string.
std::int64_t get64(const std::string& s, std::size_t& pos) {
  std::int64_t v = 0;
  if (pos + 8 <= s.size()) std::memcpy(&v, s.data() + pos, 8);
  pos += 8;
  return v;
}

// Writes the final state of the headless console to `path` (exit code first).
void write_snapshot(const std::string& path, const HeadlessConsole& con, int exit_code,
                    bool script_ended) {
  // The order of the fields is the whole format: no tags or version are stored, and
  // finish_scenario reads them back in exactly this sequence. A field added here must be added
  // there at the same place.
  std::string s;
  put64(s, exit_code);
  put64(s, script_ended ? 1 : 0);
  s.append(reinterpret_cast<const char*>(pc_video_page()), kVideoBytes);
  int col, row;
  pc_cursor_get(&col, &row);
  put64(s, col);
  put64(s, row);
  put64(s, pc_cursor_get_shape());
  put64(s, con.delayed_ms());
  put64(s, static_cast<std::int64_t>(con.beeps().size()));
  for (const auto& b : con.beeps()) {
    put64(s, b.freq);
    put64(s, b.ms);
  }
  put64(s, pc_file_read_count());
  put64(s, static_cast<std::int64_t>(con.presented_pages().size()));
  for (const std::string& page : con.presented_pages()) s += page;
  std::fflush(stdout);
  std::fflush(stderr);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << s;
}
}  // namespace

TempDir::TempDir() {
  // mkdtemp overwrites the X's in place, so it needs a writable, null-terminated buffer.
  std::string templ = (fs::temp_directory_path() / "pellow-test-XXXXXX").string();
  std::vector<char> buf(templ.begin(), templ.end());
  buf.push_back('\0');
  if (!mkdtemp(buf.data())) std::abort();
  path_ = buf.data();
}

TempDir::~TempDir() {
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::error_code ec;
  fs::remove_all(path_, ec);
}

void TempDir::copy_data(const std::vector<std::string>& names) const {
  for (const auto& n : names)
    fs::copy_file(data_path(n), file(n), fs::copy_options::overwrite_existing);
}

void TempDir::write(const std::string& name, const std::string& bytes) const {
  std::ofstream out(file(name), std::ios::binary | std::ios::trunc);
  out << bytes;
}

std::string TempDir::read(const std::string& name) const {
  return slurp(file(name));
}
bool TempDir::exists(const std::string& name) const {
  return fs::exists(file(name));
}

std::string ScenarioResult::row_text(int row) const {
  std::string s(kScreenCols, ' ');
  for (int c = 0; c < kScreenCols; ++c) s[c] = static_cast<char>(char_at(c, row));
  return s;
}
std::uint8_t ScenarioResult::char_at(int col, int row) const {
  // Each cell takes two bytes, character then attribute, and 80 cells make a 160-byte row: column
  // 5 of row 2 has its character at 330 and its attribute at 331. An offset past the page, as when
  // no snapshot was read, gives 0.
  std::size_t i = row * 160 + col * 2;
  return i < screen.size() ? static_cast<std::uint8_t>(screen[i]) : 0;
}
std::uint8_t ScenarioResult::attr_at(int col, int row) const {
  std::size_t i = row * 160 + col * 2 + 1;
  return i < screen.size() ? static_cast<std::uint8_t>(screen[i]) : 0;
}
std::string ScenarioResult::screen_text() const {
  std::string s;
  for (int r = 0; r < kScreenRows; ++r) {
    if (r) s += '\n';
    s += row_text(r);
  }
  return s;
}

bool ScenarioResult::was_presented(const std::string& text) const {
  // These pages hold characters without attributes, so a row starts at row * kScreenCols, not at
  // the 160-byte steps of `screen`.
  for (const std::string& page : presented)
    for (int row = 0; row < kScreenRows; ++row)
      if (page.substr(static_cast<std::size_t>(row * kScreenCols), kScreenCols).find(text) !=
          std::string::npos)
        return true;
  return false;
}

ScenarioRun start_scenario(const std::string& dir,
                           const std::function<void(HeadlessConsole&)>& setup,
                           const std::function<void()>& body) {
  ScenarioRun run;
  // The scratch directory is separate from `dir`, so the snapshot and captured output do not
  // appear among the program's own files.
  run.scratch = std::make_shared<TempDir>();
  const std::string snap = run.scratch->file("snapshot");
  const std::string out_path = run.scratch->file("stdout");
  const std::string err_path = run.scratch->file("stderr");
  // Text still buffered at the fork would be copied into the child and written a second time, into
  // the run's captured output.
  std::fflush(stdout);
  std::fflush(stderr);
  pid_t pid = fork();
  if (pid == 0) {
    int o = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int e = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(o, 1);
    dup2(e, 2);
    // Leaving here writes no snapshot; the 90 shows up only in the wait status.
    if (chdir(dir.c_str()) != 0) _exit(90);
    // Static, so that the console outlives exit handlers: one registered in `setup`, after this
    // construction, runs before the console is destroyed if the process leaves through exit().
    static HeadlessConsole con;
    pc_install_console(&con);
    // The three endings differ in two values: pc_exit stores its code and false, a script that
    // runs out stores -1 and true, and a `body` that returns stores -1 and false.
    con.on_shutdown([&](int code) { write_snapshot(snap, con, code, false); });
    con.on_script_end([&] {
      write_snapshot(snap, con, -1, true);
      std::fflush(nullptr);
      // _exit skips the exit handlers and static destructors inherited from the test process. It
      // does not flush stdio either, hence the fflush before it.
      _exit(0);
    });
    setup(con);
    body();
    write_snapshot(snap, con, -1, false);
    std::fflush(nullptr);
    _exit(0);
  }
  run.pid = pid;
  return run;
}

ScenarioResult finish_scenario(ScenarioRun& run) {
  ScenarioResult r;
  if (run.pid > 0) waitpid(run.pid, &r.status, 0);
  // Forgetting the pid keeps a second call from waiting on a process already reaped. A failed fork
  // also leaves -1 and ends in the missing snapshot branch below.
  run.pid = -1;
  std::string s = slurp(run.scratch->file("snapshot"));
  r.out = slurp(run.scratch->file("stdout"));
  r.err = slurp(run.scratch->file("stderr"));
  // The 16 bytes are the exit code and the script flag ahead of the video page. Anything shorter
  // leaves the result at its defaults, apart from the wait status and the captured output.
  if (s.size() < 16 + kVideoBytes) {
    r.err += "\n[no snapshot: the child died]";
    return r;
  }
  std::size_t pos = 0;
  r.exit_code = static_cast<int>(get64(s, pos));
  r.script_ended = get64(s, pos) != 0;
  r.screen = s.substr(pos, kVideoBytes);
  pos += kVideoBytes;
  r.cursor_col = static_cast<int>(get64(s, pos));
  r.cursor_row = static_cast<int>(get64(s, pos));
  r.cursor_shape = static_cast<std::uint16_t>(get64(s, pos));
  r.delayed_ms = get64(s, pos);
  std::int64_t n = get64(s, pos);
  for (std::int64_t i = 0; i < n; ++i) {
    int f = static_cast<int>(get64(s, pos));
    int ms = static_cast<int>(get64(s, pos));
    r.beeps.push_back({f, ms});
  }
  r.file_reads = get64(s, pos);
  const std::int64_t pages = get64(s, pos);
  constexpr std::size_t kPageChars = kScreenCols * kScreenRows;
  for (std::int64_t i = 0; i < pages && pos + kPageChars <= s.size(); ++i, pos += kPageChars)
    r.presented.push_back(s.substr(pos, kPageChars));
  return r;
}

ScenarioResult run_scenario(const std::string& dir,
                            const std::function<void(HeadlessConsole&)>& setup,
                            const std::function<void()>& body) {
  ScenarioRun run = start_scenario(dir, setup, body);
  return finish_scenario(run);
}

std::string data_dir() {
  return env_or("PELLOW_DATA_DIR", PELLOW_DATA_DIR);
}
std::string data_path(const std::string& name) {
  return data_dir() + "/" + name;
}
std::string fixture_path(const std::string& name) {
  return env_or("PELLOW_FIXTURE_DIR", PELLOW_FIXTURE_DIR) + "/" + name;
}
std::string bin_path(const std::string& name) {
  return env_or("PELLOW_BIN_DIR", PELLOW_BIN_DIR) + "/" + name;
}

// Only standard output is captured, so callers wanting error text add 2>&1 to the command. The
// result is -1 when the pipe cannot be opened or the command did not exit normally; in the first
// case `output` is left untouched.
int run_command(const std::string& command, std::string* output) {
  FILE* p = popen(command.c_str(), "r");
  if (!p) return -1;
  std::string s;
  char buf[4096];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) s.append(buf, n);
  int st = pclose(p);
  if (output) *output = s;
  return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

void use_every_block(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDWR);
  if (fd < 0) std::abort();
  // Next block to allocate (offset 13) and blocks present (offset 21), little-endian.
  const std::uint8_t last[2] = {KF_MAX_BLOCK & 0xFF, KF_MAX_BLOCK >> 8};
  // Blocks are numbered from 0 to KF_MAX_BLOCK, so the file needs one block more than the highest
  // number. The cast makes the size calculation in off_t.
  if (::pwrite(fd, last, 2, 13) != 2 || ::pwrite(fd, last, 2, 21) != 2 ||
      ::ftruncate(fd, static_cast<off_t>(KF_MAX_BLOCK + 1) * KF_BLOCK_BYTES) != 0)
    std::abort();
  ::close(fd);
}

void fault_at_key(HeadlessConsole& con, DiskFault fault, const std::string& key, int nth) {
  // A name the console knows, such as "F3", gives its key code; otherwise the first character
  // stands for itself, as with "y". An empty key throws from at(0).
  const int code =
      headless_key_code(key) > 0 ? headless_key_code(key) : static_cast<unsigned char>(key.at(0));
  con.on_key([fault, code, nth, seen = 0, armed = false](int got) mutable {
    // Tested before the key is compared, so whichever key comes next removes the fault, even the
    // same key again; that key is not counted in `seen`.
    if (armed) {
      pc_fault_clear();
      armed = false;
      std::printf("\nfault removed at read %lld\n", static_cast<long long>(pc_file_read_count()));
      std::fflush(stdout);
      return;
    }
    // Only matching keys are counted, and the fault is set once. With nth 2 and the keys F3, F3,
    // Enter, F3, the second F3 sets it, Enter removes it, and the last F3 makes `seen` 3, which no
    // longer matches.
    if (got != code || ++seen != nth) return;
    armed = true;
    // faulted_reads searches the captured output for this exact wording, so the two must change
    // together. The leading newline keeps the note apart from whatever the program printed before.
    std::printf("\nfault set at read %lld\n", static_cast<long long>(pc_file_read_count()));
    std::fflush(stdout);
    switch (fault) {
      case DiskFault::kFullAlways:
        pc_fault_disk_full(true);
        break;
      case DiskFault::kWriteAlways:
        pc_fault_write_always(true);
        break;
      case DiskFault::kWriteOnce:
        pc_fault_write(1, false);
        break;
      case DiskFault::kFlushOnce:
        pc_fault_sync(1);
        break;
      case DiskFault::kReadOnce:
        kf_cache_reset();  // the log's blocks out of memory, as after other work: the key reads
        pc_fault_read(1, false);
        break;
      case DiskFault::kReadAlways:
        // Blocks still in the cache would be served without touching the disk, and the fault would
        // not be met.
        kf_cache_reset();
        pc_fault_read_always(true);
        break;
      case DiskFault::kFlushAlways:
        pc_fault_sync_always(true);
        break;
      case DiskFault::kWriteNoSpace:
        pc_fault_write_errno(1, ENOSPC);
        break;
      case DiskFault::kWriteQuota:
        pc_fault_write_errno(1, EDQUOT);
        break;
      case DiskFault::kFlushNoSpace:
        pc_fault_sync_errno(1, ENOSPC);
        break;
      case DiskFault::kWriteIo:
        pc_fault_write_errno(1, EIO);
        break;
    }
  });
}

// The count is the difference between the two noted totals: set at read 120 and removed at read
// 123 gives 3. Without a removal note, the snapshot's total for the run takes the place of the
// second number.
int faulted_reads(const ScenarioResult& r) {
  const std::string set = "\nfault set at read ", removed = "\nfault removed at read ";
  const std::size_t at = r.out.find(set);
  if (at == std::string::npos) return -1;
  const long long from = std::atoll(r.out.c_str() + at + set.size());
  const std::size_t end = r.out.find(removed, at);
  const long long to =
      end == std::string::npos ? r.file_reads : std::atoll(r.out.c_str() + end + removed.size());
  return static_cast<int>(to - from);
}

// Bytes of a 2,000-contact log flipped one at a time and Pellow-SS started on each copy,
// answering yes to whatever it asks and quitting: no start may crash or hang, a log it refuses
// is left as it was, a log it rebuilds is kept whole under its other name, and a start that
// goes on without rebuilding shows every contact the file held readable.
// The test command flips every 12007th byte; PELLOW_FLIP_STRIDE=1 flips every byte, and
// PELLOW_FLIP_SHARD=i/n takes only the i-th of every n of those bytes, so that n processes
// share the run (tools/flip_all.sh). The figures are printed on one line for the script.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "log/log_files.h"
#include "ss_support.h"
#include "sweepstakes/qso_record.h"

namespace {

// Bytes that once showed a fault; each start is made again in every run.
constexpr std::size_t kRegressionBytes[] = {10};

// A start that takes longer than this has hung (a start takes tens of milliseconds).
constexpr int kHangMs = 20000;

// Waits up to `ms` milliseconds for a started run to end; false (the run killed) when it has
// not.
bool ended_within(const ScenarioRun& run, int ms) {
  const int fd = static_cast<int>(syscall(SYS_pidfd_open, run.pid, 0));
  if (fd < 0) return true;  // no pidfd: finish_scenario simply waits
  pollfd p = {fd, POLLIN, 0};
  const bool ended = poll(&p, 1, ms) == 1;
  close(fd);
  if (!ended) kill(run.pid, SIGKILL);
  return ended;
}

struct FlipFigures {
  int starts = 0, crashes = 0, hangs = 0, rebuilt = 0, refused = 0, silent_fewer = 0;
};

// The contacts the program shows of the log in `dir`: those its entry-number index reaches
// and reads.
int contacts_shown(const TempDir& dir) {
  KeyFile f;
  EXPECT_EQ(kf_open(&f, dir.file("sweep.dat").c_str(), record_buffer, kRecordBufferBytes), 0);
  int shown = 0;
  for (int rc = kf_step(&f, 3, KF_STEP_FIRST), steps = 0; rc == 0 && steps < 5000; steps++) {
    if (kf_read(&f, qso_table) == 0) shown++;
    rc = kf_step(&f, 3, KF_STEP_NEXT);
  }
  kf_close(&f);
  reset_program_state();
  return shown;
}

// Starts Pellow-SS on `original` with the byte at `at` flipped and adds what it did to `fig`;
// each fault found fails the test, naming the byte.
void flip_and_start(const std::string& original, std::size_t at, FlipFigures* fig) {
  SCOPED_TRACE("byte " + std::to_string(at));
  TempDir dir;
  prepare_contest(dir);
  std::string bytes = original;
  bytes[at] = static_cast<char>(bytes[at] ^ 0xFF);
  dir.write("sweep.dat", bytes);
  Keys keys;
  keys.text("y").text("y").text("y").key("Esc").key("Esc").quit();
  ScenarioRun run = start_ss(dir, keys);
  const bool ended = ended_within(run, kHangMs);
  ScenarioResult r = finish_scenario(run);
  fig->starts++;
  if (!ended) {
    fig->hangs++;
    ADD_FAILURE() << "byte flips: hang at byte " << at;
    return;
  }
  if (WIFSIGNALED(r.status) || !(r.exit_code == 0 || r.exit_code == 255)) {
    fig->crashes++;
    ADD_FAILURE() << "byte flips: crash at byte " << at << ": signal "
                  << (WIFSIGNALED(r.status) ? WTERMSIG(r.status) : 0) << ", exit " << r.exit_code
                  << "\n"
                  << r.out << r.err;
    return;
  }
  if (dir.exists("sweep.bad")) {
    fig->rebuilt++;
    EXPECT_TRUE(dir.read("sweep.bad") == bytes) << "the damaged log was not kept as it was";
  }
  if (r.exit_code == 255) {
    fig->refused++;
    // What it said (the first line of its exit text), for the run's listing.
    const std::size_t from = r.out.find_first_not_of("\n ");
    const std::string said = from == std::string::npos ? "" : r.out.substr(from);
    std::printf("byte flips: refused at byte %zu: %s\n", at,
                said.substr(0, said.find('\n')).c_str());
    EXPECT_TRUE(dir.read("sweep.dat") == bytes) << "a log it could not use was changed";
    return;
  }
  if (dir.exists("sweep.bad")) return;  // rebuilt: the box said how many contacts were kept
  // It went on with the log as it was: it must show every contact that can be read.
  dir.write("flip.dat", bytes);
  int readable = 0, unreadable = 0;
  kf_salvage_count(dir.file("flip.dat").c_str(), qso_table, &readable, &unreadable);
  const int shown = contacts_shown(dir);
  if (shown < readable) {
    fig->silent_fewer++;
    ADD_FAILURE() << "byte flips: silent shortfall at byte " << at << ": " << shown
                  << " contacts shown, " << readable << " readable";
  }
}

// Which of the strided bytes this process takes: PELLOW_FLIP_SHARD=i/n, the i-th of every n.
void shard_of(std::size_t* index, std::size_t* count) {
  *index = 0;
  *count = 1;
  const char* text = std::getenv("PELLOW_FLIP_SHARD");
  if (!text) return;
  unsigned long i = 0, n = 0;
  if (std::sscanf(text, "%lu/%lu", &i, &n) == 2 && n > 0 && i < n) {
    *index = i;
    *count = n;
  } else {
    ADD_FAILURE() << "PELLOW_FLIP_SHARD must be i/n with i < n: " << text;
  }
}

TEST(ByteFlips, NoStartCrashesHangsOrShowsFewerContacts) {
  const char* stride_text = std::getenv("PELLOW_FLIP_STRIDE");
  std::size_t stride = stride_text ? std::strtoul(stride_text, nullptr, 10) : 12007;
  if (stride == 0) stride = 1;
  std::size_t shard = 0, shards = 1;
  shard_of(&shard, &shards);
  TempDir base;
  const std::string original = write_ss_log(base, 2000);
  ASSERT_GT(original.size(), 500000u);
  FlipFigures fig;
  std::size_t k = 0;
  for (std::size_t at = 0; at < original.size(); at += stride, k++)
    if (k % shards == shard) flip_and_start(original, at, &fig);
  if (shard == 0)
    for (std::size_t at : kRegressionBytes)
      if (at % stride != 0) flip_and_start(original, at, &fig);
  std::printf(
      "byte flips: %d starts, %d crashes, %d hangs; %d rebuilt, %d refused; %d went on "
      "with a log showing fewer contacts than it held readable\n",
      fig.starts, fig.crashes, fig.hangs, fig.rebuilt, fig.refused, fig.silent_fewer);
}

}  // namespace

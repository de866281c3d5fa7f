// Bytes of a 2,000-contact log flipped one at a time (every PELLOW_FLIP_STRIDE-th byte, 12007
// by default; 1 flips every byte) and Pellow-SS started on each copy, answering yes to whatever it
// asks and quitting: no start may crash or hang, and a log it refuses is left as it was.
// The figures (starts, rebuilds, starts that went on with fewer contacts than the file held
// readable) are printed.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "log/log_files.h"
#include "ss_support.h"
#include "sweepstakes/qso_record.h"

namespace {

// A log of `count` contacts made as adding does.
std::string make_log(const TempDir& dir, int count) {
  KeyFile f;
  EXPECT_EQ(kf_create(&f, dir.file("sweep.dat").c_str(), record_buffer, kRecordBufferBytes), 0);
  const char* sections[] = {"CT ", "EMA", "NLI", "WWA", "STX", "OR ", "SDG", "MDC"};
  next_serial = 1;
  for (int i = 0; i < count; i++) {
    std::memset(&qso, 0, sizeof qso);
    std::snprintf(qso.call, sizeof qso.call, "K%dZZ", (i * 7919) % 100003);
    std::strcpy(qso.section, sections[i % 8]);
    std::snprintf(qso.number_received, sizeof qso.number_received, "%d", (i % 999 + 1) % 1000);
    std::strcpy(qso.precedence, "A");
    std::strcpy(qso.check, "72");
    std::strcpy(qso.points, "1");
    std::strcpy(qso.band, "20");
    std::strcpy(qso.frequency, "14025");
    std::strcpy(qso.date_time, "Sat Nov 05 21:03:30 1994\n");
    std::snprintf(qso.number_sent, sizeof qso.number_sent, "%d", (i + 1) % 10000);
    stamp_sequence();
    EXPECT_EQ(kf_add(&f, qso_table), 0);
  }
  EXPECT_EQ(kf_close(&f), 0);
  reset_program_state();
  return dir.read("sweep.dat");
}

TEST(ByteFlips, NoStartCrashesOrHangs) {
  const char* stride_text = std::getenv("PELLOW_FLIP_STRIDE");
  const std::size_t stride = stride_text ? std::strtoul(stride_text, nullptr, 10) : 12007;
  TempDir base;
  const std::string original = make_log(base, 2000);
  int starts = 0, rebuilt = 0, refused = 0, silent_fewer = 0;
  for (std::size_t at = 0; at < original.size(); at += stride ? stride : 1) {
    SCOPED_TRACE("byte " + std::to_string(at));
    TempDir dir;
    prepare_contest(dir);
    std::string bytes = original;
    bytes[at] = static_cast<char>(bytes[at] ^ 0xFF);
    dir.write("sweep.dat", bytes);
    int readable = 0, unreadable = 0;
    kf_salvage_count(dir.file("sweep.dat").c_str(), qso_table, &readable, &unreadable);
    Keys keys;
    keys.text("y").text("y").text("y").key("Esc").key("Esc").quit();
    ScenarioResult r = run_ss(dir, keys);
    starts++;
    ASSERT_FALSE(WIFSIGNALED(r.status)) << "the program died by signal " << WTERMSIG(r.status);
    ASSERT_TRUE(r.exit_code == 0 || r.exit_code == 255) << r.exit_code << r.out << r.err;
    if (dir.exists("sweep.bad")) rebuilt++;
    if (r.exit_code == 255) {
      refused++;
      EXPECT_EQ(dir.read("sweep.dat"), bytes) << "a log it could not use was changed";
      continue;
    }
    // What the program shows: the contacts its entry-number index reaches and reads.
    KeyFile f;
    ASSERT_EQ(kf_open(&f, dir.file("sweep.dat").c_str(), record_buffer, kRecordBufferBytes), 0);
    int shown = 0;
    for (int rc = kf_step(&f, 3, KF_STEP_FIRST), steps = 0; rc == 0 && steps < 5000; steps++) {
      if (kf_read(&f, qso_table) == 0) shown++;
      rc = kf_step(&f, 3, KF_STEP_NEXT);
    }
    kf_close(&f);
    reset_program_state();
    if (shown < readable && !dir.exists("sweep.bad")) silent_fewer++;
  }
  std::printf(
      "byte flips: %d starts, 0 crashes, 0 hangs; %d rebuilt, %d refused; %d went on "
      "with a log showing fewer contacts than it held readable\n",
      starts, rebuilt, refused, silent_fewer);
}

}  // namespace

// The printer device: lpt1.prn appended in the current directory, a pipe to the command in
// PELLOW_PRINTER, and printers that are not ready or fail.
#include "platform/printer.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <string>
#include <thread>

#include "fresh_dir.h"

namespace {

class Printer : public FreshDirTest {
 protected:
  void SetUp() override {
    FreshDirTest::SetUp();
    unsetenv("PELLOW_PRINTER");
  }
  void TearDown() override {
    pc_printer_close();
    unsetenv("PELLOW_PRINTER");
    FreshDirTest::TearDown();
  }
  // Waits up to 3 s for the printer to report not ready.
  static bool becomes_not_ready() {
    for (int i = 0; i < 300; ++i) {
      if (!pc_printer_ready()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }
};

TEST_F(Printer, RawBytesAreAppendedToLpt1Prn) {
  dir_.write("lpt1.prn", "earlier job\n");
  EXPECT_TRUE(pc_printer_ready());
  const std::string raw(
      "\x1b"
      "E"
      "line\n\r\0\x0f\xff",
      11);
  EXPECT_EQ(pc_printer_write(raw.data(), raw.size()), raw.size());
  EXPECT_EQ(pc_printer_puts("next\n"), 0);
  EXPECT_EQ(pc_printer_close(), 0);
  EXPECT_EQ(dir_.read("lpt1.prn"), "earlier job\n" + raw + "next\n");
  // A new job after the close appends again.
  EXPECT_EQ(pc_printer_puts("again"), 0);
  EXPECT_EQ(pc_printer_close(), 0);
  EXPECT_EQ(dir_.read("lpt1.prn"), "earlier job\n" + raw + "next\nagain");
}

TEST_F(Printer, FileThatCannotBeWrittenIsNotReady) {
  ASSERT_EQ(mkdir(dir_.file("lpt1.prn").c_str(), 0755), 0);
  EXPECT_FALSE(pc_printer_ready());
  EXPECT_EQ(pc_printer_write("x", 1), 0u);
  EXPECT_EQ(pc_printer_puts("x"), -1);
  // Made ready again (the operator fixed it): the next check succeeds.
  ASSERT_EQ(rmdir(dir_.file("lpt1.prn").c_str()), 0);
  EXPECT_TRUE(pc_printer_ready());
  EXPECT_EQ(pc_printer_puts("ok"), 0);
  EXPECT_EQ(pc_printer_close(), 0);
  EXPECT_EQ(dir_.read("lpt1.prn"), "ok");
}

TEST_F(Printer, PipeCommandReceivesTheStreamAndCloseWaitsForIt) {
  setenv("PELLOW_PRINTER", "cat > piped.out; echo noise; echo noise >&2", 1);
  EXPECT_TRUE(pc_printer_ready());
  std::string big;
  for (int i = 0; i < 200000; ++i) big += static_cast<char>(i * 7);  // more than a pipe holds
  EXPECT_EQ(pc_printer_write(big.data(), big.size()), big.size());
  EXPECT_EQ(pc_printer_puts("\r\nend"), 0);
  EXPECT_EQ(pc_printer_close(), 0);
  EXPECT_EQ(dir_.read("piped.out"), big + "\r\nend");
  EXPECT_FALSE(dir_.exists("lpt1.prn"));
}

TEST_F(Printer, CommandThatEndsMakesThePrinterNotReadyWithoutKillingUs) {
  setenv("PELLOW_PRINTER", "head -c 10 > head.out", 1);
  ASSERT_EQ(signal(SIGPIPE, SIG_DFL), SIG_DFL);  // a stray SIGPIPE would end this test
  std::string big(1 << 20, 'p');
  EXPECT_LT(pc_printer_write(big.data(), big.size()), big.size());
  EXPECT_FALSE(pc_printer_ready());
  EXPECT_EQ(pc_printer_puts("more"), -1);
  sigset_t pending;
  sigpending(&pending);
  EXPECT_FALSE(sigismember(&pending, SIGPIPE));
  EXPECT_EQ(pc_printer_close(), -1);
  EXPECT_EQ(dir_.read("head.out"), std::string(10, 'p'));
}

TEST_F(Printer, FailingCommandIsReportedNotReadyAndByClose) {
  for (const char* command : {"exit 3", "no-such-printer-command-here"}) {
    setenv("PELLOW_PRINTER", command, 1);
    EXPECT_TRUE(becomes_not_ready()) << command;
    EXPECT_EQ(pc_printer_write("x", 1), 0u) << command;
    EXPECT_EQ(pc_printer_close(), -1) << command;
  }
  // After the close a working command is tried afresh.
  setenv("PELLOW_PRINTER", "cat > fine.out", 1);
  EXPECT_EQ(pc_printer_puts("fine"), 0);
  EXPECT_EQ(pc_printer_close(), 0);
  EXPECT_EQ(dir_.read("fine.out"), "fine");
}

TEST_F(Printer, EmptySettingMeansTheFile) {
  setenv("PELLOW_PRINTER", "", 1);
  EXPECT_EQ(pc_printer_puts("file"), 0);
  EXPECT_EQ(pc_printer_close(), 0);
  EXPECT_EQ(dir_.read("lpt1.prn"), "file");
}

}  // namespace

// The printer device: lpt1.prn appended in the current directory, a printer command named in
// PELLOW_PRINTER (run without a shell), and devices that are not ready, fail or recover without
// losing a byte of the job.
#include "platform/printer.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <string>

#include "fresh_dir.h"

namespace {

class Printer : public FreshDirTest {
 protected:
  void SetUp() override {
    FreshDirTest::SetUp();
    unsetenv("PELLOW_PRINTER");
  }
  void TearDown() override {
    pc_printer_drop_job();
    unsetenv("PELLOW_PRINTER");
    FreshDirTest::TearDown();
  }
  // An executable script in the test directory; the printer command runs it directly.
  void script(const std::string& name, const std::string& body) {
    dir_.write(name, "#!/bin/sh\n" + body + "\n");
    ASSERT_EQ(chmod(dir_.file(name).c_str(), 0755), 0);
  }
};

TEST_F(Printer, RawBytesAreAppendedToLpt1Prn) {
  dir_.write("lpt1.prn", "earlier job\n");
  EXPECT_EQ(pc_printer_status(), kPrinterSelected | kPrinterNotBusy);
  const std::string raw(
      "\x1b"
      "E"
      "line\n\r\0\x0f\xff",
      11);
  EXPECT_EQ(pc_printer_write(raw.data(), raw.size()), raw.size());
  EXPECT_EQ(pc_printer_puts("next\n"), 0);
  EXPECT_EQ(dir_.read("lpt1.prn"), "earlier job\n" + raw + "next\n") << "written at once";
  EXPECT_EQ(pc_printer_close(), 0);
  // A new job after the close appends again.
  EXPECT_EQ(pc_printer_puts("again"), 0);
  EXPECT_EQ(pc_printer_close(), 0);
  EXPECT_EQ(dir_.read("lpt1.prn"), "earlier job\n" + raw + "next\nagain");
  EXPECT_FALSE(pc_printer_job_pending());
}

TEST_F(Printer, FileThatCannotBeWrittenIsNotReadyAndTheJobWaitsForIt) {
  ASSERT_EQ(mkdir(dir_.file("lpt1.prn").c_str(), 0755), 0);
  EXPECT_EQ(pc_printer_status(), kPrinterIoError);
  EXPECT_FALSE(pc_printer_ready());
  EXPECT_EQ(pc_printer_puts("kept "), 0) << "taken into the job";
  EXPECT_EQ(pc_printer_close(), -1);
  EXPECT_TRUE(pc_printer_job_pending());
  EXPECT_FALSE(pc_printer_ready()) << "still a directory";
  // Made ready again (the operator fixed it): the next check delivers the whole job.
  ASSERT_EQ(rmdir(dir_.file("lpt1.prn").c_str()), 0);
  EXPECT_TRUE(pc_printer_ready());
  EXPECT_FALSE(pc_printer_job_pending());
  EXPECT_EQ(dir_.read("lpt1.prn"), "kept ");
  EXPECT_EQ(pc_printer_puts("ok"), 0);
  EXPECT_EQ(pc_printer_close(), 0);
  EXPECT_EQ(dir_.read("lpt1.prn"), "kept ok");
}

TEST_F(Printer, CommandWordsAreSplitByUsAndRunWithoutAShell) {
  // The arguments reach the program as they stand: no expansion, no redirection, no pipe.
  script("prn", "printf '%s|' \"$@\" > args.out; cat > piped.out; echo noise; echo noise >&2");
  setenv("PELLOW_PRINTER", "./prn  -o raw $HOME 'a b' >x |y", 1);
  EXPECT_TRUE(pc_printer_ready());
  std::string big;
  for (int i = 0; i < 200000; ++i) big += static_cast<char>(i * 7);  // more than a pipe holds
  EXPECT_EQ(pc_printer_write(big.data(), big.size()), big.size());
  EXPECT_EQ(pc_printer_puts("\r\nend"), 0);
  EXPECT_EQ(pc_printer_close(), 0);
  EXPECT_EQ(dir_.read("piped.out"), big + "\r\nend");
  EXPECT_EQ(dir_.read("args.out"), "-o|raw|$HOME|'a|b'|>x||y|");
  EXPECT_FALSE(dir_.exists("lpt1.prn"));
  EXPECT_FALSE(dir_.exists("x"));
}

TEST_F(Printer, CommandThatCannotStartIsNotReady) {
  dir_.write("plain", "not a program");  // not executable
  for (const char* command : {"no-such-printer-command-here -o raw", "./plain", "exit 0"}) {
    SCOPED_TRACE(command);
    setenv("PELLOW_PRINTER", command, 1);
    EXPECT_EQ(pc_printer_status(), kPrinterIoError);
    EXPECT_EQ(pc_printer_close(), 0) << "an empty job has nothing to lose";
  }
}

TEST_F(Printer, FailingCommandKeepsTheJobUntilAWorkingOneTakesItWhole) {
  script("fails", "cat > failed.out; exit 3");
  script("good", "cat > good.out");
  setenv("PELLOW_PRINTER", "./fails", 1);
  EXPECT_TRUE(pc_printer_ready()) << "it starts";
  EXPECT_EQ(pc_printer_puts("first "), 0);
  EXPECT_EQ(pc_printer_close(), -1) << "exit status 3";
  EXPECT_TRUE(pc_printer_job_pending());
  EXPECT_FALSE(pc_printer_ready()) << "the retry fails the same way";
  EXPECT_EQ(dir_.read("failed.out"), "first ");
  setenv("PELLOW_PRINTER", "./good", 1);
  EXPECT_TRUE(pc_printer_ready()) << "the retry delivers the job";
  EXPECT_FALSE(pc_printer_job_pending());
  EXPECT_EQ(dir_.read("good.out"), "first ");
}

TEST_F(Printer, CommandThatEndsEarlyIsNotReadyWithoutKillingUsAndTheRestIsResent) {
  script("short", "head -c 10 > head.out");
  script("good", "cat > good.out");
  setenv("PELLOW_PRINTER", "./short", 1);
  ASSERT_EQ(signal(SIGPIPE, SIG_DFL), SIG_DFL);  // a stray SIGPIPE would end this test
  std::string big(1 << 20, 'p');
  EXPECT_EQ(pc_printer_write(big.data(), big.size()), big.size());
  sigset_t pending;
  sigpending(&pending);
  EXPECT_FALSE(sigismember(&pending, SIGPIPE));
  EXPECT_EQ(dir_.read("head.out"), std::string(10, 'p'));
  // Bytes written while the device is down are kept for the job too.
  EXPECT_EQ(pc_printer_puts("tail"), 0);
  setenv("PELLOW_PRINTER", "./good", 1);
  EXPECT_EQ(pc_printer_close(), 0) << "the close tries a fresh command once";
  EXPECT_EQ(dir_.read("good.out"), big + "tail");
}

TEST_F(Printer, UndeliveredJobCanBeKeptInAFile) {
  setenv("PELLOW_PRINTER", "no-such-printer-command-here", 1);
  EXPECT_EQ(pc_printer_puts("\x1b"
                            "Esheet\f"),
            0);
  EXPECT_EQ(pc_printer_close(), -1);
  dir_.write("lpt1.prn", "old ");
  EXPECT_EQ(pc_printer_keep_job("lpt1.prn"), 0);
  EXPECT_FALSE(pc_printer_job_pending());
  EXPECT_EQ(dir_.read("lpt1.prn"),
            "old \x1b"
            "Esheet\f");
  EXPECT_EQ(pc_printer_close(), 0) << "nothing left";
}

TEST_F(Printer, EmptySettingMeansTheFile) {
  for (const char* setting : {"", "   "}) {
    setenv("PELLOW_PRINTER", setting, 1);
    EXPECT_EQ(pc_printer_puts("file"), 0);
    EXPECT_EQ(pc_printer_close(), 0);
  }
  EXPECT_EQ(dir_.read("lpt1.prn"), "filefile");
}

}  // namespace

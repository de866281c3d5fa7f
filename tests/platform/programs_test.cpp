// Starting outside programs: PATH and current-directory search, arguments, the DOS names, the
// console handed over and taken back, and the keyboard signals while the child runs.
#include "platform/programs.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>

#include "fresh_dir.h"
#include "platform/headless.h"

namespace {

// Plants small shell scripts, starts them through pc_run_program, and judges the result by the
// exit code, the files they leave in the current directory and the console's count of suspends and
// redraws. bin_ is the whole of PATH, so a script in work_ should stay unfound, and script bodies
// must keep to shell builtins or absolute paths such as /bin/cat. SetUp changes the environment of
// the test process itself and installs con_, so an override must still call the base versions.
class RunProgram : public FreshDirTest {
 protected:
  void SetUp() override {
    FreshDirTest::SetUp();
    // The values are copied into strings at once, because a later setenv may invalidate what
    // getenv returned.
    const char* p = std::getenv("PATH");
    old_path_ = p ? p : "";
    const char* s = std::getenv("SHELL");
    had_shell_ = s != nullptr;
    old_shell_ = s ? s : "";
    unsetenv("PAGER");
    setenv("PATH", bin_.path().c_str(), 1);
    pc_install_console(&con_);
  }
  void TearDown() override {
    // con_ is a member and dies with the fixture, so it must be uninstalled before then.
    pc_install_console(nullptr);
    setenv("PATH", old_path_.c_str(), 1);
    if (had_shell_) setenv("SHELL", old_shell_.c_str(), 1);
    unsetenv("PAGER");
    FreshDirTest::TearDown();
  }
  // An executable shell script `name` in `dir`.
  static void script(const TempDir& dir, const std::string& name, const std::string& body) {
    dir.write(name, "#!/bin/sh\n" + body + "\n");
    // A failed ASSERT leaves only this helper, not the calling test.
    ASSERT_EQ(chmod(dir.file(name).c_str(), 0755), 0);
  }
  TempDir& work_ = dir_;  // the current directory
  TempDir bin_;           // the only directory on PATH
  HeadlessConsole con_;
  std::string old_path_, old_shell_;
  bool had_shell_ = false;
};

TEST_F(RunProgram, FoundOnPathRunsWithItsArgumentsAndHandsTheConsoleOver) {
  // The quoted "$@" keeps each argument whole, and the brackets make even an empty one visible as
  // [].
  script(bin_, "tool", "for a in \"$@\"; do echo \"[$a]\"; done > args.txt; exit 7");
  const int presents = con_.presents();
  // The null pointer ends the list; the empty string before it is a real argument.
  const char* args[] = {"a b", "/", "", nullptr};
  EXPECT_EQ(pc_run_program("tool", args), 7);
  EXPECT_EQ(work_.read("args.txt"), "[a b]\n[/]\n[]\n");
  EXPECT_EQ(con_.suspends(), 1);
  EXPECT_GT(con_.presents(), presents);  // redrawn after taking the terminal back
  EXPECT_EQ(pc_run_program("tool", nullptr), 7);
  // With no arguments the loop body never runs, but the redirection still truncates args.txt, so
  // the earlier three lines are gone.
  EXPECT_EQ(work_.read("args.txt"), "");
  EXPECT_EQ(con_.suspends(), 2);
}

TEST_F(RunProgram, NotFoundReturnsAtOnceWithoutTouchingTheConsole) {
  work_.write("plain", "#!/bin/sh\nexit 0\n");  // present but not executable
  script(work_, "here", "exit 0");              // executable, but not on PATH
  const int presents = con_.presents();
  EXPECT_EQ(pc_run_program("pel1.pgm", nullptr), -1);
  EXPECT_EQ(pc_run_program("plain", nullptr), -1);
  EXPECT_EQ(pc_run_program("here", nullptr), -1);
  EXPECT_EQ(pc_run_program("", nullptr), -1);
  EXPECT_EQ(pc_run_program(nullptr, nullptr), -1);
  // Zero suspends shows that the search fails before the console is handed over.
  EXPECT_EQ(con_.suspends(), 0);
  EXPECT_EQ(con_.presents(), presents);
}

TEST_F(RunProgram, ProgramsInTheCurrentDirectoryAreNeverFound) {
  script(work_, "both", "echo cwd > who.txt");
  script(bin_, "both", "echo path > who.txt");
  EXPECT_EQ(pc_run_program("both", nullptr), 0);
  EXPECT_EQ(work_.read("who.txt"), "path\n");
  // Planted in the current directory only: no PATH entry reaches it, not the empty one, "."
  // nor the directory's own absolute name.
  for (const std::string& path : {std::string(":") + bin_.path(), std::string(".:") + bin_.path(),
                                  work_.path() + ":" + bin_.path()}) {
    SCOPED_TRACE(path);
    for (const char* name : {"view.pgm", "command.com", "planted"}) {
      script(work_, name, "echo ran > marker.txt");
      setenv("PATH", path.c_str(), 1);
      EXPECT_EQ(pc_find_program(name), "") << name;
    }
    // Only this name is run, since pc_run_program gives view.pgm and command.com meanings of their
    // own.
    EXPECT_EQ(pc_run_program("planted", nullptr), -1);
    EXPECT_FALSE(work_.exists("marker.txt"));
  }
}

TEST_F(RunProgram, CompanionNamesAreFoundAlongPath) {
  // $#$1 prints the argument count directly followed by the first argument: "0" for none, "1/" for
  // a single slash.
  script(bin_, "pel1.pgm", "echo \"one $#$1\" >> calls.txt");
  script(bin_, "pel2.pgm", "echo \"two $#$1\" >> calls.txt");
  const char* slash[] = {"/", nullptr};
  EXPECT_EQ(pc_run_program("pel1.pgm", nullptr), 0);
  EXPECT_EQ(pc_run_program("pel2.pgm", slash), 0);
  EXPECT_EQ(work_.read("calls.txt"), "one 0\ntwo 1/\n");
}

TEST_F(RunProgram, ScriptWithoutInterpreterLineIsNeverGivenToAShell) {
  // Written without script(), which would add the #! line. The kernel refuses such a file, and
  // execvp would then hand it to /bin/sh, giving 3 here instead of -1.
  bin_.write("bare", "echo bare > bare.txt\nexit 3\n");
  ASSERT_EQ(chmod(bin_.file("bare").c_str(), 0755), 0);
  const int presents = con_.presents();
  EXPECT_EQ(pc_run_program("bare", nullptr), -1);
  EXPECT_FALSE(work_.exists("bare.txt"));
  EXPECT_GT(con_.presents(), presents);  // the screen is taken back all the same
}

TEST_F(RunProgram, ChildGetsTheTerminalButNoneOfOurOtherFiles) {
  int fd = open(work_.file("record.dat").c_str(), O_RDWR | O_CREAT, 0644);  // not close-on-exec
  ASSERT_GE(fd, 3);
  const std::string n = std::to_string(fd);
  // $$ is the script's own process id, so /proc/$$/fd shows what the child holds open; the
  // parent's descriptor number is pasted into the text.
  script(bin_, "probe",
         "if [ -e /proc/$$/fd/" + n +
             " ]; then echo open; else echo closed; fi > fd.txt; "
             "[ -e /proc/$$/fd/0 ] && echo stdin >> fd.txt");
  EXPECT_EQ(pc_run_program("probe", nullptr), 0);
  EXPECT_EQ(work_.read("fd.txt"), "closed\nstdin\n");
  // Still ours afterwards.
  EXPECT_EQ(write(fd, "x", 1), 1);
  close(fd);
}

TEST_F(RunProgram, RunsWithoutAnInstalledConsole) {
  pc_install_console(nullptr);
  script(bin_, "tool", "exit 4");
  EXPECT_EQ(pc_run_program("tool", nullptr), 4);
}

TEST_F(RunProgram, KeyboardSignalsReachTheChildButNotTheLogger) {
  // The child interrupts its parent (ignored while waiting), then itself (default: it dies).
  script(bin_, "intr", "kill -INT $PPID; kill -QUIT $PPID; kill -INT $$; echo survived > s.txt");
  // Death by a signal is returned as 128 plus its number, 130 for SIGINT. An ignored signal stays
  // ignored across exec, so unless the child gets the default back, it would live on and write
  // s.txt.
  EXPECT_EQ(pc_run_program("intr", nullptr), 128 + SIGINT);
  EXPECT_FALSE(work_.exists("s.txt"));
  struct sigaction now;
  ASSERT_EQ(sigaction(SIGINT, nullptr, &now), 0);
  EXPECT_EQ(now.sa_handler, SIG_DFL);  // put back after the wait
  ASSERT_EQ(sigaction(SIGQUIT, nullptr, &now), 0);
  EXPECT_EQ(now.sa_handler, SIG_DFL);
  EXPECT_EQ(con_.suspends(), 1);
}

TEST_F(RunProgram, CommandComRunsTheUsersShell) {
  script(bin_, "myshell", "echo \"shell $#\" > shell.txt; exit 5");
  setenv("SHELL", bin_.file("myshell").c_str(), 1);
  EXPECT_EQ(pc_run_program("command.com", nullptr), 5);
  EXPECT_EQ(work_.read("shell.txt"), "shell 0\n");
  EXPECT_EQ(pc_run_program("COMMAND.COM", nullptr), 5);
  const char* line[] = {"/c", "del *.*", nullptr};  // a command line is never carried out
  EXPECT_EQ(pc_run_program("command.com", line), -1);
  setenv("SHELL", "myshell", 1);  // a bare name is searched along PATH
  EXPECT_EQ(pc_run_program("command.com", nullptr), 5);
  setenv("SHELL", "/no/such/shell", 1);
  EXPECT_EQ(pc_run_program("command.com", nullptr), -1);
  // The two plain calls and the bare name make three; the refused command line and the missing
  // shell never suspend the console.
  EXPECT_EQ(con_.suspends(), 3);
}

TEST_F(RunProgram, ViewPgmRunsThePagerOnTheDocument) {
  // The two options come first, so $3 is the document. The final exit 0 hides the failed test for
  // documents that don't exist here.
  script(bin_, "mypager",
         "echo \"$*\" >> viewed.txt; [ -f \"$3\" ] && /bin/cat \"$3\" >> shown.txt; exit 0");
  // The double space must not yield an empty argument, which would move the document away from $3.
  setenv("PAGER", "mypager -R  -X", 1);
  work_.write("printss.dat",
              "\r\x1b\x0f"
              "W1AW\tCT\r\n");  // a printer stream
  struct Case {
    const char* arg;
    const char* shown;
  };
  // "1" and "4" stand for fixed documents and other names pass through, but a leading dash gains
  // "./" so that the pager can't take it for an option.
  const Case cases[] = {{"1", "-R -X manual.doc"},
                        {"4", "-R -X printss.dat"},
                        {"notes.txt", "-R -X notes.txt"},
                        {"-odd", "-R -X ./-odd"}};
  std::string expected;
  for (const auto& c : cases) {
    const char* args[] = {c.arg, nullptr};
    EXPECT_EQ(pc_run_program("view.pgm", args), 0) << c.arg;
    expected += std::string(c.shown) + "\n";
  }
  // The print results reach the pager as text, in a directory of their own that is gone
  // afterwards.
  const std::string viewed = work_.read("viewed.txt");
  const std::regex text_dir("[^ \n]*/pellow-view-[A-Za-z0-9]+/");
  // Dropping the directory part turns "-R -X /x/pellow-view-ab1/printss.dat" into "-R -X
  // printss.dat", so the random name doesn't matter.
  EXPECT_EQ(std::regex_replace(viewed, text_dir, ""), expected);
  std::smatch m;
  ASSERT_TRUE(std::regex_search(viewed, m, text_dir)) << viewed;
  EXPECT_FALSE(std::filesystem::exists(m.str()));
  // The tab after the four letters of W1AW fills up to column 8, hence four spaces, and no
  // carriage return is left before the newline.
  EXPECT_NE(work_.read("shown.txt").find("W1AW    CT\n"), std::string::npos)
      << work_.read("shown.txt");
}

TEST_F(RunProgram, ViewPgmFallsBackToLessThenMore) {
  script(bin_, "more", "echo \"more $*\" >> viewed.txt");
  const char* args[] = {"1", nullptr};
  EXPECT_EQ(pc_run_program("view.pgm", args), 0);
  // more stays in place, so the second run shows that less is preferred when both exist.
  script(bin_, "less", "echo \"less $*\" >> viewed.txt");
  EXPECT_EQ(pc_run_program("view.pgm", args), 0);
  EXPECT_EQ(work_.read("viewed.txt"), "more manual.doc\nless manual.doc\n");
  setenv("PAGER", "no-such-pager", 1);
  // A PAGER that can't be found is an error, even with less and more both on PATH, and the console
  // isn't suspended for it.
  EXPECT_EQ(pc_run_program("view.pgm", args), -1);
  EXPECT_EQ(con_.suspends(), 2);
}

}  // namespace

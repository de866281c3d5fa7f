// The launcher run as a process: a copy of pelgo beside stand-in loggers that record how they
// were started. Call sign from the command line or the prompt, data files copied but never
// overwritten, temp.$$$, PATH, the marker and switches, exit codes and usage errors; the
// contest directory given with --dir; and a copy laid out as installed, which finds its
// programs and data relative to itself and keeps the contest in the user's data directory.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/handover.h"
#include "scenario.h"

namespace fs = std::filesystem;

namespace {

// Stands for the test's own XDG data directory in a table of environments.
#define XDG_MARK "@xdg@"

class Pelgo : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directory(root_.file("bin"));
    fs::create_directory(root_.file("data"));
    fs::create_directory(root_.file("contest"));
    fs::copy_file(bin_path("pelgo"), root_.file("bin/pelgo"));
    // The stand-in logger records its arguments, the first PATH entry, its directory and
    // temp.$$$, then ends with code 42.
    for (const char* name : {"pellow-ss", "pellow-fd"}) {
      // The script must reach the shell as temp.\$\$\$, or $$ would turn into a process number.
      // ${PATH%%:*} cuts at the first colon and leaves the first entry. Code 42 differs from the
      // 0, 1 and 2 that pelgo itself returns in these tests, so seeing it proves that the logger
      // ran and its code was passed on.
      root_.write(std::string("bin/") + name,
                  std::string("#!/bin/sh\n"
                              "{ echo \"") +
                      name +
                      " $*\"; echo \"${PATH%%:*}\"; pwd; od -An -tx1 temp.\\$\\$\\$; } "
                      "> started.txt\n"
                      "exit 42\n");
      chmod(root_.file(std::string("bin/") + name).c_str(), 0755);
    }
    root_.write("data/section.dat", "sections\r\n");
    root_.write("data/pelss.key", std::string(83 * 8, 'k'));
    root_.write("data/PELSS.HLP", "<start   \r\n");
    root_.write("data/prec.dat", "ABMQSU\r\n");
    // Filled with 'f' where the other key has 'k', so comparing contents also tells which of the
    // two was copied.
    root_.write("data/pelfd.key", std::string(83 * 8, 'f'));
    fs::create_directory(root_.file("data/sub"));  // only regular files are shipped
    root_.write("data/sub/inner", "x");
  }
  // Runs pelgo in the contest directory; output and error together.
  int pelgo(const std::string& args, std::string* out, const std::string& input = "",
            bool data_env = true) {
    // The paths and args go into the command unquoted, so the shell splits args into words. It
    // must contain no characters that the shell would treat specially.
    std::string cmd = "cd " + root_.file("contest") + " && ";
    // env -u removes the variable even if the tests themselves were started with it set.
    cmd += data_env ? "PELLOW_DATA_DIR=" + root_.file("data") + " " : "env -u PELLOW_DATA_DIR ";
    cmd += root_.file("bin/pelgo") + " " + args;
    // Without input the program reads /dev/null, so a prompt meets end of file at once instead of
    // waiting. With input the braces make the pipe feed pelgo and not just the cd. printf expands
    // \n in the input, so callers write it as \\n, and a percent sign or single quote would not
    // pass unchanged.
    if (input.empty())
      cmd += " </dev/null";
    else
      cmd = "printf '" + input + "' | { " + cmd + "; }";
    return run_command(cmd + " 2>&1", out);
  }
  std::string contest(const std::string& name) const { return root_.read("contest/" + name); }
  // Gives the encoded call in the form od -An -tx1 prints, a blank and two hex digits for each
  // byte. od starts a new line after 16 bytes, so the text matches only while the handover fits on
  // one line.
  static std::string hex_of_call(const char* call) {
    std::uint8_t bytes[kHandoverBytes];
    EXPECT_TRUE(handover_encode(call, bytes));
    std::string s;
    char b[4];
    for (auto v : bytes) {
      std::snprintf(b, sizeof b, " %02x", v);
      s += b;
    }
    return s;
  }
  TempDir root_;
};

TEST_F(Pelgo, StartsTheLoggerWithMarkerSwitchesPathAndCall) {
  std::string out;
  // The arguments mix case and switch styles on purpose: w1aw must arrive as W1AW, -S as /s, and
  // the marker /@ must come before both switches.
  EXPECT_EQ(pelgo("ss w1aw /m -S", &out), 42) << out;
  const std::string expected = "pellow-ss /@ /m /s\n" + root_.file("bin") + "\n" +
                               fs::canonical(root_.file("contest")).string() + "\n" +
                               hex_of_call("W1AW") + "\n";
  EXPECT_EQ(contest("started.txt"), expected);
  EXPECT_EQ(contest("temp.$$$").size(), kHandoverBytes);
}

TEST_F(Pelgo, CopiesMissingDataFilesButNeverOverwrites) {
  // This text differs from the shipped section.dat, so an overwrite would show.
  root_.write("contest/section.dat", "my own edit");
  std::string out;
  EXPECT_EQ(pelgo("fd K9XYZ", &out), 42) << out;
  EXPECT_EQ(contest("section.dat"), "my own edit");
  EXPECT_EQ(contest("pelfd.key"), std::string(83 * 8, 'f'));
  EXPECT_FALSE(fs::exists(root_.file("contest/sub")));
  // The 13 characters are exactly "pellow-fd /@" and the line end, so no switch follows the marker
  // when none was given.
  EXPECT_EQ(contest("started.txt").substr(0, 13), "pellow-fd /@\n");
}

// Links planted in the contest directory: one under a data file's name counts as the file
// present, one in the way of a copy is named in a warning, and the run goes on; temp.$$$ (or
// its temporary) stops the start. Nothing is written through any of them.
TEST_F(Pelgo, NeverWritesThroughALinkInTheContestDirectory) {
  TempDir outside;
  outside.write("target", "outside");
  for (const char* name : {"section.dat.new", "pelss.key", "temp.$$$", "temp.$$$.new"}) {
    SCOPED_TRACE(name);
    const std::string link = root_.file(std::string("contest/") + name);
    fs::remove(root_.file("contest/temp.$$$"));
    fs::remove(link);
    ASSERT_EQ(symlink(outside.file("target").c_str(), link.c_str()), 0);
    std::string out;
    const int code = pelgo("ss W1AW", &out);
    const bool handover = std::string(name).rfind("temp.", 0) == 0;
    EXPECT_EQ(code, handover ? 1 : 42) << out;
    const std::string told = handover
                                 ? "temp.$$$ (or temp.$$$.new) in the contest directory is a link"
                                 : std::string(name) + " is a link";
    if (std::string(name) != "pelss.key") {
      EXPECT_NE(out.find(told), std::string::npos) << out;
    }
    EXPECT_EQ(outside.read("target"), "outside");
    EXPECT_TRUE(fs::is_symlink(link));
    fs::remove(link);
    fs::remove(root_.file("contest/started.txt"));
  }
}

TEST_F(Pelgo, CopiesOnlyTheDataFilesOfTheProgramStarted) {
  // The copied files are compared by content with their source, and those in left_out must not
  // exist at all.
  struct Case {
    const char* contest;
    std::vector<std::string> copied, left_out;
  } cases[] = {
      {"fd", {"section.dat", "pelfd.key"}, {"pelss.key", "PELSS.HLP", "prec.dat"}},
      {"ss", {"section.dat", "pelss.key", "PELSS.HLP", "prec.dat"}, {"pelfd.key"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.contest);
    // The directory is emptied for each program. Otherwise pelfd.key from the fd run would still
    // be there when the ss run expects it to be absent.
    fs::remove_all(root_.file("contest"));
    fs::create_directory(root_.file("contest"));
    std::string out;
    EXPECT_EQ(pelgo(std::string(c.contest) + " K9XYZ", &out), 42) << out;
    for (const auto& name : c.copied) EXPECT_EQ(contest(name), root_.read("data/" + name)) << name;
    for (const auto& name : c.left_out)
      EXPECT_FALSE(fs::exists(root_.file("contest/" + name))) << name;
  }
}

TEST_F(Pelgo, CopiesTheDataTheBuildMadeBesideThePrograms) {
  // screens.scr is compiled into data/ of the build, beside the programs.
  fs::create_directory(root_.file("bin/data"));
  root_.write("bin/data/screens.scr", std::string(4000, 's'));
  // The same name exists in both sources with different text, which shows which source wins.
  root_.write("bin/data/section.dat", "not this one");
  std::string out;
  EXPECT_EQ(pelgo("ss W1AW", &out), 42) << out;
  EXPECT_EQ(contest("screens.scr"), std::string(4000, 's'));
  EXPECT_EQ(contest("section.dat"), "sections\r\n") << "the shipped data come first";
  // The second run meets a file that differs from the one in bin/data and must leave it alone.
  root_.write("contest/screens.scr", "mine");
  EXPECT_EQ(pelgo("ss W1AW", &out), 42) << out;
  EXPECT_EQ(contest("screens.scr"), "mine") << "never overwritten";
}

TEST_F(Pelgo, FindsTheDataBesideItsOwnDirectoryWithoutTheSetting) {
  std::string out;
  // The last argument removes PELLOW_DATA_DIR, so the launcher has to find data as a neighbour of
  // the bin directory it was started from.
  EXPECT_EQ(pelgo("ss W1AW", &out, "", false), 42) << out;
  EXPECT_EQ(contest("section.dat"), "sections\r\n");
  // A setting that names no directory is an error, not a silent fallback.
  EXPECT_EQ(run_command("cd " + root_.file("contest") + " && PELLOW_DATA_DIR=/no/such/dir " +
                            root_.file("bin/pelgo") + " ss W1AW 2>&1",
                        &out),
            1);
  EXPECT_NE(out.find("PELLOW_DATA_DIR"), std::string::npos) << out;
}

TEST_F(Pelgo, AsksForTheCallUntilItIsValid) {
  std::string out;
  // Four lines are answered: one with a blank and '!', an empty one, one of 11 characters, which
  // is one too many, and a good one. The good one is accepted with its outer blanks removed and
  // its letters made capitals, hence four prompts.
  EXPECT_EQ(pelgo("ss /s", &out, "bad call!\\n\\nTOOLONGCALL\\n  ve3/k9xyz \\n"), 42) << out;
  std::size_t prompts = 0;
  // Moving p one past each match keeps find from returning the same prompt again.
  for (std::size_t p = 0; (p = out.find("Station call sign: ", p)) != std::string::npos; ++p)
    ++prompts;
  EXPECT_EQ(prompts, 4u) << out;
  EXPECT_NE(out.find("1 to 10 letters, digits or '/'"), std::string::npos) << out;
  EXPECT_NE(contest("started.txt").find("pellow-ss /@ /s\n"), std::string::npos);
  EXPECT_NE(contest("started.txt").find(hex_of_call("VE3/K9XYZ")), std::string::npos);
}

TEST_F(Pelgo, EndOfInputAtThePromptEndsWithoutStarting) {
  std::string out;
  // Empty input means /dev/null here. The exact code is left open, but neither the logger's record
  // nor a temp.$$$ may remain.
  EXPECT_NE(pelgo("ss", &out), 0);
  EXPECT_FALSE(fs::exists(root_.file("contest/started.txt")));
  EXPECT_FALSE(fs::exists(root_.file("contest/temp.$$$")));
}

TEST_F(Pelgo, UsageErrorsExitWithTwo) {
  for (const char* args :
       {"", "xx W1AW", "ss /x W1AW", "ss W1AW K1ABC", "ss TOOLONGCALL", "ss W1-AW", "fd /@"}) {
    std::string out;
    EXPECT_EQ(pelgo(args, &out), 2) << args << "\n" << out;
    EXPECT_NE(out.find("usage: pelgo ss|fd"), std::string::npos) << args;
  }
  // What each refusal says first, before the usage text.
  const struct {
    const char* args;
    const char* told;
  } refusals[] = {
      {"", "pelgo: which logger: ss or fd?\n"},
      {"ss --net localhost W1AW", "pelgo: --net is for the Field Day logger\n"},
      {"ss --station A W1AW", "pelgo: --station is for the Field Day logger\n"},
      {"xx W1AW", "pelgo: unknown logger 'xx'\n"},
  };
  for (const auto& r : refusals) {
    std::string out;
    EXPECT_EQ(pelgo(r.args, &out), 2) << r.args;
    EXPECT_EQ(out.rfind(std::string(r.told) + "usage: pelgo ", 0), 0u) << r.args << "\n" << out;
  }
  EXPECT_FALSE(fs::exists(root_.file("contest/started.txt")));
  std::string out;
  EXPECT_EQ(pelgo("--help", &out), 0);
  EXPECT_EQ(out.rfind("usage: pelgo ss|fd [CALL] [--dir DIR] [/s] [/m] [--net HOST[:PORT]] "
                      "[--station NAME]\n"
                      "             [--rig HOST[:PORT]]\n"
                      "  ss    Sweepstakes logger    fd    Field Day logger\n",
                      0),
            0u)
      << out;
  EXPECT_NE(out.find("without it the current directory\n"), std::string::npos) << out;
  EXPECT_NE(out.find("  --net HOST[:PORT]  (fd) share the contacts through this MQTT broker"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("  --station NAME     (fd) this station's name in the group"),
            std::string::npos)
      << out;
}

TEST_F(Pelgo, NetAndStationReachTheFieldDayLoggerForThisRunOnly) {
  root_.write("bin/pellow-fd",
              "#!/bin/sh\necho \"$* [$PELLOW_NET|$PELLOW_STATION]\" > net.txt\nexit 42\n");
  chmod(root_.file("bin/pellow-fd").c_str(), 0755);
  std::string out;
  EXPECT_EQ(pelgo("fd W1AW --net 10.0.0.5:1884 --station STN2", &out), 42) << out;
  EXPECT_EQ(contest("net.txt"), "/@ [10.0.0.5:1884|STN2]\n");
  // Values left in the environment by an earlier shell do not turn the network on.
  std::string env_out;
  run_command("cd " + root_.file("contest") + " && PELLOW_NET=x PELLOW_STATION=y " +
                  root_.file("bin/pelgo") + " fd W1AW </dev/null 2>&1",
              &env_out);
  EXPECT_EQ(contest("net.txt"), "/@ [|]\n") << env_out;
  // --net is refused for ss, and both options need a value.
  for (const char* args : {"ss W1AW --net host", "fd W1AW --net", "fd W1AW --station"}) {
    EXPECT_EQ(pelgo(args, &out), 2) << args << "\n" << out;
    EXPECT_NE(out.find("usage: pelgo ss|fd"), std::string::npos) << args;
  }
}

TEST_F(Pelgo, RigServerReachesEitherLoggerForThisRunOnly) {
  for (const char* logger : {"ss", "fd"}) {
    const std::string program = std::string("bin/pellow-") + logger;
    root_.write(program, "#!/bin/sh\necho \"[$PELLOW_RIG]\" > rig.txt\nexit 42\n");
    chmod(root_.file(program).c_str(), 0755);
    std::string out;
    EXPECT_EQ(pelgo(std::string(logger) + " W1AW --rig 127.0.0.1:4533", &out), 42) << out;
    EXPECT_EQ(contest("rig.txt"), "[127.0.0.1:4533]\n") << logger;
    // A value left in the environment by an earlier shell does not turn the rig on.
    std::string env_out;
    run_command("cd " + root_.file("contest") + " && PELLOW_RIG=x " + root_.file("bin/pelgo") +
                    " " + logger + " W1AW </dev/null 2>&1",
                &env_out);
    EXPECT_EQ(contest("rig.txt"), "[]\n") << env_out;
    EXPECT_EQ(pelgo(std::string(logger) + " W1AW --rig", &out), 2) << out;
    EXPECT_NE(out.find("--rig needs a value"), std::string::npos) << out;
  }
}

TEST_F(Pelgo, LoggerEndedBySignalOrMissingIsReported) {
  // Here $$ is meant to expand: the script sends the signal to itself. pelgo then reports 128 + 15
  // = 143, as shells do.
  root_.write("bin/pellow-ss", "#!/bin/sh\nkill -TERM $$\n");
  std::string out;
  EXPECT_EQ(pelgo("ss W1AW", &out), 128 + 15) << out;
  EXPECT_NE(out.find("signal 15"), std::string::npos) << out;
  // Only the program is gone and the data are still in place, so the failure and its message
  // concern the logger. It ends with 1, not with the 2 of a usage error.
  fs::remove(root_.file("bin/pellow-fd"));
  EXPECT_EQ(pelgo("fd W1AW", &out), 1) << out;
  EXPECT_NE(out.find("pellow-fd"), std::string::npos) << out;
}

TEST_F(Pelgo, DirIsEnteredAndMadeWhenMissing) {
  // --dir DIR and --dir=DIR, relative to where the launcher was started, made with parents.
  for (const char* form : {"--dir new/ss1", "--dir=new/ss1"}) {
    SCOPED_TRACE(form);
    fs::remove_all(root_.file("contest/new"));
    std::string out;
    EXPECT_EQ(pelgo(std::string("ss ") + form + " W1AW", &out), 42) << out;
    EXPECT_EQ(root_.read("contest/new/ss1/section.dat"), "sections\r\n");
    EXPECT_EQ(root_.read("contest/new/ss1/temp.$$$").size(), kHandoverBytes);
    EXPECT_NE(root_.read("contest/new/ss1/started.txt")
                  .find(fs::canonical(root_.file("contest/new/ss1")).string() + "\n"),
              std::string::npos);
    EXPECT_FALSE(fs::exists(root_.file("contest/started.txt"))) << "not the current directory";
    EXPECT_EQ(out.find("contest is kept in"), std::string::npos)
        << "a directory given is not named";
  }
  // A directory that cannot be made, or a path through a file: nothing is started.
  root_.write("contest/plain", "a file");
  for (const char* args : {"ss --dir plain W1AW", "ss --dir plain/sub W1AW"}) {
    std::string out;
    EXPECT_EQ(pelgo(args, &out), 1) << args << "\n" << out;
    EXPECT_NE(out.find("cannot make the directory plain"), std::string::npos) << out;
  }
  for (const char* args : {"ss W1AW --dir", "ss --dir= W1AW", "ss --dir a --dir b W1AW"}) {
    std::string out;
    EXPECT_EQ(pelgo(args, &out), 2) << args << "\n" << out;
  }
  EXPECT_FALSE(fs::exists(root_.file("contest/started.txt")));
}

// The launcher installed as <prefix>/bin/pellow, with stand-in loggers in the programs
// directory and the shipped data where `cmake --install` puts them.
class InstalledPelgo : public ::testing::Test {
 protected:
  void SetUp() override {
    bin_ = root_.file("prefix/bin");
    programs_ = bin_ + "/" PELLOW_PROGRAMS_FROM_BIN;
    const std::string data = bin_ + "/" PELLOW_DATA_FROM_BIN;
    for (const std::string& d : {bin_, programs_, data, root_.file("home"), root_.file("work")})
      fs::create_directories(d);
    fs::copy_file(bin_path("pelgo"), bin_ + "/pellow");
    for (const char* name : {"pellow-ss", "pellow-fd"}) {
      std::ofstream(programs_ + "/" + name)
          << "#!/bin/sh\n{ echo \"" << name << " $*\"; echo \"${PATH%%:*}\"; pwd; } > started.txt\n"
          << "exit 42\n";
      chmod((programs_ + "/" + name).c_str(), 0755);
    }
    std::ofstream(data + "/section.dat") << "installed sections\r\n";
    std::ofstream(data + "/prec.dat") << "ABMQSU\r\n";
    std::ofstream(data + "/screens.scr") << std::string(4000, 's');
  }
  // Runs the installed launcher in work/ with `env` (NAME=value words for env(1)), no
  // PELLOW_DATA_DIR and HOME in home/.
  int pellow(const std::string& env, const std::string& args, std::string* out) {
    return run_command(
        "cd " + root_.file("work") + " && env -u PELLOW_DATA_DIR -u XDG_DATA_HOME HOME=" +
            root_.file("home") + " " + env + " " + bin_ + "/pellow " + args + " </dev/null 2>&1",
        out);
  }
  TempDir root_;
  std::string bin_, programs_;
};

TEST_F(InstalledPelgo, KeepsTheContestInTheUsersDataDirectoryAndNamesItOnce) {
  struct Case {
    const char* env;
    const char* contest;
    const char* dir;  // under the test's root
  } cases[] = {
      {"", "ss", "home/.local/share/pellow/ss"},
      {"XDG_DATA_HOME=" XDG_MARK, "fd", "xdg/pellow/fd"},
      {"XDG_DATA_HOME=relative/data", "fd", "home/.local/share/pellow/fd"},  // not absolute
      {"XDG_DATA_HOME=", "ss", "home/.local/share/pellow/ss"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.env);
    fs::remove_all(root_.file("home/.local"));
    fs::remove_all(root_.file("xdg"));
    std::string env = c.env;
    if (const auto at = env.find(XDG_MARK); at != std::string::npos)
      env.replace(at, std::strlen(XDG_MARK), root_.file("xdg"));
    const std::string dir = root_.file(c.dir);
    std::string out;
    ASSERT_EQ(pellow(env, std::string(c.contest) + " W1AW", &out), 42) << out;
    EXPECT_NE(
        out.find("pellow: the contest is kept in " + dir + " (--dir DIR keeps one elsewhere)"),
        std::string::npos)
        << out;
    // The logger from the programs directory, which also comes first on PATH, runs in the
    // contest directory, made private to the user, with the installed data copied into it.
    EXPECT_EQ(root_.read(std::string(c.dir) + "/started.txt"),
              "pellow-" + std::string(c.contest) + " /@\n" + programs_ + "\n" +
                  fs::canonical(dir).string() + "\n");
    EXPECT_EQ(fs::status(dir).permissions() & fs::perms::all, fs::perms::owner_all);
    EXPECT_EQ(root_.read(std::string(c.dir) + "/screens.scr"), std::string(4000, 's'));
    EXPECT_EQ(std::string(c.contest) == "ss", fs::exists(dir + "/prec.dat"));
    EXPECT_FALSE(fs::exists(root_.file("work/temp.$$$")));
    // The next start finds it and says nothing about it.
    ASSERT_EQ(pellow(env, std::string(c.contest) + " W1AW", &out), 42) << out;
    EXPECT_EQ(out, "") << out;
  }
}

TEST_F(InstalledPelgo, DirTakesThePlaceOfTheUsersDirectory) {
  std::string out;
  ASSERT_EQ(pellow("", "fd K1ABC --dir fd2027", &out), 42) << out;
  EXPECT_EQ(root_.read("work/fd2027/section.dat"), "installed sections\r\n");
  EXPECT_NE(root_.read("work/fd2027/started.txt").find("pellow-fd /@\n" + programs_ + "\n"),
            std::string::npos);
  EXPECT_FALSE(fs::exists(root_.file("home/.local"))) << out;
  EXPECT_EQ(out, "");
}

TEST_F(InstalledPelgo, HelpAndVersionNameTheInstalledProgram) {
  std::string out;
  EXPECT_EQ(pellow("", "--version", &out), 0);
  EXPECT_EQ(out, "pellow (Pellow) " PELLOW_VERSION "\n");
  EXPECT_EQ(pellow("", "fd --help", &out), 0);
  EXPECT_EQ(out.rfind("usage: pellow ss|fd [CALL] [--dir DIR]", 0), 0u) << out;
  EXPECT_NE(out.find("without it $XDG_DATA_HOME/pellow/ss\n"
                     "             (or .../fd; by default ~/.local/share/pellow/ss)\n"),
            std::string::npos)
      << out;
  EXPECT_EQ(pellow("", "xx", &out), 2);
  EXPECT_NE(out.find("pellow: unknown logger 'xx'"), std::string::npos) << out;
  EXPECT_FALSE(fs::exists(root_.file("home/.local"))) << "nothing made for a usage error";
}

TEST(Companion, BothNamesRunAndSucceed) {
  EXPECT_EQ(run_command(bin_path("pel1.pgm")), 0);
  EXPECT_EQ(run_command(bin_path("pel2.pgm") + " /"), 0);
}

// The viewer stand-in in a directory holding the two documents.
class Viewer : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string manual;
    for (int i = 1; i <= 30; ++i) manual += "manual line " + std::to_string(i) + "\r\n";
    dir_.write("manual.doc", manual);
    dir_.write("printss.dat", "\r\x1b\x0fW1AW  123 A 99 CT \xC4\xC4\x1b\x12\r\n");
    dir_.write("printfd.dat", "\rK1ABC\t2A\r\n");
  }
  int view(const std::string& env, const std::string& arg, std::string* out,
           const std::string& keys = "") {
    return run_command("cd " + dir_.path() + " && printf '" + keys + "' | env " + env + " " +
                           bin_path("view.pgm") + " " + arg + " 2>&1",
                       out);
  }
  TempDir dir_;
};

TEST_F(Viewer, ShowsTheManualForOneAndTheResultsForFourWithThePager) {
  std::string out;
  EXPECT_EQ(view("PAGER=cat", "1", &out), 0);
  EXPECT_EQ(out.substr(0, 15), "manual line 1\r\n");
  EXPECT_NE(out.find("manual line 30"), std::string::npos);
  // The print results are a printer stream: the pager gets them as the paper shows them.
  EXPECT_EQ(view("PAGER=cat", "4", &out), 0);
  EXPECT_EQ(out, "W1AW  123 A 99 CT --\n");
  EXPECT_EQ(view("PAGER=cat", "--printed printfd.dat", &out), 0);
  EXPECT_EQ(out, "K1ABC   2A\n") << "a tab stops at column 8";
  // The pager's words are split at blanks and run without a shell.
  EXPECT_EQ(view("'PAGER=head -n 1'", "manual.doc", &out), 0);
  EXPECT_EQ(out, "manual line 1\r\n");
  // A pager that cannot be started gives way to the next viewer; no shell sees the text.
  view("'PAGER=cat;touch owned'", "4", &out);
  EXPECT_FALSE(fs::exists(dir_.file("owned")));
}

TEST_F(Viewer, PlainPagerWithoutLessPagesAndEndsOnQ) {
  std::string out;
  // No PAGER and no less on PATH: the viewer's own pager, a screen at a time.
  EXPECT_EQ(view("-u PAGER PATH=/nonexistent", "1", &out, "q"), 0);
  EXPECT_NE(out.find("manual line 1\n"), std::string::npos) << out;
  EXPECT_NE(out.find("manual line 23\n"), std::string::npos) << out;
  EXPECT_EQ(out.find("manual line 24\n"), std::string::npos) << "one screen, then q";
  EXPECT_NE(out.find("line 23 of 30"), std::string::npos) << out;
  EXPECT_EQ(view("-u PAGER PATH=/nonexistent", "1", &out, " "), 0);
  EXPECT_NE(out.find("manual line 30\n"), std::string::npos) << out;
  EXPECT_NE(out.find("End of manual.doc"), std::string::npos) << out;
  // A missing document and a wrong call are reported.
  EXPECT_EQ(view("-u PAGER PATH=/nonexistent", "nothere.txt", &out, "q"), 1);
  EXPECT_NE(out.find("cannot open nothere.txt"), std::string::npos) << out;
  EXPECT_EQ(run_command(bin_path("view.pgm") + " 2>&1", &out), 2);
}

// With SHELL=/bin/pwd the chosen program prints its directory, which proves that SHELL was run and
// the directory kept. Without SHELL the shell started reads its commands from standard input.
TEST(CommandInterpreter, BecomesTheUsersShellAndRefusesCommandLines) {
  TempDir dir;
  std::string out;
  EXPECT_EQ(run_command("cd " + dir.path() + " && SHELL=/bin/pwd " + bin_path("command.com"), &out),
            0);
  EXPECT_EQ(out, fs::canonical(dir.path()).string() + "\n");
  EXPECT_EQ(run_command("echo 'echo from-sh' | env -u SHELL " + bin_path("command.com"), &out), 0);
  EXPECT_EQ(out, "from-sh\n");
  // A command line ends with 1 and a message in place of being run.
  EXPECT_EQ(run_command(bin_path("command.com") + " /c 'touch owned' 2>&1", &out), 1);
  EXPECT_NE(out.find("not carried out"), std::string::npos);
}

}  // namespace

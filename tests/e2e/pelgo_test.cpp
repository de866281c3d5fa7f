// The launcher run as a process: a copy of pelgo beside stand-in loggers that record how they
// were started. Call sign from the command line or the prompt, data files copied but never
// overwritten, temp.$$$, PATH, the marker and switches, exit codes and usage errors.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/handover.h"
#include "scenario.h"

namespace fs = std::filesystem;

namespace {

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
    fs::create_directory(root_.file("data/sub"));  // only regular files are shipped
    root_.write("data/sub/inner", "x");
  }
  // Runs pelgo in the contest directory; output and error together.
  int pelgo(const std::string& args, std::string* out, const std::string& input = "",
            bool data_env = true) {
    std::string cmd = "cd " + root_.file("contest") + " && ";
    cmd += data_env ? "PELLOW_DATA_DIR=" + root_.file("data") + " " : "env -u PELLOW_DATA_DIR ";
    cmd += root_.file("bin/pelgo") + " " + args;
    if (input.empty())
      cmd += " </dev/null";
    else
      cmd = "printf '" + input + "' | { " + cmd + "; }";
    return run_command(cmd + " 2>&1", out);
  }
  std::string contest(const std::string& name) const { return root_.read("contest/" + name); }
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
  EXPECT_EQ(pelgo("ss w1aw /m -S", &out), 42) << out;
  const std::string expected = "pellow-ss /@ /m /s\n" + root_.file("bin") + "\n" +
                               fs::canonical(root_.file("contest")).string() + "\n" +
                               hex_of_call("W1AW") + "\n";
  EXPECT_EQ(contest("started.txt"), expected);
  EXPECT_EQ(contest("temp.$$$").size(), kHandoverBytes);
}

TEST_F(Pelgo, CopiesMissingDataFilesButNeverOverwrites) {
  root_.write("contest/section.dat", "my own edit");
  std::string out;
  EXPECT_EQ(pelgo("fd K9XYZ", &out), 42) << out;
  EXPECT_EQ(contest("section.dat"), "my own edit");
  EXPECT_EQ(contest("pelss.key"), std::string(83 * 8, 'k'));
  EXPECT_FALSE(fs::exists(root_.file("contest/sub")));
  EXPECT_EQ(contest("started.txt").substr(0, 13), "pellow-fd /@\n");
}

TEST_F(Pelgo, FindsTheDataBesideItsOwnDirectoryWithoutTheSetting) {
  std::string out;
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
  EXPECT_EQ(pelgo("ss /s", &out, "bad call!\\n\\nTOOLONGCALL\\n  ve3/k9xyz \\n"), 42) << out;
  std::size_t prompts = 0;
  for (std::size_t p = 0; (p = out.find("Station call sign: ", p)) != std::string::npos; ++p)
    ++prompts;
  EXPECT_EQ(prompts, 4u) << out;
  EXPECT_NE(out.find("1 to 10 letters, digits or '/'"), std::string::npos) << out;
  EXPECT_NE(contest("started.txt").find("pellow-ss /@ /s\n"), std::string::npos);
  EXPECT_NE(contest("started.txt").find(hex_of_call("VE3/K9XYZ")), std::string::npos);
}

TEST_F(Pelgo, EndOfInputAtThePromptEndsWithoutStarting) {
  std::string out;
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
  EXPECT_FALSE(fs::exists(root_.file("contest/started.txt")));
  std::string out;
  EXPECT_EQ(pelgo("--help", &out), 0);
  EXPECT_NE(out.find("usage: pelgo ss|fd"), std::string::npos);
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
  for (const char* args : {"ss W1AW --net host", "fd W1AW --net", "fd W1AW --station"}) {
    EXPECT_EQ(pelgo(args, &out), 2) << args << "\n" << out;
    EXPECT_NE(out.find("usage: pelgo ss|fd"), std::string::npos) << args;
  }
}

TEST_F(Pelgo, LoggerEndedBySignalOrMissingIsReported) {
  root_.write("bin/pellow-ss", "#!/bin/sh\nkill -TERM $$\n");
  std::string out;
  EXPECT_EQ(pelgo("ss W1AW", &out), 128 + 15) << out;
  EXPECT_NE(out.find("signal 15"), std::string::npos) << out;
  fs::remove(root_.file("bin/pellow-fd"));
  EXPECT_EQ(pelgo("fd W1AW", &out), 1) << out;
  EXPECT_NE(out.find("pellow-fd"), std::string::npos) << out;
}

TEST(Companion, BothNamesRunAndSucceed) {
  EXPECT_EQ(run_command(bin_path("pel1.pgm")), 0);
  EXPECT_EQ(run_command(bin_path("pel2.pgm") + " /"), 0);
}

}  // namespace

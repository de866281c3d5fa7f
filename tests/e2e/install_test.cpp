// The programs as a user installs them: `cmake --install` of this build into a temporary
// prefix and the installed launcher run in tmux (a contact logged, the files in the user's data
// directory, quit); the Debian package `cpack -G DEB` makes, read back with dpkg-deb (and
// lintian where it is installed); the manual pages rendered by man, each naming exactly the
// options its program's --help lists; --help and --version of the launcher and the tools.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "review/export.h"
#include "scenario.h"
#include "tmux.h"

namespace fs = std::filesystem;

namespace {

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool have(const char* program) {
  return run_command(std::string("command -v ") + program + " >/dev/null 2>&1") == 0;
}

// The files an installation holds, relative to its prefix, with the mode of each.
struct Installed {
  std::string path;
  unsigned mode;
};

std::vector<Installed> expected_files() {
  std::vector<Installed> files = {
      {"bin/pellow", 0755},
      {"bin/prn2txt", 0755},
      {"bin/kfdump", 0755},
      {"share/man/man1/pellow.1.gz", 0644},
      {"share/man/man1/prn2txt.1.gz", 0644},
      {"share/man/man1/kfdump.1.gz", 0644},
      {"share/doc/pellow/copyright", 0644},
      {"share/doc/pellow/changelog.gz", 0644},
      {"share/pellow/screens.scr", 0644},
  };
  for (const char* p :
       {"pellow-ss", "pellow-fd", "pel1.pgm", "pel2.pgm", "view.pgm", "command.com"})
    files.push_back({std::string("libexec/pellow/") + p, 0755});
  // Every regular file of the shipped data (not the sources of screens.scr), the broker's
  // set-up, and the scoreboard page (its MQTT client where the build has it).
  for (const auto& e : fs::directory_iterator(data_dir()))
    if (e.is_regular_file())
      files.push_back({"share/pellow/" + e.path().filename().string(), 0644});
  for (const char* p : {"broker/acl", "broker/pellow-fd.conf", "web/index.html",
                        "web/scoreboard.css", "web/score.js", "web/board.js"})
    files.push_back({std::string("share/pellow/") + p, 0644});
  if (fs::exists(std::string(PELLOW_BIN_DIR) + "/web/mqtt.min.js"))
    files.push_back({"share/pellow/web/mqtt.min.js", 0644});
  std::sort(files.begin(), files.end(),
            [](const Installed& a, const Installed& b) { return a.path < b.path; });
  return files;
}

// The regular files under `root`, relative to it, with their modes.
std::vector<Installed> files_under(const std::string& root) {
  std::vector<Installed> files;
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    if (e.is_directory()) continue;
    files.push_back(
        {fs::relative(e.path(), root).string(),
         static_cast<unsigned>(fs::symlink_status(e.path()).permissions() & fs::perms::mask)});
  }
  std::sort(files.begin(), files.end(),
            [](const Installed& a, const Installed& b) { return a.path < b.path; });
  return files;
}

std::string listing(const std::vector<Installed>& files) {
  std::string s;
  char mode[8];
  for (const auto& f : files) {
    std::snprintf(mode, sizeof mode, "%04o ", f.mode);
    s += mode + f.path + "\n";
  }
  return s;
}

// This build installed into a temporary prefix, once for the tests of this program.
class InstalledBuild : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    root_ = new TempDir;
    prefix_ = root_->file("prefix");
    install_rc_ =
        run_command(std::string(CMAKE_COMMAND) + " --install " + shell_quote(PELLOW_BIN_DIR) +
                        " --prefix " + shell_quote(prefix_) + " 2>&1",
                    &install_output_);
  }
  static void TearDownTestSuite() {
    delete root_;
    root_ = nullptr;
  }
  void SetUp() override { ASSERT_EQ(install_rc_, 0) << install_output_; }
  static TempDir* root_;
  static std::string prefix_, install_output_;
  static int install_rc_;
};
TempDir* InstalledBuild::root_ = nullptr;
std::string InstalledBuild::prefix_, InstalledBuild::install_output_;
int InstalledBuild::install_rc_ = -1;

TEST_F(InstalledBuild, PutsEachFileInItsPlace) {
  EXPECT_EQ(listing(files_under(prefix_)), listing(expected_files()));
  // The data installed are the shipped files and the reference pages the build compiled.
  EXPECT_EQ(root_->read("prefix/share/pellow/section.dat"), slurp(data_dir() + "/section.dat"));
  EXPECT_EQ(root_->read("prefix/share/pellow/screens.scr"),
            slurp(std::string(PELLOW_BIN_DIR) + "/data/screens.scr"));
}

// Types one contact from the Call field and adds it.
void log_contact(TmuxSession& t, const std::string& call, const std::string& numb,
                 const std::string& rest) {
  ASSERT_TRUE(t.send_text(call));
  ASSERT_TRUE(t.send_keys({"Tab"}));
  ASSERT_TRUE(t.send_text(numb));
  ASSERT_TRUE(t.send_keys({"Tab"}));
  ASSERT_TRUE(t.send_text(rest));
  ASSERT_TRUE(t.send_keys({"F3"}));
  ASSERT_TRUE(t.wait_for("QSO Added.")) << call << "\n" << t.describe();
}

TEST_F(InstalledBuild, TheInstalledLauncherRunsAContestInTheUsersDataDirectory) {
  const std::string home = root_->file("home"), work = root_->file("work");
  fs::create_directories(home);
  fs::create_directories(work);
  const std::string contest = home + "/.local/share/pellow/ss";
  // Started by name from PATH, in a directory of its own, with nothing of the build tree in
  // the environment: whatever it finds, it finds from where it was installed.
  const std::string command =
      "env -u PELLOW_DATA_DIR -u PELLOW_BIN_DIR -u XDG_DATA_HOME HOME=" + shell_quote(home) +
      " PATH=" + shell_quote(prefix_ + "/bin") +
      ":/usr/bin:/bin pellow ss W1AW; echo \"pellow-exit=$?\"; read x";
  TmuxSession t;
  ASSERT_TRUE(t.start(command, work, {"TERM=screen", "LANG=C.UTF-8", "LC_ALL=C.UTF-8"}))
      << t.error();
  ASSERT_TRUE(t.wait_for("Start New Contest.", 8000)) << t.describe();
  EXPECT_EQ(text_column(t.rows()[0], "Pellow-SS"), 26) << t.describe();
  ASSERT_TRUE(t.send_keys({"y"}));
  ASSERT_TRUE(t.wait_gone("Start New Contest.")) << t.describe();
  ASSERT_NO_FATAL_FAILURE(log_contact(t, "K1ABC", "12", "A99CT"));
  ASSERT_TRUE(t.wait_gone("QSO Added.")) << t.describe();
  // F1 reads the help copied from the installed data.
  ASSERT_TRUE(t.send_keys({"F1"}));
  ASSERT_TRUE(t.wait_for(" Help Screen ")) << t.describe();
  ASSERT_TRUE(t.send_keys({"Escape"}));
  ASSERT_TRUE(t.wait_gone(" Help Screen ")) << t.describe();
  ASSERT_TRUE(t.send_keys({"M-x"}));
  ASSERT_TRUE(t.wait_for("Quit Pellow-SS.")) << t.describe();
  ASSERT_TRUE(t.send_keys({"y"}));
  ASSERT_TRUE(t.wait_for("pellow-exit=0", 5000)) << t.describe();
  // The first start named the directory; it is on the shell's screen after the run (on two
  // rows of the pane, as the line is longer than 80).
  std::string shown = t.capture();
  shown.erase(std::remove(shown.begin(), shown.end(), '\n'), shown.end());
  EXPECT_NE(shown.find("pellow: the contest is kept in " + contest + " (--dir DIR keeps one"),
            std::string::npos)
      << t.describe();

  // The contest's files are in the user's data directory, none where it was started.
  for (const char* name : {"sweep.dat", "rigss.dat", "pelss.opt", "section.dat", "prec.dat",
                           "pelss.hlp", "pelss.key", "screens.scr", "manual.doc"})
    EXPECT_TRUE(fs::is_regular_file(contest + "/" + name)) << name;
  EXPECT_FALSE(fs::exists(contest + "/temp.$$$"));
  EXPECT_FALSE(fs::exists(contest + "/pelfd.hlp")) << "Field Day's own files stay out";
  EXPECT_TRUE(fs::is_empty(work));
  // The installed kfdump finds the contact in the log.
  std::string out;
  EXPECT_EQ(run_command(shell_quote(prefix_ + "/bin/kfdump") + " --table ss " +
                            shell_quote(contest + "/sweep.dat") + " 2>&1",
                        &out),
            0)
      << out;
  EXPECT_NE(out.find("K1ABC"), std::string::npos) << out;
  EXPECT_NE(out.find("\tCT"), std::string::npos) << out;
}

// The Debian package as `cpack -G DEB` makes it in the build tree, read back with dpkg-deb.
TEST(DebianPackage, HoldsTheInstallationUnderUsrWithItsDependenciesAndPassesLintian) {
  for (const char* tool : {"dpkg-deb", "dpkg-shlibdeps", "file"})
    if (!have(tool)) GTEST_SKIP() << tool << " not installed: the package is not built";
  TempDir out;
  std::string log;
  ASSERT_EQ(run_command(std::string(CMAKE_CPACK_COMMAND) + " -G DEB --config " +
                            shell_quote(std::string(PELLOW_BIN_DIR) + "/CPackConfig.cmake") +
                            " -B " + shell_quote(out.path()) + " 2>&1",
                        &log),
            0)
      << log;
  std::string arch;
  ASSERT_EQ(run_command("dpkg --print-architecture", &arch), 0);
  arch.pop_back();
  const std::string deb = out.file("pellow_" PELLOW_VERSION "_" + arch + ".deb");
  ASSERT_TRUE(fs::is_regular_file(deb)) << log;

  // The control fields.
  const auto field = [&](const char* name) {
    std::string value;
    run_command("dpkg-deb -f " + shell_quote(deb) + " " + name, &value);
    if (!value.empty() && value.back() == '\n') value.pop_back();
    return value;
  };
  EXPECT_EQ(field("Package"), "pellow");
  EXPECT_EQ(field("Version"), PELLOW_VERSION);
  EXPECT_EQ(field("Architecture"), arch);
  EXPECT_EQ(field("Section"), "hamradio");
  EXPECT_EQ(field("Priority"), "optional");
  EXPECT_NE(field("Maintainer").find('@'), std::string::npos);
  EXPECT_EQ(
      field("Description").rfind("contest loggers for the ARRL Sweepstakes and Field Day\n", 0),
      0u);
  // Depends names the libraries the programs link, each with its lowest version.
  const std::string depends = field("Depends");
  std::vector<std::string> libraries = {"libc6 (>= ", "libstdc++6 (>= ", "zlib1g (>= "};
  if (PELLOW_HAVE_NET) libraries.push_back("libmosquitto1 (>= ");
  if (PELLOW_HAVE_RIG) libraries.push_back("libhamlib4 (>= ");
  for (const auto& lib : libraries) EXPECT_NE(depends.find(lib), std::string::npos) << depends;
  EXPECT_EQ(depends.find("libmosquitto"),
            PELLOW_HAVE_NET ? depends.find("libmosquitto") : std::string::npos);
  EXPECT_EQ(depends.find("libhamlib"),
            PELLOW_HAVE_RIG ? depends.find("libhamlib") : std::string::npos);
  EXPECT_EQ(field("Suggests"), PELLOW_HAVE_NET ? "mosquitto" : "");

  // The files: the installation under /usr, owned by root, with the same modes.
  std::string contents;
  ASSERT_EQ(run_command("dpkg-deb -c " + shell_quote(deb), &contents), 0);
  std::vector<Installed> packed;
  static const std::regex line(R"(^([-d])([-rwx]{9}) (\S+)\s+\d+ \S+ \S+ \./(\S*)$)");
  std::size_t start = 0;
  for (std::size_t end; (end = contents.find('\n', start)) != std::string::npos; start = end + 1) {
    std::smatch m;
    const std::string row = contents.substr(start, end - start);
    ASSERT_TRUE(std::regex_match(row, m, line)) << row;
    EXPECT_EQ(m[3], "root/root") << row;
    if (m[1] == "d") {
      EXPECT_EQ(m[2], "rwxr-xr-x") << row;
      continue;
    }
    unsigned mode = 0;
    for (char c : m[2].str()) mode = mode << 1 | (c != '-');
    const std::string path = m[4];
    ASSERT_EQ(path.rfind("usr/", 0), 0u) << row;
    packed.push_back({path.substr(4), mode});
  }
  std::sort(packed.begin(), packed.end(),
            [](const Installed& a, const Installed& b) { return a.path < b.path; });
  EXPECT_EQ(listing(packed), listing(expected_files()));

  // The programs are stripped, the launcher (installed under another name) too; the changelog
  // is that of this version.
  ASSERT_EQ(run_command("dpkg-deb -x " + shell_quote(deb) + " " + shell_quote(out.file("x"))), 0);
  for (const char* program : {"bin/pellow", "bin/kfdump", "libexec/pellow/pellow-ss"}) {
    std::string kind;
    run_command("file -b " + shell_quote(out.file(std::string("x/usr/") + program)), &kind);
    EXPECT_NE(kind.find(", stripped"), std::string::npos) << program << ": " << kind;
  }
  std::string changelog;
  run_command("gzip -dc " + shell_quote(out.file("x/usr/share/doc/pellow/changelog.gz")),
              &changelog);
  EXPECT_EQ(changelog.rfind("pellow (" PELLOW_VERSION ") ", 0), 0u) << changelog;

  if (!have("lintian")) {
    std::printf("lintian not installed: the package is not checked by it\n");
    return;
  }
  std::string said;
  run_command("lintian " + shell_quote(deb) + " 2>&1", &said);
  std::string faults;
  start = 0;
  for (std::size_t end; (end = said.find('\n', start)) != std::string::npos; start = end + 1)
    if (said.compare(start, 3, "E: ") == 0 || said.compare(start, 3, "W: ") == 0)
      faults += said.substr(start, end - start + 1);
  EXPECT_EQ(faults, "") << said;
}

// The libraries loaded when their link starts are not among those the loader maps at the
// programs' start: a station with the radio and the network off never maps them.
TEST(ProgramLibraries, TheRigAndNetworkLibrariesAreNotNeededAtStart) {
  if (!have("readelf")) GTEST_SKIP() << "readelf (Debian binutils) not installed";
  for (const char* program : {"pellow-ss", "pellow-fd"}) {
    SCOPED_TRACE(program);
    std::string dynamic;
    ASSERT_EQ(run_command("readelf -d " + shell_quote(std::string(PELLOW_BIN_DIR) + "/" + program),
                          &dynamic),
              0);
    std::vector<std::string> needed;
    static const std::regex entry(R"(\(NEEDED\)\s+Shared library: \[([^\]]+)\])");
    for (auto m = std::sregex_iterator(dynamic.begin(), dynamic.end(), entry);
         m != std::sregex_iterator(); ++m)
      needed.push_back((*m)[1]);
    ASSERT_NE(std::find(needed.begin(), needed.end(), "libc.so.6"), needed.end()) << dynamic;
    for (const std::string& library : needed) {
      EXPECT_EQ(library.find("libhamlib"), std::string::npos) << library;
      EXPECT_EQ(library.find("libmosquitto"), std::string::npos) << library;
    }
  }
}

// --help and --version of the launcher and the tools, and their usage errors.
TEST(ProgramOptions, HelpAndVersionOnStandardOutputUsageErrorsOnStandardError) {
  const struct {
    const char* program;
    const char* wrong;  // a command line the program refuses
  } cases[] = {{"pelgo", "xx"}, {"prn2txt", "a b"}, {"kfdump", "--table nosuch f"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.program);
    const std::string bin = shell_quote(bin_path(c.program));
    std::string out;
    EXPECT_EQ(run_command(bin + " --version 2>/dev/null", &out), 0);
    EXPECT_EQ(out, std::string(c.program) + " (Pellow) " PELLOW_VERSION "\n");
    EXPECT_EQ(run_command(bin + " --help 2>/dev/null", &out), 0);
    EXPECT_EQ(out.rfind(std::string("usage: ") + c.program + " ", 0), 0u) << out;
    EXPECT_EQ(run_command(bin + " " + c.wrong + " </dev/null 2>/dev/null", &out), 2);
    EXPECT_EQ(out, "");
    EXPECT_EQ(run_command(bin + " " + c.wrong + " </dev/null 2>&1", &out), 2);
    EXPECT_NE(out.find(std::string("usage: ") + c.program), std::string::npos) << out;
  }
  // The version the loggers write into their exports is the one of the package.
  EXPECT_STREQ(kProgramVersion, PELLOW_VERSION);
}

// The options a text names: --word and the PC switches /m and /s.
std::set<std::string> options_in(const std::string& text) {
  std::set<std::string> found;
  static const std::regex option(R"((--[a-z][a-z-]*|(?:^|[\s\[|(])/[a-z](?=[\]\s,.|)]|$)))");
  for (std::sregex_iterator i(text.begin(), text.end(), option), end; i != end; ++i) {
    std::string o = (*i)[1];
    o.erase(0, o.find_first_of("-/"));
    found.insert(o);
  }
  return found;
}

std::string joined(const std::set<std::string>& s) {
  std::string out;
  for (const auto& e : s) out += e + " ";
  return out;
}

TEST(ManPages, EachRendersWithoutWarningsAndNamesTheOptionsOfItsProgram) {
  if (!have("man") || !have("groff"))
    GTEST_SKIP() << "man-db or groff not installed: the manual pages are not rendered";
  const struct {
    const char* page;
    const char* program;  // in the build tree
  } pages[] = {{"pellow", "pelgo"}, {"prn2txt", "prn2txt"}, {"kfdump", "kfdump"}};
  for (const auto& p : pages) {
    SCOPED_TRACE(p.page);
    TempDir scratch;
    // The compressed page as it is installed.
    const std::string file = std::string(PELLOW_BIN_DIR) + "/man/" + p.page + ".1.gz";
    std::string text;
    ASSERT_EQ(run_command("MANWIDTH=80 LC_ALL=C.UTF-8 man --warnings -E UTF-8 -P cat -l " +
                              shell_quote(file) + " 2>" + shell_quote(scratch.file("err")),
                          &text),
              0)
        << scratch.read("err");
    EXPECT_EQ(scratch.read("err"), "") << "warnings of the formatter";
    for (const char* section : {"NAME", "SYNOPSIS", "DESCRIPTION", "EXIT STATUS", "SEE ALSO"})
      EXPECT_NE(text.find("\n" + std::string(section) + "\n"), std::string::npos) << section;
    // The page and --help name the same options.
    std::string help;
    ASSERT_EQ(run_command(shell_quote(bin_path(p.program)) + " --help", &help), 0);
    std::set<std::string> in_help = options_in(help), in_page = options_in(text);
    in_help.insert({"--help", "--version"});
    EXPECT_EQ(joined(in_page), joined(in_help)) << text;
  }
}

}  // namespace

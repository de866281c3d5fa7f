// The network settings: net.fd read field by field with damaged values kept at their defaults,
// the launcher's switches, and the " Network " dialogue of the Options menu, which saves net.fd
// with mode 0600 and never shows the password.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "fieldday/contest.h"
#include "net/net_settings.h"
#include "net_support.h"
#include "shell/startup.h"

namespace {

// Checks how network settings are read, written, overridden by switches and edited on the screen.
// The first four tests call the net functions directly, two of them through tables in which a row
// holds one input and its expected result. The last one runs the whole program with scripted keys
// and judges it by saved screens, its output and the net.fd it leaves. The switches are
// environment variables and so shared by the whole process: a test that sets them has to clear
// them again.
TEST(NetSettings, AFileIsReadFieldByFieldAndDamageKeepsTheDefaults) {
  TempDir dir;
  struct Case {
    const char* what;
    std::string text;
    bool enabled;
    std::string host;
    int port;
    std::string station;
    bool damaged;
  };
  // Asked from the code instead of spelled out, so rows without a valid station compare with
  // whatever name it yields.
  const std::string dflt = net::default_station_name();
  // Damage costs only the field it is in: in the "bad port" row 70000 is refused and 1883 stays,
  // while on=1 and host=h from the same file are still taken.
  const Case cases[] = {
      {"all good", "on=1\nhost=fd-laptop.lan\nport=1884\nstation=STN-2\n", true, "fd-laptop.lan",
       1884, "STN-2", false},
      {"CR LF and comments", "# mine\r\non=1\r\nhost=10.0.0.5\r\n", true, "10.0.0.5", 1883, dflt,
       false},
      {"bad port", "on=1\nhost=h\nport=70000\n", true, "h", 1883, dflt, true},
      {"host with a blank", "on=1\nhost=a b\n", true, "", 1883, dflt, true},
      {"shell characters in the host", "host=$(rm -rf x)\n", false, "", 1883, dflt, true},
      {"station too long", "station=STATION99\n", false, "", 1883, dflt, true},
      {"on neither 0 nor 1", "on=yes\n", false, "", 1883, dflt, true},
      {"line without =", "garbage\n", false, "", 1883, dflt, true},
      {"a very long line", "host=" + std::string(5000, 'a') + "\n", false, "", 1883, dflt, true},
      {"control bytes in the password",
       std::string("password=a\x01"
                   "b\n"),
       false, "", 1883, dflt, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    dir.write("net.fd", c.text);
    // A new object for each row, so a field the file leaves out shows its default and not the
    // value of the row before.
    net::NetSettings s;
    std::string problem;
    // Damaged files must also return true; the damage is reported through the problem text, which
    // is compared with the row's last column below.
    ASSERT_TRUE(net::settings_read(dir.file("net.fd").c_str(), &s, &problem));
    EXPECT_EQ(s.enabled, c.enabled);
    EXPECT_EQ(s.host, c.host);
    EXPECT_EQ(s.port, c.port);
    EXPECT_EQ(s.station, c.station);
    EXPECT_EQ(!problem.empty(), c.damaged) << problem;
  }
  net::NetSettings s;
  // A missing file is the case that returns false. It also shows that the problem pointer may be
  // null.
  EXPECT_FALSE(net::settings_read(dir.file("missing").c_str(), &s, nullptr));
  EXPECT_FALSE(s.enabled);
}

// Fills the fields with values unlike the defaults, writes them and reads them into a second
// object, so a field lost on either way shows up as a difference.
TEST(NetSettings, WrittenPrivatelyAndReadBack) {
  TempDir dir;
  net::NetSettings s;
  s.enabled = true;
  s.host = "fd-laptop";
  s.port = 8883;
  s.station = "STN-3";
  s.user = "Group";
  // The blank and the second "=" are deliberate: the line becomes password=pa ss=word, and it
  // comes back whole only if the reader splits at the first "=" and keeps inner blanks.
  s.password = "pa ss=word";
  s.ca_file = "/etc/ssl/fd-ca.pem";
  ::umask(022);
  ASSERT_TRUE(net::settings_write(dir.file("net.fd").c_str(), s));
  struct stat st {};
  ASSERT_EQ(::stat(dir.file("net.fd").c_str(), &st), 0);
  // Under umask 022 a file created with the usual 0666 would end up as 0644, so 0600 shows that
  // the writer asks for the private mode itself.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  net::NetSettings back;
  std::string problem;
  ASSERT_TRUE(net::settings_read(dir.file("net.fd").c_str(), &back, &problem));
  EXPECT_TRUE(problem.empty()) << problem;
  EXPECT_EQ(back.host, s.host);
  EXPECT_EQ(back.port, s.port);
  EXPECT_EQ(back.station, s.station);
  EXPECT_EQ(back.user, s.user);
  EXPECT_EQ(back.password, s.password);
  EXPECT_EQ(back.ca_file, s.ca_file);
}

// Places a symbolic link first at net.fd and then at net.fd.new, while the path handed to the
// writer is net.fd both times. In either case the write has to fail, the file behind the link
// keeps its content and the link itself stays.
TEST(NetSettings, NeverWrittenThroughALink) {
  net::NetSettings s;
  s.password = "secret";
  for (const char* name : {"net.fd", "net.fd.new"}) {
    SCOPED_TRACE(name);
    TempDir dir, outside;
    outside.write("target", "outside");
    ASSERT_EQ(::symlink(outside.file("target").c_str(), dir.file(name).c_str()), 0);
    EXPECT_FALSE(net::settings_write(dir.file("net.fd").c_str(), s));
    EXPECT_EQ(outside.read("target"), "outside");
    struct stat st {};
    // lstat looks at the link itself; stat would follow it to the target, and the S_ISLNK check
    // could not succeed.
    ASSERT_EQ(::lstat(dir.file(name).c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
  }
}

TEST(NetSettings, TheLaunchersSwitchesTurnTheNetworkOnForOneRun) {
  struct Case {
    const char* net;
    const char* station;
    bool ok;
    std::string host;
    int port;
    std::string name;
  };
  // The good rows show that a station name is put in capitals, that a host without a port gets
  // 1883, and that without a station switch the name already set is kept. The refused rows cover
  // port 0, letters after the port, a host starting with "-", and station names that are too long
  // or hold a blank.
  const Case cases[] = {
      {"192.168.1.10", "stn2", true, "192.168.1.10", 1883, "STN2"},
      {"fd-laptop:1884", nullptr, true, "fd-laptop", 1884, "OLD"},
      {"host:0", nullptr, false, "", 0, ""},
      {"host:12x", nullptr, false, "", 0, ""},
      {"-oProxyCommand=x", nullptr, false, "", 0, ""},
      {"host", "TOO-LONG-NAME", false, "", 0, ""},
      {"host", "a b", false, "", 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.net);
    setenv(net::kNetSwitchVariable, c.net, 1);
    // The environment outlives a row: without the unset, the second row would still see "stn2"
    // from the first and not keep "OLD".
    if (c.station)
      setenv(net::kStationSwitchVariable, c.station, 1);
    else
      unsetenv(net::kStationSwitchVariable);
    net::NetSettings s;
    s.station = "OLD";
    std::string problem;
    EXPECT_EQ(net::settings_from_switches(&s, &problem), c.ok) << problem;
    if (c.ok) {
      EXPECT_TRUE(s.enabled);
      EXPECT_EQ(s.host, c.host);
      EXPECT_EQ(s.port, c.port);
      EXPECT_EQ(s.station, c.name);
    } else {
      // It is all or nothing: with "host" and "TOO-LONG-NAME" the host alone would do, yet the
      // network must stay off and the station unchanged.
      EXPECT_FALSE(s.enabled) << "left as it was";
      EXPECT_EQ(s.station, "OLD");
    }
  }
  // Cleared so that later tests in the same process do not start with these switches.
  unsetenv(net::kNetSwitchVariable);
  unsetenv(net::kStationSwitchVariable);
}

// Types the settings into the dialogue as a user would, then looks for the password in every place
// it could leak to: the screen during typing, after saving and at the end, and both output
// streams. The screens go to a second directory, apart from the contest's files.
TEST(NetSettings, TheDialogueSavesNetFdAndNeverShowsThePassword) {
  TempDir dir, shared;
  prepare_fd_contest(dir);
  dir.write("pelfd.opt", fd_options_bytes(5, 0, 0, 0.0));
  const std::string typing = shared.file("typing"), saved = shared.file("saved");
  ScenarioResult r = run_scenario(
      dir.path(),
      [&](HeadlessConsole& con) {
        // Switches inherited from the shell that started the tests must not reach this run.
        unsetenv(net::kNetSwitchVariable);
        unsetenv(net::kStationSwitchVariable);
        con.script({"y", "Esc", "O", "N"});
        // The two Tabs after the host pass over the port without typing, which is why the saved
        // file has 1883.
        con.script({"O", "N", "Del", "Tab", "Broker.Lan", "Tab", "Tab", "STN-9", "Del", "Del",
                    "Del", "Tab", "fd", "Tab", "F4"});
        con.type("s3cret");
        // save_screen only builds a step; the second pair of parentheses runs it here. It has to
        // come before Enter, while the password is still being typed.
        save_screen(typing)(con);
        con.script({"Enter", "F2"});
        save_screen(saved)(con);
        con.script({"Space", "Alt+X"});
        con.type("y");
      },
      fd_program);
  EXPECT_EQ(r.exit_code, 0) << r.screen_text();
  std::string screen_typing;
  {
    std::ifstream in(typing);
    std::ostringstream s;
    s << in.rdbuf();
    screen_typing = s.str();
  }
  // Six asterisks for the six characters of "s3cret". Finding them proves that the password field
  // was on the screen, without which the next check would show little.
  EXPECT_NE(screen_typing.find("******"), std::string::npos) << screen_typing;
  EXPECT_EQ(screen_typing.find("s3cret"), std::string::npos);
  std::string screen_saved;
  {
    std::ifstream in(saved);
    std::ostringstream s;
    s << in.rdbuf();
    screen_saved = s.str();
  }
  EXPECT_NE(screen_saved.find("Network settings saved."), std::string::npos) << screen_saved;
  EXPECT_EQ(r.screen_text().find("s3cret"), std::string::npos);
  const std::string file = dir.read("net.fd");
  // Compared as one block, so the order of the lines counts too. The host keeps its capitals, the
  // empty cafile is still written, and the password stands in plain text, which is why the 0600
  // check below matters.
  EXPECT_NE(file.find("on=1\nhost=Broker.Lan\nport=1883\nstation=STN-9\nuser=fd\n"
                      "password=s3cret\ncafile=\n"),
            std::string::npos)
      << file;
  struct stat st {};
  ASSERT_EQ(::stat(dir.file("net.fd").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(r.out.find("s3cret"), std::string::npos);
  EXPECT_EQ(r.err.find("s3cret"), std::string::npos);
}

}  // namespace

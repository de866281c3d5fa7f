// The radio settings file, the launcher's --rig and the CW messages file with its fields.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "radio/cw_messages.h"
#include "radio/radio_settings.h"

namespace {

// Checks how the radio settings, the rig switch and the CW messages are read, written and
// expanded. Each fixture test works in its own temporary directory, made the current one, so the
// short file names never touch real settings. The tests write raw text, read it through the radio
// functions, and compare both the values and the problem text. A recurring rule is that damaged
// input is named while the values already held stay in place. The last test needs no files and
// expands message fields through a callback.
class InTempDir : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the X characters in place, so the name must be a writable array and not a
    // string literal.
    char name[] = "/tmp/pellow-radio-XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    dir_ = name;
    ASSERT_EQ(chdir(dir_.c_str()), 0);
  }
  void TearDown() override {
    // The environment outlives a test in the same process, so a switch left set would reach the
    // next one.
    unsetenv(radio::kRigSwitchVariable);
    std::system(("rm -rf " + dir_).c_str());
  }
  static void write(const char* name, const std::string& text) {
    std::ofstream(name, std::ios::binary) << text;
  }
  std::string dir_;
};

using RadioSettingsFile = InTempDir;

TEST_F(RadioSettingsFile, WhatIsWrittenReadsBackTheSame) {
  radio::RadioSettings s;
  s.rig = radio::RigKind::model;
  s.model = 1035;
  s.device = "/dev/ttyUSB0";
  s.baud = 38400;
  s.rig_host = "shack-pc";
  s.rig_port = 4533;
  s.keyer = radio::KeyerKind::daemon;
  s.keyer_host = "192.168.1.20";
  s.keyer_port = 6790;
  s.wpm = 32;
  ASSERT_TRUE(radio::radio_settings_write("radio.ss", s));
  radio::RadioSettings r;
  std::string problem;
  ASSERT_TRUE(radio::radio_settings_read("radio.ss", &r, &problem));
  EXPECT_EQ(problem, "");
  // Comparing the written form covers every field it contains; the checks below name a few
  // directly.
  EXPECT_EQ(radio::radio_settings_text(r), radio::radio_settings_text(s));
  EXPECT_EQ(r.model, 1035);
  EXPECT_EQ(r.device, "/dev/ttyUSB0");
  EXPECT_EQ(r.keyer, radio::KeyerKind::daemon);
  EXPECT_EQ(r.wpm, 32);
}

TEST_F(RadioSettingsFile, DamagedValuesKeepTheirDefaultsAndAreNamed) {
  // A bad value is no read failure: the call returns true, names the problem and leaves the
  // defaults. The last case is well formed line by line but incomplete as a whole, and the rig
  // choice falls back too.
  const struct {
    const char* text;
    const char* problem;
  } cases[] = {
      {"rig=sometimes\n", "a bad rig"},
      {"wpm=99\n", "a bad wpm"},
      {"wpm=-3\n", "a bad wpm"},
      {"baud=12345\n", "a bad baud"},
      {"device=/etc/passwd\n", "a bad device"},
      {"device=/dev/../etc/shadow\n", "a bad device"},
      {"rig_host=a;rm -rf /\n", "a bad rig_host"},
      {"keyer_port=0\n", "a bad keyer_port"},
      {"no equals sign\n", "a damaged line"},
      {"rig=model\n", "no rig model or device"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    write("radio.ss", c.text);
    radio::RadioSettings r;
    std::string problem;
    ASSERT_TRUE(radio::radio_settings_read("radio.ss", &r, &problem));
    EXPECT_EQ(problem, c.problem);
    EXPECT_EQ(radio::radio_settings_text(r), radio::radio_settings_text(radio::RadioSettings{}));
  }
  radio::RadioSettings r;
  EXPECT_FALSE(radio::radio_settings_read("missing.ss", &r, nullptr));
  // Without a line break the 100000 bytes are a single line, so the problem is named once.
  write("radio.ss", std::string(100000, '\x01'));
  std::string problem;
  EXPECT_TRUE(radio::radio_settings_read("radio.ss", &r, &problem));
  EXPECT_EQ(problem, "a damaged line");
}

TEST_F(RadioSettingsFile, TheLaunchersRigSwitchTurnsTheRigServerOnForOneRun) {
  radio::RadioSettings s;
  std::string problem;
  // With the variable unset the call succeeds and changes nothing.
  EXPECT_TRUE(radio::radio_settings_from_switch(&s, &problem));
  EXPECT_EQ(s.rig, radio::RigKind::off);
  setenv(radio::kRigSwitchVariable, "localhost:4533", 1);
  EXPECT_TRUE(radio::radio_settings_from_switch(&s, &problem));
  EXPECT_EQ(s.rig, radio::RigKind::server);
  EXPECT_EQ(s.rig_host, "localhost");
  EXPECT_EQ(s.rig_port, 4533);
  // `s` still holds the port of the call before, so a bare host has to bring the default port with
  // it.
  setenv(radio::kRigSwitchVariable, "rigpc", 1);
  EXPECT_TRUE(radio::radio_settings_from_switch(&s, &problem));
  EXPECT_EQ(s.rig_host, "rigpc");
  EXPECT_EQ(s.rig_port, radio::kDefaultRigPort);
  // The host has a blank and the port exceeds 65535. The refusal quotes the whole value and leaves
  // the settings as they were.
  setenv(radio::kRigSwitchVariable, "rig pc:70000", 1);
  radio::RadioSettings kept;
  EXPECT_FALSE(radio::radio_settings_from_switch(&kept, &problem));
  EXPECT_EQ(problem, "--rig rig pc:70000: not HOST[:PORT]");
  EXPECT_EQ(kept.rig, radio::RigKind::off);
}

using CwMessagesFile = InTempDir;

TEST_F(CwMessagesFile, ReadsTheKeysItHoldsAndKeepsTheDefaultsOfTheRest) {
  radio::CwMessages m = {"CQ", "EXCH", "TU", "MY", "?", "AGN", "NR?", "SECT?"};
  // Four lines are damaged: F9 is beyond the eight messages, F2 has no equals sign, F4 carries 70
  // characters and F5 holds a control character. The comment line is not counted, and the carriage
  // return after F1 is not part of its text.
  write("cwmsg.ss", "# messages\r\nF1=CQ SS $MYCALL\r\nF3=TU $MYCALL SS\nF9=nine\nF2\nF4=" +
                        std::string(70, 'A') + "\nF5=bell\x07\n");
  std::string problem;
  ASSERT_TRUE(radio::cw_messages_read("cwmsg.ss", &m, &problem));
  EXPECT_EQ(problem, "a damaged line, a damaged line, a damaged line, a damaged line");
  EXPECT_EQ(m[0], "CQ SS $MYCALL");
  EXPECT_EQ(m[1], "EXCH");
  EXPECT_EQ(m[2], "TU $MYCALL SS");
  EXPECT_EQ(m[3], "MY");
  EXPECT_EQ(m[4], "?");
  ASSERT_TRUE(radio::cw_messages_write("cwmsg.ss", m));
  // Starting from empty messages proves that all eight come from the file.
  radio::CwMessages back = {};
  ASSERT_TRUE(radio::cw_messages_read("cwmsg.ss", &back, &problem));
  EXPECT_EQ(back, m);
}

TEST(CwExpand, FillsTheFieldsItKnowsAndDropsTheOthers) {
  // Returning false means the field is unknown, while an empty value is a known field with nothing
  // in it. The comparisons are in upper case, yet "$nr" and "$mycall" must match, so names arrive
  // here in upper case.
  const radio::CwField field = [](std::string_view name, std::string* value) {
    if (name == "MYCALL") {
      *value = "W1AW        ";
    } else if (name == "NR") {
      *value = "  12";
    } else if (name == "CALL") {
      *value = "";
    } else {
      return false;
    }
    return true;
  };
  // Padding around a value is trimmed: "  12" becomes "12". A double dollar gives one dollar sign,
  // so "$$5 $" becomes "$5 ", and the lone one at the end is dropped and reported. In "NR?$NR?"
  // the question mark ends the field name and stays in the text.
  const struct {
    const char* text;
    const char* out;
    const char* unknown;
  } cases[] = {
      {"CQ SS $MYCALL $MYCALL", "CQ SS W1AW W1AW", ""},
      {"$nr A $mycall 74 CT", "12 A W1AW 74 CT", ""},
      {"TU $CALL", "TU ", ""},
      {"$FOO $MYCALL", " W1AW", "$FOO"},
      {"$$5 $", "$5 ", "$"},
      {"NR?$NR?", "NR?12?", ""},
  };
  for (const auto& c : cases) {
    std::string unknown;
    EXPECT_EQ(radio::cw_expand(c.text, field, &unknown), c.out) << c.text;
    EXPECT_EQ(unknown, c.unknown) << c.text;
  }
}

}  // namespace

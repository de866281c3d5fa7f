// The rig link against a real rig server on a free loopback port with the library's dummy
// rig: the reading follows the rig, tuning reaches it, and a server that stops and comes back
// is noticed and taken up again by itself.
#include <gtest/gtest.h>

#include <string>

#include "ports.h"
#include "radio/rig_link.h"
#include "radio_support.h"

namespace {

// Runs the rig link against a real server process and checks what it reports from both sides. The
// fixture picks a port, starts the server and stops it again; the tests change the rig with a
// separate client program and then poll the link's reading until it agrees. Tuning goes the other
// way, from the link to the rig, and the client confirms it. The tests after the fixture need no
// server, only the library.
class RigServer : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!radio::rig_available()) GTEST_SKIP() << "built without the rig control library";
    if (!radio_test::rig_tools_installed())
      GTEST_SKIP() << "rigctld and rigctl (Debian libhamlib-utils) are not installed";
    port_ = free_loopback_port();
    start_server();
  }
  // This also runs after a skip in SetUp; server_ is then still -1, which end_program ignores. The
  // link is stopped before its server goes away.
  void TearDown() override {
    radio::rig_stop();
    radio_test::end_program(server_);
  }
  void start_server() {
    server_ = radio_test::start_rig_server(port_);
    ASSERT_GT(server_, 0) << "the rig server did not start";
  }
  // Runs rigctl against the server: true when it succeeded; its output in `out`.
  bool rigctl(std::vector<std::string> command, std::string* out = nullptr) {
    return radio_test::rigctl(port_, std::move(command), out);
  }
  std::string address() const { return "127.0.0.1:" + std::to_string(port_); }
  bool reads(long long hz, const char* mode) {
    // Connection, frequency and mode must match in one and the same reading, so a half-updated
    // state does not count.
    return radio_test::within(3000, [&] {
      const radio::RigReading r = radio::rig_reading();
      return r.connected && r.hz == hz && r.mode == mode;
    });
  }

  int port_ = 0;
  pid_t server_ = -1;
};

TEST_F(RigServer, TheReadingFollowsTheRigAndTuningReachesIt) {
  ASSERT_TRUE(rigctl({"F", "14035000", "M", "CW", "500"}));
  std::string problem;
  ASSERT_TRUE(radio::rig_start({radio::rig_server_model(), address(), 0}, &problem)) << problem;
  EXPECT_TRUE(reads(14035000, "CW"));
  ASSERT_TRUE(rigctl({"F", "7030000"}));
  EXPECT_TRUE(reads(7030000, "CW"));
  EXPECT_STREQ(radio_mode_now(), "CW");
  // The link reports a mode class rather than the rig's own mode name: USB becomes PH, and PKTUSB
  // below becomes DG.
  ASSERT_TRUE(rigctl({"M", "USB", "2400"}));
  EXPECT_TRUE(reads(7030000, "PH"));
  EXPECT_STREQ(radio_mode_now(), "PH");
  ASSERT_TRUE(rigctl({"M", "PKTUSB", "2400"}));
  EXPECT_TRUE(reads(7030000, "DG"));
  EXPECT_STREQ(radio_mode_now(), "DG");
  radio::rig_tune(21025000);
  EXPECT_TRUE(reads(21025000, "DG"));
  // The link's own reading could agree with itself, so a separate client asks the server as well.
  std::string freq;
  ASSERT_TRUE(rigctl({"f"}, &freq));
  EXPECT_EQ(freq, "21025000\n");
}

TEST_F(RigServer, AServerThatStopsIsMarkedAndTakenUpAgainByItself) {
  ASSERT_TRUE(rigctl({"F", "3550000", "M", "CW", "500"}));
  ASSERT_TRUE(radio::rig_start({radio::rig_server_model(), address(), 0}, nullptr));
  ASSERT_TRUE(reads(3550000, "CW"));
  radio_test::end_program(server_);
  // The pid has been reaped. Resetting it keeps TearDown from signalling a number the system may
  // have given to another process.
  server_ = -1;
  EXPECT_TRUE(radio_test::within(5000, [] { return !radio::rig_reading().connected; }));
  const radio::RigReading away = radio::rig_reading();
  EXPECT_TRUE(away.running);
  EXPECT_EQ(away.hz, 0);
  EXPECT_NE(away.problem, "");
  EXPECT_STREQ(radio_mode_now(), "") << "no rig read: no mode";
  // Tuning while it is away is not kept for later.
  radio::rig_tune(7000000);
  // The server returns on the same port, because the link still holds the old address. The new
  // frequency differs from both the earlier 3550000 and the 7000000 requested while it was away,
  // so the last check shows a fresh reading.
  start_server();
  ASSERT_TRUE(rigctl({"F", "3560000", "M", "CW", "500"}));
  EXPECT_TRUE(radio_test::within(10000, [] { return radio::rig_reading().connected; }));
  EXPECT_TRUE(reads(3560000, "CW"));
}

TEST_F(RigServer, NothingListeningIsToldAndStoppingDoesNotWait) {
  const int nobody = free_loopback_port();
  ASSERT_TRUE(radio::rig_start(
      {radio::rig_server_model(), "127.0.0.1:" + std::to_string(nobody), 0}, nullptr));
  // The link counts as running while it has no connection. Waiting for the problem to move on from
  // "opening" makes sure that the first attempt has ended.
  EXPECT_TRUE(radio_test::within(3000, [] {
    const radio::RigReading r = radio::rig_reading();
    return r.running && !r.connected && r.problem != "opening";
  }));
  radio::rig_stop();
  EXPECT_FALSE(radio::rig_reading().running);
  EXPECT_STREQ(radio_mode_now(), "");
}

TEST(RigModels, TheLibrarysListHoldsItsDummyAndServerModels) {
  if (!radio::rig_available()) GTEST_SKIP() << "built without the rig control library";
  const std::vector<radio::RigModel> models = radio::rig_models();
  bool dummy = false, server = false;
  for (const radio::RigModel& m : models) {
    // Model 1 is the one start_rig_server passes to the server.
    dummy |= m.number == 1;
    server |= m.number == radio::rig_server_model();
  }
  EXPECT_TRUE(dummy);
  EXPECT_TRUE(server);
  EXPECT_GT(models.size(), 100u);
}

TEST(RigModeClass, TheLibrarysModeNames) {
  // An empty name and NONE give an empty class, not a default mode.
  const struct {
    const char* name;
    const char* mode;
  } cases[] = {{"CW", "CW"},  {"CWR", "CW"}, {"USB", "PH"},  {"LSB", "PH"},
               {"AM", "PH"},  {"FM", "PH"},  {"RTTY", "DG"}, {"PKTUSB", "DG"},
               {"PSK", "DG"}, {"FT8", "DG"}, {"", ""},       {"NONE", ""}};
  for (const auto& c : cases) EXPECT_EQ(radio::rig_mode_class(c.name), c.mode) << c.name;
}

}  // namespace

// The keyer daemon's requests, byte for byte against a UDP listener of the test, and one run
// against the real daemon with its dummy keying device.
#include "radio/keyer.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "ports.h"
#include "radio_support.h"

namespace {

using Listener = radio_test::UdpListener;

const std::string kEsc = "\x1b";

TEST(Keyer, SendsTheDaemonsRequestsByteForByte) {
  Listener daemon;
  std::string problem;
  ASSERT_TRUE(radio::keyer_open("127.0.0.1", daemon.port(), 28, &problem)) << problem;
  EXPECT_EQ(daemon.next(), kEsc + "228");
  // A message: the reply request with its number, then the text.
  ASSERT_TRUE(radio::keyer_send("CQ SS W1AW"));
  EXPECT_EQ(daemon.next(), kEsc + "h1");
  EXPECT_EQ(daemon.next(), "CQ SS W1AW");
  // A second one while the first is sent waits behind it.
  ASSERT_TRUE(radio::keyer_send("TU W1AW"));
  EXPECT_EQ(daemon.next(), kEsc + "h2");
  EXPECT_EQ(daemon.next(), "TU W1AW");
  EXPECT_EQ(radio::keyer_state().waiting, 2);
  // The daemon answers the first: one left.
  daemon.answer("h1\r\n");
  EXPECT_TRUE(radio_test::within(2000, [] { return radio::keyer_state().waiting == 1; }));
  // The speed, clipped to what the daemon takes.
  radio::keyer_set_speed(35);
  EXPECT_EQ(daemon.next(), kEsc + "235");
  radio::keyer_set_speed(99);
  EXPECT_EQ(daemon.next(), kEsc + "260");
  EXPECT_EQ(radio::keyer_state().wpm, 60);
  // Abort: the daemon's abort request, and nothing waits any more.
  radio::keyer_abort();
  EXPECT_EQ(daemon.next(), kEsc + "4");
  EXPECT_EQ(radio::keyer_state().waiting, 0);
  radio::keyer_close();
  EXPECT_FALSE(radio::keyer_send("CQ"));
  EXPECT_FALSE(radio::keyer_state().open);
}

TEST(Keyer, AMessageNeverAnsweredCountsAsSentOnceItsTimeIsLongPast) {
  Listener silent;
  ASSERT_TRUE(radio::keyer_open("127.0.0.1", silent.port(), 60, nullptr));
  ASSERT_TRUE(radio::keyer_send("E"));
  EXPECT_EQ(radio::keyer_state().waiting, 1);
  // "E" at 60 wpm is 200 ms by the estimate; three seconds more and it is taken as sent.
  EXPECT_TRUE(radio_test::within(6000, [] { return radio::keyer_state().waiting == 0; }));
  radio::keyer_close();
}

TEST(Keyer, AHostThatIsNoHostIsRefused) {
  std::string problem;
  EXPECT_FALSE(radio::keyer_open("bad host;", 6789, 24, &problem));
  EXPECT_EQ(problem, "keyer host not found");
  EXPECT_FALSE(radio::keyer_state().open);
}

TEST(Keyer, TheRealDaemonAnswersEachMessageWhenItIsSent) {
  if (!radio_test::on_path("cwdaemon")) GTEST_SKIP() << "cwdaemon is not installed";
  const int port = free_loopback_port();
  const radio_test::Started daemon({radio_test::find_program("cwdaemon"), "-n", "-d", "null", "-x",
                                    "n", "-p", std::to_string(port), "-y", "n"});
  ASSERT_GT(daemon.pid(), 0);
  ASSERT_TRUE(radio::keyer_open("127.0.0.1", port, 60, nullptr));
  // The daemon may not listen yet: send until it answers.
  bool answered = false;
  for (int i = 0; i < 10 && !answered; ++i) {
    radio::keyer_abort();
    if (!radio::keyer_send("E E")) {
      radio_test::within(200, [] { return false; });
      continue;
    }
    answered = radio_test::within(1500, [] { return radio::keyer_state().waiting == 0; });
  }
  EXPECT_TRUE(answered);
  ASSERT_TRUE(radio::keyer_send("TEST"));
  ASSERT_TRUE(radio::keyer_send("TU"));
  EXPECT_EQ(radio::keyer_state().waiting, 2);
  EXPECT_TRUE(radio_test::within(3000, [] { return radio::keyer_state().waiting == 0; }));
  radio::keyer_close();
}

TEST(CwText, KeepsWhatTheKeyerCanSend) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"cq ss w1aw", "CQ SS W1AW"},
      {"  5nn   tu\t", "5NN TU"},
      {"K1ABC/3 ? .,=", "K1ABC/3 ? .,="},
      {"++fast-- <*(!&>~", "++FAST-- <*(!&>~"},
      {"\x1b"
       "4abort\x1b",
       "4ABORT"},
      {"caf\xc3\xa9 #1 @home", "CAF 1 HOME"},
  };
  for (const auto& c : cases) EXPECT_EQ(radio::cw_text(c.in), c.out) << c.in;
  EXPECT_EQ(radio::cw_text(std::string(500, 'E')).size(), 200u);
  // PARIS at 20 wpm: 5 characters and a blank, 54 units of 60 ms.
  EXPECT_EQ(radio::cw_duration_ms("PARIS ", 20), 54 * 60);
}

}  // namespace

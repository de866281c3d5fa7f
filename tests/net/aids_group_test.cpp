// Check partial and the call history of a Field Day group: the contacts another station logged
// are listed as the call is typed, worked on their band in the worked colour, and Make Call
// History writes them beside the station's own.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "net/group_log.h"
#include "net_support.h"

namespace {

std::string slurp(const std::string& path) {
  std::ifstream in(path);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Writes the list's first two rows (the call and its attribute) into `path`.
StationStep list_rows(const std::string& path) {
  return [path](HeadlessConsole& con) {
    con.wait_until(
        [path, &con] {
          std::ofstream out(path);
          for (int row = 17; row <= 18; ++row)
            out << con.row_text(row).substr(36, 10) << "|" << int(con.attr_at(36, row)) << "\n";
          return true;
        },
        1);
  };
}

TEST(NetGroupAids, TheGroupsContactsAreListedWorkedOnTheirBandAndWrittenToTheHistory) {
  TestBroker broker;
  if (!broker.available()) GTEST_SKIP() << broker.why_not();
  TempDir a, b, shared;
  prepare_fd_contest(a);
  prepare_fd_contest(b);
  b.write("MASTER.SCP", "N0CAX\n");
  const std::string a_done = shared.file("a_done"), on_20 = shared.file("on_20"),
                    on_40 = shared.file("on_40");
  ScenarioRun run_a = start_station(
      a, broker.address(), "STN-A",
      {keys(FdKeys().contact("N0CALL", "3A", "CT", "20", "", "", "").key("Space")),
       make_marker(a_done), wait_marker(shared.file("b_done")), keys(FdKeys().quit())});
  ScenarioRun run_b = start_station(
      b, broker.address(), "STN-B",
      {wait_marker(a_done), pause_until([] { return net::group_count() == 1; }),
       // Band 20, back to Call, then part of the call.
       keys(FdKeys().key("Up").key("Up").text("20").key("Tab").key("Tab").text("0CA")),
       list_rows(on_20),
       keys(FdKeys().key("F9").key("Up").key("Up").text("40").key("Tab").key("Tab").text("0CA")),
       list_rows(on_40), keys(FdKeys().key("F9").key("Esc").text("L").text("M").key("Enter")),
       make_marker(shared.file("b_done")), keys(FdKeys().quit())});
  finish_scenario(run_a);
  finish_scenario(run_b);
  const std::string rows20 = slurp(on_20), rows40 = slurp(on_40);
  ASSERT_EQ(rows20.substr(0, 11), "N0CALL    |") << rows20;
  ASSERT_EQ(rows20.substr(rows20.find('\n') + 1, 11), "N0CAX     |") << rows20;
  const auto attr = [](const std::string& rows, int n) {
    std::size_t at = 0;
    for (int i = 0; i < n; ++i) at = rows.find('\n', at) + 1;
    return std::stoi(rows.substr(rows.find('|', at) + 1));
  };
  EXPECT_NE(attr(rows20, 0), attr(rows20, 1)) << "worked by the group on 20";
  EXPECT_EQ(attr(rows40, 0), attr(rows40, 1)) << "not on 40: " << rows40;
  EXPECT_EQ(b.read("callhist.csv"), "Call,Class,Sect\r\nN0CALL,3A,CT\r\n");
}

}  // namespace

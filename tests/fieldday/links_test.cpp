// Symbolic links planted in a Field Day contest directory under the names Pellow-FD writes:
// nothing is written through them and they stay as they are.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "fd_support.h"

namespace {

bool is_link(const TempDir& dir, const std::string& name) {
  struct stat st;
  return lstat(dir.file(name).c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

// Logs a contact, sends it to the results file (Choose QSOs, Sect, F3), changes the message
// time (Options, Adjust Time), exports the log (Logs, Export QSOs, F2) and quits. Where
// nothing stands in the way (`plain`), the print reads a key per contact. (The network
// settings' own test plants links under net.fd and net.fd.new.)
FdKeys busy_run(bool plain) {
  FdKeys k;
  k.text("y").contact("K1ABC", "2A", "CT", "20", "", "", "");
  k.key("Esc").text("P").text("C").key("Down").key("Down").key("Enter").key("F3");
  if (plain) k.key("F9");
  k.key("Esc").key("Esc");  // the list, then the menu
  k.key("Esc").text("O").text("A").key("Down").key("Enter");
  // The dialogue from Mode on: CW, LOW, the category, transmitter and call as offered, then
  // class and section.
  k.key("Esc").key("Esc").text("L").text("E").key("Enter").key("Tab").text("CW").key("Tab").text(
      "LOW");
  for (int i = 0; i < 4; ++i) k.key("Tab");
  k.text("2A").key("Tab").text("CT").key("F2");
  return k.quit();
}

TEST(FdPlantedLinks, NothingIsWrittenThroughALinkUnderAnyNameTheProgramWrites) {
  const std::vector<std::string> names = {"field.jnl",     "rigfd.jnl",     "pelfd.opt",
                                          "pelfd.opt.new", "note.fd",       "note.fd.new",
                                          "printfd.dat",   "field.log.new", "export.fd"};
  TempDir dir, outside;
  prepare_fd_contest(dir);
  for (const std::string& name : names) {
    outside.write(name, "outside file " + name + "\n");
    ASSERT_EQ(symlink(outside.file(name).c_str(), dir.file(name).c_str()), 0) << name;
  }
  const ScenarioResult r = run_fd(dir, busy_run(false));
  EXPECT_EQ(r.exit_code, 0) << r.screen_text();
  ASSERT_EQ(dump_fd_log(dir).size(), 1u) << "the contact is logged all the same";
  for (const std::string& name : names) {
    EXPECT_EQ(outside.read(name), "outside file " + name + "\n") << name << " was written";
    EXPECT_TRUE(is_link(dir, name)) << name << " is no longer the link";
  }
  EXPECT_FALSE(dir.exists("field.adi")) << "the export did not stop at field.log";

  // The same run without the links writes every one of those files.
  TempDir plain;
  prepare_fd_contest(plain);
  const ScenarioResult p = run_fd(plain, busy_run(true));
  ASSERT_EQ(p.exit_code, 0) << p.screen_text();
  for (const char* name : {"pelfd.opt", "note.fd", "printfd.dat", "field.log", "export.fd"})
    EXPECT_TRUE(plain.exists(name)) << name;
  EXPECT_EQ(plain.read("pelfd.opt").at(3), 4) << "the message time chosen";
}

}  // namespace

// Symbolic links planted in the contest directory under the names the program writes: nothing
// is written through them, they stay as they are, and the operator is told their names.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "ss_support.h"

namespace {

bool is_link(const TempDir& dir, const std::string& name) {
  struct stat st;
  return lstat(dir.file(name).c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

// Logs a contact, sends it to the results file (Choose QSOs, Section, F3), changes the message
// time (Options, Adjust Time), exports the log (Logs, Export QSOs, F2) and quits.
// A print that goes ahead reads a key per contact (to let the operator stop it): `printing`
// gives it one.
Keys busy_run(bool printing) {
  Keys k;
  k.text("y").contact("K1ABC", "1", "A", "99", "CT", "", "", "20", "");
  k.key("Esc").text("P").text("C");
  for (int i = 1; i < 5; ++i) k.key("Down");
  k.key("Enter").key("F3");
  if (printing) k.key("F9");
  k.key("Esc").key("Esc");  // the list, then the menu
  k.key("Esc").text("O").text("A").key("Down").key("Enter");
  // The dialogue from Mode on: CW, LOW, the category and transmitter as offered, the call,
  // then precedence, check and section (each field moves on once full).
  k.key("Esc").key("Esc").text("L").text("E").key("Tab").text("CW").key("Tab").text("LOW");
  for (int i = 0; i < 4; ++i) k.key("Tab");
  k.text("A").text("99").text("CT").key("F2");
  return k.quit();
}

TEST(PlantedLinks, NothingIsWrittenThroughALinkUnderAnyNameTheProgramWrites) {
  const std::vector<std::string> names = {
      "sweep.jnl",   "rigss.jnl", "pelss.opt",     "pelss.opt.new", "note.ss",   "note.ss.new",
      "printss.dat", "sweep.log", "sweep.log.new", "sweep.adi.new", "export.ss", "export.ss.new"};
  TempDir dir, outside;
  prepare_contest(dir);
  for (const std::string& name : names) {
    outside.write(name, "outside file " + name + "\n");
    ASSERT_EQ(symlink(outside.file(name).c_str(), dir.file(name).c_str()), 0) << name;
  }
  const ScenarioResult r = run_ss(dir, busy_run(false));
  EXPECT_EQ(r.exit_code, 0) << r.screen_text();
  ASSERT_EQ(dump_log(dir).size(), 1u) << "the contact is logged all the same";
  for (const std::string& name : names) {
    EXPECT_EQ(outside.read(name), "outside file " + name + "\n") << name << " was written";
    EXPECT_TRUE(is_link(dir, name)) << name << " is no longer the link";
  }
  EXPECT_FALSE(dir.exists("sweep.adi")) << "the export did not stop at sweep.log";

  // The same run without the links writes every one of those files.
  TempDir plain;
  prepare_contest(plain);
  const ScenarioResult p = run_ss(plain, busy_run(true));
  ASSERT_EQ(p.exit_code, 0) << p.screen_text();
  for (const char* name : {"pelss.opt", "note.ss", "printss.dat", "sweep.log", "export.ss"})
    EXPECT_TRUE(plain.exists(name)) << name;
  EXPECT_EQ(plain.read("pelss.opt").at(3), 4) << "the message time chosen";
}

TEST(PlantedLinks, ARecordFileThatIsALinkEndsTheStartWithASentence) {
  TempDir source;
  prepare_contest(source);
  ASSERT_EQ(run_ss(source, Keys().text("y").contact("W1AW", "1").quit()).exit_code, 0);
  for (const char* name : {"sweep.dat", "rigss.dat"}) {
    SCOPED_TRACE(name);
    TempDir dir, outside;
    prepare_contest(dir);
    const std::string bytes = source.read(name);
    outside.write("target", bytes);
    ASSERT_EQ(symlink(outside.file("target").c_str(), dir.file(name).c_str()), 0);
    const ScenarioResult r = run_ss(dir, Keys().text("y").contact("K1ABC", "2").quit());
    EXPECT_EQ(r.exit_code, 255);
    EXPECT_NE(r.out.find(std::string(name) + " is a link: it is left as it is"), std::string::npos)
        << r.out;
    EXPECT_EQ(outside.read("target"), bytes) << "written through the link";
    EXPECT_TRUE(is_link(dir, name));
  }
}

TEST(PlantedLinks, ALinkIsToldByItsName) {
  for (const char* name : {"sweep.jnl", "pelss.opt.new"}) {
    SCOPED_TRACE(name);
    TempDir dir, outside;
    prepare_contest(dir);
    dir.write("pelss.opt", options_bytes(5, 0.0, 0.0));  // a box waits for a key
    outside.write("target", "outside");
    ASSERT_EQ(symlink(outside.file("target").c_str(), dir.file(name).c_str()), 0);
    // The start question: the journal is opened and the options written at the start; the
    // link is told before the first key of QSO entry. The script ends at the box.
    const ScenarioResult r = run_ss(dir, Keys().text("y"));
    EXPECT_TRUE(screen_has(r, std::string(name) + " is a link.")) << r.screen_text();
    EXPECT_EQ(outside.read("target"), "outside");
  }
}

}  // namespace

// No two source files of the programs include each other: the check over the tree with its
// short list of pairs let through, and what the check tells of a tree built to hold each kind
// of pair and each fault of the list.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "scenario.h"

namespace {

// Runs the check over `tree` with the pairs let through listed in `allowed`; its exit status,
// and what it told in *out.
int check(const std::string& tree, const std::string& allowed, std::string* out) {
  return run_command(std::string(PELLOW_CMAKE) + " -DSOURCE='" + tree + "' -DALLOWED='" + allowed +
                         "' -P '" PELLOW_SOURCE_DIR "/cmake/check_pairs.cmake' 2>&1",
                     out);
}

TEST(Pairs, NoTwoSourceFilesIncludeEachOther) {
  std::string out;
  EXPECT_EQ(check(PELLOW_SOURCE_DIR, PELLOW_SOURCE_DIR "/cmake/include_pairs.txt", &out), 0) << out;
  // The list of pairs let through only shrinks.
  const std::size_t at = out.find(" include each other (");
  ASSERT_NE(at, std::string::npos) << out;
  EXPECT_LE(std::atoi(out.c_str() + at + 21), 4) << out;
}

TEST(Pairs, TheCheckTellsEachPairAndEachFaultOfTheList) {
  // Each case lives in a folder of its own (a module at the top of src/ aside), so what the
  // check tells of it can be told apart.
  struct File {
    const char* path;  // under src/
    const char* includes;
  };
  struct Case {
    const char* what;
    std::vector<File> files;
    const char* allowed;  // a line of the list, or nullptr
    const char* told;     // what the check must tell, or nullptr for nothing of `seen`
    const char* seen;     // what names the case in the check's output
  };
  const std::vector<Case> cases = {
      {"each source file includes the other's header",
       {{"one/a.cpp", "one/b.h"}, {"one/a.h", ""}, {"one/b.cpp", "one/a.h"}, {"one/b.h", ""}},
       nullptr,
       "one/a <-> one/b: one/a.cpp includes one/b.h and one/b.cpp includes one/a.h",
       "one/"},
      {"two headers include each other",
       {{"two/c.h", "three/d.h"}, {"three/d.h", "two/c.h"}},
       nullptr,
       "three/d <-> two/c: three/d.h includes two/c.h and two/c.h includes three/d.h",
       "two/"},
      {"a header of one and the source of the other",
       {{"four/e.h", "four/f.h"}, {"four/f.h", ""}, {"four/f.cpp", "four/e.h"}},
       nullptr,
       "four/e <-> four/f",
       "four/"},
      {"in angle brackets",
       {{"five/g.cpp", "<five/h.h>"},
        {"five/h.h", ""},
        {"five/h.cpp", "five/g.h"},
        {"five/g.h", ""}},
       nullptr,
       "five/g <-> five/h",
       "five/"},
      {"a file at the top of src",
       {{"main_six.cpp", "six/m.h"},
        {"main_six.h", ""},
        {"six/m.h", ""},
        {"six/m.cpp", "main_six.h"}},
       nullptr,
       "main_six <-> six/m",
       "six/"},
      {"one way only",
       {{"seven/i.cpp", "seven/j.h"}, {"seven/j.h", ""}, {"seven/j.cpp", "seven/j.h"}},
       nullptr,
       nullptr,
       "seven/"},
      {"a file and its own header",
       {{"eight/k.cpp", "eight/k.h"}, {"eight/k.h", ""}},
       nullptr,
       nullptr,
       "eight/"},
      {"headers that are not in the tree",
       {{"nine/l.cpp", "nine/gone.h"}, {"nine/n.cpp", "<vector>"}},
       nullptr,
       nullptr,
       "nine/"},
      {"a pair let through, named either way round",
       {{"ten/p.cpp", "ten/q.h"}, {"ten/p.h", ""}, {"ten/q.cpp", "ten/p.h"}, {"ten/q.h", ""}},
       "ten/q ten/p: the two share one buffer",
       nullptr,
       "ten/"},
      {"a pair let through that is none any more",
       {{"eleven/r.cpp", "eleven/s.h"}, {"eleven/s.h", ""}},
       "eleven/r eleven/s: they used to share a table",
       "eleven/r <-> eleven/s no longer include each other: take the line out",
       "eleven/"},
      {"a pair let through without a reason",
       {{"twelve/t.cpp", "twelve/u.h"},
        {"twelve/t.h", ""},
        {"twelve/u.cpp", "twelve/t.h"},
        {"twelve/u.h", ""}},
       "twelve/t twelve/u:",
       "twelve/t <-> twelve/u is let through without a reason",
       "twelve/"},
      {"a line of the list that names no pair",
       {},
       "thirteen: whatever",
       "\"thirteen: whatever\" is not \"FOLDER/NAME FOLDER/NAME: reason\"",
       "thirteen"},
  };

  TempDir dir;
  // Writes the tree of the cases for which `keep` holds, and their lines of the list.
  auto write_tree = [&](const std::string& tree, bool (*keep)(const Case&)) {
    std::string allowed = "# pairs let through\n\n";
    for (const Case& c : cases) {
      if (!keep(c)) continue;
      for (const File& f : c.files) {
        const std::string path = dir.file(tree + "/src/" + f.path);
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::string text = "// a file\n";
        if (*f.includes == '<')
          text += std::string("#include ") + f.includes + "\n";
        else if (*f.includes)
          text += std::string("#include \"") + f.includes + "\"\n";
        dir.write(tree + "/src/" + f.path, text + "int x;\n");
      }
      if (c.allowed) allowed += std::string(c.allowed) + "\n";
    }
    dir.write(tree + ".txt", allowed);
  };

  write_tree("all", [](const Case&) { return true; });
  std::string out;
  EXPECT_NE(check(dir.file("all"), dir.file("all.txt"), &out), 0) << out;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.told)
      EXPECT_NE(out.find(c.told), std::string::npos) << out;
    else
      EXPECT_EQ(out.find(c.seen), std::string::npos) << out;
  }
  EXPECT_NE(out.find("5 pair(s) of source files include each other, 3 fault(s) in the list"),
            std::string::npos)
      << out;

  // The cases that tell nothing make a tree that passes.
  write_tree("sound", [](const Case& c) { return c.told == nullptr; });
  EXPECT_EQ(check(dir.file("sound"), dir.file("sound.txt"), &out), 0) << out;
  EXPECT_NE(out.find("(1 pair(s) let through)"), std::string::npos) << out;
}

}  // namespace

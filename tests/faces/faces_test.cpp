// The faces of the source folders: the tree includes no header of another folder that is not
// on that folder's face, and the check tells every include that is not.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "scenario.h"

namespace {

// Runs the check over `tree` with the faces listed in `faces`; its exit status, and what it
// told in *out.
int check(const std::string& tree, const std::string& faces, std::string* out) {
  return run_command(std::string(PELLOW_CMAKE) + " -DSOURCE='" + tree + "' -DFACES='" + faces +
                         "' -P '" PELLOW_SOURCE_DIR "/cmake/check_faces.cmake' 2>&1",
                     out);
}

TEST(Faces, EveryIncludeOfTheTreeStaysOnTheFaceOfItsFolder) {
  std::string out;
  EXPECT_EQ(check(PELLOW_SOURCE_DIR, PELLOW_FACES_LIST, &out), 0) << out;
  EXPECT_NE(out.find("faces kept by "), std::string::npos) << out;
}

TEST(Faces, TheRecordFileEngineShowsOnlyItsOneHeader) {
  // The list the build keeps names keyfile.h alone for the engine, and the places that may
  // reach the rest of it.
  std::string faces;
  std::FILE* f = std::fopen(PELLOW_FACES_LIST, "r");
  ASSERT_NE(f, nullptr);
  char line[4096];
  while (std::fgets(line, sizeof line, f)) faces += line;
  std::fclose(f);
  EXPECT_NE(faces.find("\nrecfile: keyfile.h\ntests recfile:\n"), std::string::npos) << faces;
  EXPECT_NE(faces.find("\ninner recfile: tests/recfile tests/fuzz bench/recfile\n"),
            std::string::npos)
      << faces;
}

TEST(Faces, TheCheckTellsEachIncludeOffAFaceAndPassesTheOthers) {
  TempDir dir;
  dir.write("faces.txt",
            "alpha: open.h\n"
            "tests alpha: tested.h test_too.h\n"
            "beta: shown.h\n"
            "inner alpha: tests/alpha\n");
  struct Case {
    const char* file;
    const char* include;
    bool told;
  };
  const Case cases[] = {
      {"src/beta/user.cpp", "alpha/open.h", false},             // on the face
      {"src/beta/user.h", "alpha/inner.h", true},               // off the face, in a header
      {"src/alpha/own.cpp", "alpha/inner.h", false},            // the folder's own file
      {"src/alpha/open.h", "alpha/inner.h", true},              // a face header reaching off it
      {"src/alpha/tested.h", "alpha/open.h", false},            // a test header reaching the face
      {"src/alpha/test_too.h", "alpha/inner.h", true},          // or reaching off both
      {"src/alpha/inner.h", "alpha/tested.h", false},           // an inner header reaching anything
      {"src/alpha/up.cpp", "beta/hidden.h", true},              // the other way round
      {"tests/alpha/engine_test.cpp", "alpha/inner.h", false},  // an inner place
      {"tests/alphabet/x_test.cpp", "alpha/inner.h", true},     // not the inner place
      {"tests/beta/b_test.cpp", "alpha/inner.h", true},         // a test of another folder
      {"tools/tool/tool.cpp", "<alpha/inner.h>", true},         // angle brackets
      {"bench/b/b.cpp", "../src/alpha/inner.h", true},          // climbing out
      {"tests/beta/tested_test.cpp", "alpha/tested.h", false},  // kept for the tests
      {"bench/beta/tested.cpp", "alpha/tested.h", false},       // and the benchmarks
      {"src/beta/tested.cpp", "alpha/tested.h", true},          // not for the programs
      {"tools/tool/tested.cpp", "alpha/tested.h", true},        // nor the tools
      {"src/beta/climb.cpp", "../alpha/inner.h", true},
      {"tests/beta/helper_test.cpp", "../alpha/alpha_support.h", false},  // tests share helpers
      {"src/beta/local.cpp", "local.h", false},                           // no folder named
      {"src/beta/std.cpp", "<vector>", false},                            // the standard library
      {"src/beta/gamma.cpp", "gamma/any.h", false},      // no face listed: not a folder
      {"tests/fixtures/x.cpp", "alpha/inner.h", false},  // fixtures are not code
  };
  for (const Case& c : cases) {
    const std::string path = dir.file(std::string("tree/") + c.file);
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    const std::string inc = c.include[0] == '<' ? c.include : std::string("\"") + c.include + "\"";
    dir.write(std::string("tree/") + c.file, "// a file\n#include " + inc + "\nint x;\n");
  }
  std::string out;
  EXPECT_NE(check(dir.file("tree"), dir.file("faces.txt"), &out), 0) << out;
  int told = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " " + c.include);
    const bool seen = out.find(std::string(c.file) + ": ") != std::string::npos;
    EXPECT_EQ(seen, c.told) << out;
    told += c.told;
  }
  EXPECT_NE(out.find(std::to_string(told) + " include(s) outside the faces"), std::string::npos)
      << out;

  // The same tree without the includes that are told passes.
  for (const Case& c : cases)
    if (c.told) std::filesystem::remove(dir.file(std::string("tree/") + c.file));
  EXPECT_EQ(check(dir.file("tree"), dir.file("faces.txt"), &out), 0) << out;
}

}  // namespace

// The rig control library is mapped only when a rig link starts or its models are listed;
// a library that is missing or lacks a function is told as the rig's state and the program
// goes on. A program of its own: the library, once loaded, stays loaded for the process.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "radio/rig_link.h"

namespace {

bool library_mapped() {
  std::ifstream maps("/proc/self/maps");
  std::stringstream text;
  text << maps.rdbuf();
  return text.str().find("libhamlib") != std::string::npos;
}

TEST(RigLibrary, IsMappedOnlyWhenNeededAndAMissingOneIsTold) {
  if (!radio::rig_available()) GTEST_SKIP() << "built without the rig control library";
  // The radio off: reading, stopping and the server's model number touch nothing of it.
  radio::rig_stop();
  EXPECT_FALSE(radio::rig_reading().running);
  EXPECT_GT(radio::rig_server_model(), 0);
  EXPECT_FALSE(library_mapped());

  const struct {
    const char* soname;  // what the library is looked for by
    const char* problem;
  } cases[] = {
      {"libpellow-no-such-rig-library.so.4", "rig library not found"},
      {"libz.so.1", "rig library too old"},  // there, but without the rig functions
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.soname);
    radio::rig_library_name(c.soname);
    std::string problem;
    EXPECT_FALSE(radio::rig_start({radio::rig_server_model(), "127.0.0.1:1", 0}, &problem));
    EXPECT_EQ(problem, c.problem);
    const radio::RigReading r = radio::rig_reading();
    EXPECT_FALSE(r.running);
    EXPECT_FALSE(r.connected);
    EXPECT_EQ(r.problem, c.problem);
    // Tuning and CW requests are dropped, not queued for a link that does not run.
    radio::rig_tune(14025000);
    radio::rig_send_morse("TEST");
    EXPECT_EQ(radio::rig_reading().problem, c.problem);
    // The models are not listed either.
    EXPECT_TRUE(radio::rig_models(&problem).empty());
    EXPECT_EQ(problem, c.problem);
    // Stopping the radio forgets the problem.
    radio::rig_stop();
    EXPECT_EQ(radio::rig_reading().problem, "");
    EXPECT_FALSE(library_mapped());
  }

  // The real library, found by its versioned name, lists its models once asked.
  radio::rig_library_name("libhamlib.so.4");
  std::string problem = "unset";
  EXPECT_FALSE(radio::rig_models(&problem).empty());
  EXPECT_EQ(problem, "");
  EXPECT_TRUE(library_mapped());
  // Once loaded it stays: another name no longer changes what the link uses.
  radio::rig_library_name("libpellow-no-such-rig-library.so.4");
  EXPECT_FALSE(radio::rig_models().empty());
}

}  // namespace

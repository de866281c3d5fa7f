// Fuzz target: the data files the programs read at start-up (section.dat, prec.dat and the help
// file's topic index with a topic selected) made of the input bytes.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "log/log_files.h"
#include "platform/console.h"
#include "platform/headless.h"
#include "screen/help.h"
#include "sweepstakes/qso_record.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static HeadlessConsole con;
  static bool ready = false;
  if (!ready) {
    char dir[] = "/tmp/pellow-fuzz-XXXXXX";
    if (!mkdtemp(dir) || chdir(dir) != 0) std::abort();
    pc_install_console(&con);
    ready = true;
  }
  for (const char* name : {"section.dat", "fuzz.hlp", "prec.dat"}) {
    std::FILE* f = std::fopen(name, "wb");
    if (!f) std::abort();
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
  read_section_file("section.dat");
  read_prec_file("prec.dat");
  help_load("fuzz.hlp");
  help_select(size > 9 ? reinterpret_cast<const char*>(data) + 1 : "qso     ", 1, 1);
  help_unload();
  return 0;
}

// Fuzz target: the data files the programs read (section.dat, prec.dat, the options file, the
// key legends and the help file's topic index with a topic selected) made of the input bytes.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "log/log_files.h"
#include "platform/console.h"
#include "platform/headless.h"
#include "screen/help.h"
#include "shell/message.h"
#include "shell/startup.h"
#include "sweepstakes/qso_record.h"
#include "sweepstakes/rules.h"
#include "sweepstakes/ss_log.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static HeadlessConsole con;
  static bool ready = false;
  if (!ready) {
    char dir[] = "/tmp/pellow-fuzz-XXXXXX";
    if (!mkdtemp(dir) || chdir(dir) != 0) std::abort();
    pc_install_console(&con);
    shell_install(sweepstakes_rules);
    log_rules = &sweepstakes_log;
    ready = true;
  }
  for (const char* name : {"section.dat", "fuzz.hlp", "prec.dat", "pelss.opt", "pelss.key"}) {
    std::FILE* f = std::fopen(name, "wb");
    if (!f) std::abort();
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
  read_section_file("section.dat");
  read_prec_file("prec.dat");
  ss_read_options();
  message_time = 1;  // a box about a bad legend shows its time instead of waiting for a key
  for (int record = 0; record < 8; record++) draw_key_legend(record);
  help_load("fuzz.hlp");
  help_select(size > 9 ? reinterpret_cast<const char*>(data) + 1 : "qso     ", 1, 1);
  help_unload();
  return 0;
}

// Fuzz target: the data files the programs read (section.dat, prec.dat, the options file, the
// key legends and the help file's topic index with a topic selected) made of the input bytes.
#include <cstdint>

#include "fuzz_support.h"
#include "screen/help.h"
#include "shell/message.h"
#include "sweepstakes/qso_record.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz_start_program();
  fuzz_write_files(data, size, {"section.dat", "fuzz.hlp", "prec.dat", "pelss.opt", "pelss.key"});
  read_section_file("section.dat");
  read_prec_file("prec.dat");
  options_file(0);
  sweepstakes::contest.counts.options_read();
  message_time = 1;  // a box about a bad legend shows its time instead of waiting for a key
  for (int record = 0; record < 8; record++) draw_key_legend(record);
  help_load("fuzz.hlp");
  help_select(size > 9 ? reinterpret_cast<const char*>(data) + 1 : "qso     ", 1, 1);
  help_unload();
  return 0;
}

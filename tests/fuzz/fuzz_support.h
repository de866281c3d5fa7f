// Fuzz support: the first call of a target that runs the program's screens goes into a fresh
// temporary directory with a headless console and Pellow-SS's rules installed; every call
// writes the input bytes into the files it names.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>

#include "app/app.h"
#include "log/log_files.h"
#include "platform/console.h"
#include "platform/headless.h"
#include "platform/pcfile.h"
#include "shell/startup.h"
#include "sweepstakes/contest.h"
#include "sweepstakes/ss_log.h"

// Once per process: the directory, the console, the rules; files written without flushes.
inline void fuzz_start_program() {
  static HeadlessConsole con;
  static bool ready = false;
  if (ready) return;
  char dir[] = "/tmp/pellow-fuzz-XXXXXX";
  if (!mkdtemp(dir) || chdir(dir) != 0) std::abort();
  pc_install_console(&con);
  pc_file_set_durable(false);
  app_install(sweepstakes::contest);
  ready = true;
}

// Writes the input bytes as each of the files.
inline void fuzz_write_files(const std::uint8_t* data, std::size_t size,
                             std::initializer_list<const char*> names) {
  for (const char* name : names) {
    std::FILE* f = std::fopen(name, "wb");
    if (!f) std::abort();
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
}

// The running contest and its installation.
#include "log/contest.h"

#include "shell/options.h"

const Contest* current_contest = nullptr;

void contest_install(const Contest& c) {
  current_contest = &c;
  program_texts = &c.texts;
  options_layout = c.options;
}

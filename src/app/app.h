// The driver of both programs: the command line, the call sign handed over in temp.$$$, the
// terminal, the start-up steps in their order and the main loop between QSO entry, the notepad
// and the menu bar; and the quit steps.
#pragma once

#include "log/contest.h"

// Makes `contest` the running one and installs the toolkit's upward hooks and the handler of
// termination requests.
void app_install(const Contest& contest);
// The program: command line, temp.$$$, console, start-up, then the main loop; never returns
// (the result type serves the programs' main).
int app_main(const Contest& contest, int argc, char** argv);
// The quit steps without the question: the contest stopped, the companion program, the notepad
// saved, the clock set back, the options written, the files closed, temp.$$$ deleted; never
// returns.
[[noreturn]] void quit_steps();

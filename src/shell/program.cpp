// The state of the running program and the hook of the step trace.
#include "shell/program.h"

#include "shell/step_trace.h"

const ProgramTexts* program_texts = nullptr;
void (*clock_leave_hook)() = nullptr;
void (*clock_back_hook)() = nullptr;
void (*rebuild_screen_hook)() = nullptr;
void (*step_trace)(const char* step, int value) = nullptr;
int launcher_variant = 0;
char call_used[kCallUsedBytes] = "";
char screen_mode = 0;
int menu_result = 1;
int menu_open = 0;
double date_tick_mark = 0;

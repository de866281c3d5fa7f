// A record of the program's steps as they run: the start-up steps, the activities the main
// loop enters, the operating-time steps around the companion and the shell, and the quit steps.
// Nothing is recorded unless the hook is set (a diagnosis, a test).
#pragma once

// Called with the step's name and its argument (0 for a step without one) as the step begins;
// the closing step is reported with the result of the close.
extern void (*step_trace)(const char* step, int value);

inline void trace_step(const char* step, int value = 0) {
  if (step_trace) step_trace(step, value);
}

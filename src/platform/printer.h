// The printer device (PRN, LPT1): raw bytes appended to lpt1.prn in the current directory, or
// piped to the command line named by the environment variable PELLOW_PRINTER (run by
// /bin/sh -c; its output is discarded). The device opens on first use and stays open until
// pc_printer_close, which ends a print job; after a failure it stays not ready until then.
#pragma once

#include <cstddef>

// Writes raw bytes to the printer; returns the number written (0 on failure).
std::size_t pc_printer_write(const void* bytes, std::size_t count);
// Writes a zero-terminated string to the printer; returns 0 on success, -1 on failure.
int pc_printer_puts(const char* text);
// True when the printer is "selected": the device is open or can be opened, no write has
// failed since, and a printer command is still running.
bool pc_printer_ready();
// Flushes and closes the device (pipe: waits for the command to end). Returns 0 when the job
// went through, -1 when a write failed or the printer command ended with a non-zero status.
int pc_printer_close();

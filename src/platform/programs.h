// Starting outside programs and the DOS command lines the program runs, carried out on Linux.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// Results of pc_dos_command besides 0 (done).
inline constexpr int kDosFailed = 1;   // the operation failed: a missing file, a name in use
inline constexpr int kDosRefused = 2;  // the line was refused: unknown command or a bad name

// Runs the program `name` with the arguments `args` (nullptr-terminated, not counting the
// name), searched as pc_find_program does (never in the current directory) and started
// directly, never through a shell: a file without a #! line that the system cannot run is
// not started (-1).
// "command.com" (never given arguments) and "view.pgm" are the stand-ins installed beside the
// programs when they are found; otherwise "command.com" is the user's shell ($SHELL, else
// /bin/sh) and "view.pgm" the pager ($PAGER, else less, else more) on its arguments, "1"
// standing for manual.doc and "4" for printss.dat. The terminal is handed over while it runs
// and taken back (and redrawn) afterwards; SIGINT and SIGQUIT are ignored meanwhile. A `note`
// is written as a line of its own to the terminal's normal screen once it is handed over,
// before the program starts (bright white on blue when standard output is a terminal).
// Returns its exit code (128 + the signal number when a signal ended it), or -1 at once,
// without touching the terminal, when it is not found; -1 also when it cannot be started.
int pc_run_program(const char* name, const char* const* args, const char* note = nullptr);

// The executable a program name stands for: a name with '/' as it is, otherwise the directory
// of the running program (where the stand-ins are installed), then each absolute entry of
// PATH; a directory that is the current one (the contest directory) is never searched, nor
// are relative PATH entries. Empty when there is none.
std::string pc_find_program(const std::string& name);
// The words of `text` split at blanks and tabs (no quoting: nothing is ever given to a shell).
std::vector<std::string> pc_split_words(const char* text);

// Carries out one DOS command line on files of the current directory, never through a shell:
// "del F", "copy A B", "ren A B", each optionally followed by ">NUL" (command words and NUL in
// any case, blanks anywhere between the words). Returns 0 on success, kDosFailed as DOS would
// (a missing file; ren onto a name in use; copy onto itself), kDosRefused for a line that is
// not one of these or names something that is not a plain file name of the current directory.
// Nothing is written to the screen.
int pc_dos_command(const char* line);

// Writes all `n` bytes of `data` to the descriptor `fd`, going on after interrupted and short
// writes. False when a write fails (errno tells why).
bool pc_write_all(int fd, const void* data, std::size_t n);

// Copies everything `in` still holds to `out`, as pc_write_all writes. False when a read or a
// write fails (errno tells why); neither descriptor is closed.
bool pc_copy_stream(int in, int out);

// True when `name` is a plain file name of the current directory: letters, digits and
// ". _ - $ ~ # @ % ^ ! +" only (no '/', no blanks, control or shell characters), not "." or "..".
bool pc_plain_file_name(const char* name);

// The current directory, remembered at start (pc_dirs_remember) and made current again by
// pc_dirs_restore (false when that fails).
void pc_dirs_remember();
bool pc_dirs_restore();

// In a child process before exec: the signals the logger changed back to their defaults and
// nothing blocked (async-signal-safe).
void pc_child_default_signals();

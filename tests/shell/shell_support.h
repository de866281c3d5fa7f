// Helpers of the shell tests: contest directories with the hand-over and key files, whole-program
// runs on the headless console, and golden screens kept as readable text blocks.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "log/contest.h"
#include "program_support.h"
#include "scenario.h"

// The text of key-legend record n in the test key files: "Legend n" and two key entries.
std::string test_legend(int n);
// Writes a key file of eight 83-byte records holding test_legend(0..7).
void write_key_file(const TempDir& dir, const std::string& name = "pelss.key");
// Writes `records` as 83-byte records (each line padded to 80 characters).
void write_key_records(const TempDir& dir, const std::string& name,
                       const std::vector<std::string>& records);
// Copies the shipped data files the program of `key_file` reads at start-up (Pellow-SS:
// section.dat, prec.dat and pelss.hlp; Pellow-FD: pelfd.hlp), then writes the test key file
// over the shipped one, so that each legend line on screen names its record.
void copy_program_data(const TempDir& dir, const std::string& key_file = "pelss.key");
// Copies the built screens.scr (the reference pages) into the directory.
void copy_screens(const TempDir& dir);
// A contest directory ready for a run: temp.$$$ with `call`, the shipped data files and the
// test key file.
void prepare_dir(const TempDir& dir, const std::string& call = "W1AW",
                 const std::string& key_file = "pelss.key");

// Runs the whole program with `args` (argv[0] added) and the keys `setup` gives. The command
// interpreter and the viewer stand for /bin/true unless `setup` sets SHELL or PAGER, so that no
// run ever starts an interactive shell.
ScenarioResult run_program(const TempDir& dir, const std::vector<std::string>& args,
                           const std::function<void(HeadlessConsole&)>& setup,
                           const Contest* rules = nullptr);
// Fails the test when the run's standard error holds a sanitizer report.
void expect_clean_run(const ScenarioResult& r);
// What Pellow-SS prints at its first start in a fresh directory, creating its two log files.
inline constexpr const char* kCreatingLogFiles =
    "\n\n\n\n Creating SWEEP.DAT...\n\n\n\n Creating Mine data file...";
// The usual answer to the start-up question of Pellow-SS ("  Start New Contest."): no, so
// that a run starts with the contest stopped.
inline constexpr std::string_view kDeclineStart = "n";
// Runs the program started as the launcher does ("/@") with the keys given, after `setup`
// (clock, environment); without `rules` it is Pellow-SS. When the program asks the Sweepstakes
// start-up question, `start_answer` answers it before the keys.
ScenarioResult run_with_keys(const TempDir& dir, std::initializer_list<std::string_view> keys,
                             const Contest* rules = nullptr,
                             const std::function<void(HeadlessConsole&)>& setup = {},
                             std::string_view start_answer = kDeclineStart);

// pelss.opt with the initial settings but message time 5: a message waits for a key.
void messages_wait_for_a_key(const TempDir& dir);

// One screen row as readable text: ASCII as it is, border and marker characters (the order
// pointer 0x10, the label dot 0xF9, the blank border's code 0) as their glyphs, trailing
// blanks cut.
std::string row_picture(const ScenarioResult& r, int row);
// One row of attributes as letters: '.' 07, 'W' 0F, 'Y' 0E, 'R' 0C, 'B' 1F, 'r' 1C, 'H' 70,
// 'E' 4F, 'y' 1E, '?' any other.
std::string attr_picture(const ScenarioResult& r, int row);
// Compares rows from `first_row` on with a text block and an attribute block (raw strings
// starting with a newline, one line per row); reports the actual pictures when they differ.
void expect_screen(const ScenarioResult& r, int first_row, const char* text, const char* attrs);

// True when a pull-down's top-left corner stands at (col, 2) and `item` is on its first line.
bool pull_down_open_at(const ScenarioResult& r, int col, const std::string& item);
// Screen row of the highlighted line of the pull-down whose border starts at `col`, or -1.
int highlighted_row(const ScenarioResult& r, int col);

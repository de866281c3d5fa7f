// Start-up of the programs: the command line, temp.$$$ and the call sign, the title line, the
// companion program, the order of the start-up and quit steps, and the built programs.
#include "shell/startup.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <cstring>

#include "app/app.h"
#include "fieldday/contest.h"
#include "log/lifecycle.h"
#include "log/qso_entry.h"
#include "platform/handover.h"
#include "platform/pcfile.h"
#include "recfile/keyfile.h"
#include "screen/video.h"
#include "shell/menu.h"
#include "shell/message.h"
#include "shell/step_trace.h"
#include "shell_support.h"
#include "sweepstakes/contest.h"

namespace {
// Checks start-up and quit from the outside, by exit code, standard output, screen rows and the
// files left in the directory. parse_command_line and decode_call are called directly and judged
// by the globals they set. Most other tests run the whole program on the headless console, and the
// last one starts the built executables. To see the order of steps, tests copy a rules table,
// replace some of its functions with ones that append to steps.log in the run's directory, and
// read that file back.
const char* const kUsageSS = "\n Use 'pelgo' to run Pellow-SS.  \n\n";
// Both usage texts are compared whole, so the leading newline, the two blanks after the full stop
// and the empty last line count.
const char* const kUsageFD = "\n Use 'pelgo' to run Pellow-FD.  \n\n";

// Calls the parser alone. `accepted` is its return value, the length of the accepted run: "/@",
// "/x", "/s" gives 1, and the "/s" behind the refused "/x" leaves snow_check false.
TEST(CommandLine, OnlyTheLeadingRunOfAcceptedSwitchesCounts) {
  struct Case {
    std::vector<std::string> args;
    int accepted;
    bool snow;
    int variant;
  };
  const Case cases[] = {
      {{}, 0, false, 0},
      {{"/@"}, 1, false, 0},
      {{"-@"}, 1, false, 0},
      {{"x@yz"}, 1, false, 0},  // only the second character counts
      {{"@"}, 0, false, 0},     // one character: not accepted
      {{"m"}, 0, false, 0},
      {{""}, 0, false, 0},
      {{"/x", "/@"}, 0, false, 0},  // the refused first argument stays the one examined
      {{"/@", "/x", "/s"}, 1, false, 0},
      {{"/@", "/s", "/m"}, 3, true, 1},
      {{"/s", "/m"}, 2, true, 1},
      {{"/m", "s"}, 1, false, 1},
  };
  for (const Case& c : cases) {
    // The parser reports through globals, so a value set by one case would otherwise carry over to
    // the next.
    snow_check = false;
    launcher_variant = 0;
    std::vector<std::string> storage = {"pellow-ss"};
    storage.insert(storage.end(), c.args.begin(), c.args.end());
    std::vector<char*> argv;
    for (auto& s : storage) argv.push_back(s.data());
    argv.push_back(nullptr);
    std::string shown;
    // The quotes make an empty argument visible in a failure message.
    for (const auto& a : c.args) shown += "'" + a + "' ";
    EXPECT_EQ(parse_command_line(static_cast<int>(storage.size()), argv.data()), c.accepted)
        << shown;
    EXPECT_EQ(snow_check, c.snow) << shown;
    EXPECT_EQ(launcher_variant, c.variant) << shown;
  }
  // Later tests in this process find the globals at their defaults again.
  snow_check = false;
  launcher_variant = 0;
}

TEST(CommandLine, RefusedRunsShowTheUsageLineAndExit255) {
  const std::vector<std::vector<std::string>> refused = {{}, {"@"}, {"m"}, {"/x", "/@"}};
  for (const auto& args : refused) {
    TempDir dir;
    prepare_dir(dir);
    ScenarioResult r = run_program(dir, args, [](HeadlessConsole&) {});
    EXPECT_EQ(r.exit_code, 255);
    EXPECT_EQ(r.out, kUsageSS);  // standard output is a file here: no colour codes
    EXPECT_EQ(r.row_text(0), std::string(80, ' ')) << "nothing is drawn";
  }
  TempDir dir;
  prepare_dir(dir, "W1AW", "pelfd.key");
  ScenarioResult r = run_program(
      dir, {"@"}, [](HeadlessConsole&) {}, &fieldday::contest);
  EXPECT_EQ(r.exit_code, 255);
  EXPECT_EQ(r.out, kUsageFD);
}

TEST(CommandLine, AcceptedRunsStartTheProgram) {
  const std::vector<std::vector<std::string>> accepted = {
      {"/@"}, {"-@", "/x"}, {"/@", "/x", "/s"}, {"/s", "/m"}};
  for (const auto& args : accepted) {
    // A new directory for each run: the log files are created, and the creation text printed, just
    // at a first start.
    TempDir dir;
    prepare_dir(dir);
    ScenarioResult r = run_program(dir, args, [](HeadlessConsole&) {});
    // No keys are given, so the run ends when the program has used up its empty script.
    EXPECT_TRUE(r.script_ended) << args[0] << "\n" << r.err;
    EXPECT_EQ(r.out, kCreatingLogFiles);
    EXPECT_NE(r.row_text(0).find("Pellow-SS"), std::string::npos);
  }
}

TEST(TempFile, MissingStopsBeforeAnythingIsDrawn) {
  TempDir dir;
  // The key file is there but no temp.$$$, and the output must hold that one message and nothing
  // else.
  write_key_file(dir);
  ScenarioResult r = run_with_keys(dir, {});
  EXPECT_EQ(r.exit_code, 255);
  EXPECT_EQ(r.out, "\n\nERROR: temp.$$$");
  EXPECT_EQ(r.row_text(0), std::string(80, ' '));
}

// The bytes the launcher would write for `call`, possibly cut to `count`.
std::vector<std::uint8_t> encoded(const std::string& call, std::size_t count = kHandoverBytes) {
  // Bytes after the call stay zero and end it. A call that fills the array leaves no such zero.
  std::uint8_t bytes[kHandoverBytes] = {};
  // The position goes into the encoding, so the same letter may give another byte elsewhere in the
  // call.
  for (std::size_t i = 0; i < call.size() && i < kHandoverBytes; ++i)
    bytes[i] = handover_encode_char(call[i], static_cast<int>(i));
  return std::vector<std::uint8_t>(bytes, bytes + count);
}

// Up to seven characters each letter is followed by a blank: W1AW is 4 + 4 x 2 = 12 characters and
// WA1ABCD 1 + 7 x 2 = 15. From eight on the call stays unspaced.
TEST(CallSign, SpacedAndPaddedByLength) {
  struct Case {
    std::string call;
    const char* shown;
  };
  const Case cases[] = {
      {"W1AW", "    W 1 A W "},        // 4: four blanks, letters spaced
      {"K1ABC", "  K 1 A B C "},       // 5
      {"WA1ABC", "  W A 1 A B C "},    // 6
      {"WA1ABCD", " W A 1 A B C D "},  // 7
      {"WA1ABCDE", "   WA1ABCDE"},     // 8: three blanks, unspaced
      {"VE3/W1ABC", "   VE3/W1ABC"},   // 9
      {"VE3/WA1ABC", "  VE3/WA1ABC"},  // 10
      {"K1A", "    K 1 A "},           // shorter calls line up with the 4-character ones
      {"", "    "},
  };
  for (const Case& c : cases) {
    std::vector<std::uint8_t> bytes = encoded(c.call);
    // The result lands in the global call_used, which the next call overwrites.
    decode_call(bytes.data(), bytes.size());
    EXPECT_STREQ(call_used, c.shown) << c.call;
  }
}

TEST(CallSign, ShortOrUnterminatedBytesStayInsideTheBuffer) {
  // Three bytes of a longer call, without the terminator.
  std::vector<std::uint8_t> cut = encoded("W1AWX", 3);
  // The vector holds exactly three bytes, so the size passed must bound the read.
  decode_call(cut.data(), cut.size());
  EXPECT_STREQ(call_used, "    W 1 A ");
  // Eleven bytes without any zero: at most ten characters are taken.
  std::vector<std::uint8_t> full = encoded("ABCDEFGHIJK");
  // Ten characters are kept, and they get the two leading blanks of any ten-character call.
  decode_call(full.data(), full.size());
  EXPECT_STREQ(call_used, "  ABCDEFGHIJ");
  // Nothing read at all.
  decode_call(full.data(), 0);
  // Size 0 shows the same as an empty call, even though the pointer leads to data.
  EXPECT_STREQ(call_used, "    ");
}

TEST(TitleLine, GoldenWithTheMenuBarForAFourCharacterCall) {
  TempDir dir;
  prepare_dir(dir, "W1AW");
  // The key list is empty, but run_with_keys still answers the start question with "n".
  ScenarioResult r = run_with_keys(dir, {});
  ASSERT_TRUE(r.script_ended) << r.err;
  // The padded call starts at column 38, so its four blanks put the W at column 42. The bars stand
  // at column 39, inside that padding, in attribute 07.
  expect_screen(r, 0, R"(
Nov 05, 1994              Pellow-SS    ≡  W 1 A W
  Window       Tools        Print        Facts        Logs         Options)",
                R"(
WWWWWWWWWWWW..............YYYYYYYYYRRRR.RRRRRRRRRR..............................
BrrrrrrrrBBBBBBrBBBBBBBBBBBBrBBBBBBBBBBBBrBBBBBBBBBBBBrBBBBBBBBBBBBrBBBBBBBBBBBB)");
  // The first pass runs QSO entry with the contest stopped: legend record 1 on the bottom and
  // the cursor in the Call field.
  EXPECT_EQ(row_picture(r, 24), test_legend(1));
  EXPECT_EQ(r.cursor_col, 7);
  EXPECT_EQ(r.cursor_row, 5);
}

TEST(TitleLine, EightAndSevenCharacterCalls) {
  {
    TempDir dir;
    prepare_dir(dir, "WA1ABCDE");
    ScenarioResult r = run_with_keys(dir, {});
    // Three blanks from column 38 put the W at column 41, leaving room for the bars at 39.
    EXPECT_EQ(row_picture(r, 0), "Nov 05, 1994              Pellow-SS    ≡ WA1ABCDE");
  }
  {
    // The bars never hide the first letter of a call that reaches column 39.
    TempDir dir;
    prepare_dir(dir, "WA1ABCD");
    ScenarioResult r = run_with_keys(dir, {});
    EXPECT_EQ(row_picture(r, 0), "Nov 05, 1994              Pellow-SS    W A 1 A B C D");
    // The letter at column 39 has the call's colour, where the bars would show 07.
    EXPECT_EQ(r.attr_at(39, 0), 0x0C);
  }
}

TEST(TitleLine, FieldDayShowsItsOwnName) {
  TempDir dir;
  prepare_dir(dir, "W1AW", "pelfd.key");
  ScenarioResult r = run_with_keys(dir, {}, &fieldday::contest);
  EXPECT_EQ(row_picture(r, 0), "Nov 05, 1994              Pellow-FD    ≡  W 1 A W");
  EXPECT_EQ(row_picture(r, 24), test_legend(1));
}

TEST(TempFile, ShortOrGarbageFilesStillStart) {
  // Empty, too short, filled without a zero byte, and longer than the hand-over record. The
  // explicit lengths make the sizes certain.
  const std::vector<std::string> files = {"", std::string("\x6e\x51", 2), std::string(11, '\xff'),
                                          std::string(40, '\x01')};
  for (const std::string& bytes : files) {
    TempDir dir;
    // prepare_dir is not used because it would write a valid temp.$$$.
    copy_program_data(dir);
    dir.write(kHandoverFile, bytes);
    ScenarioResult r = run_with_keys(dir, {});
    EXPECT_TRUE(r.script_ended) << bytes.size() << " bytes\n" << r.err;
    // Just the title and menu are checked, not the call that such bytes decode to.
    EXPECT_NE(r.row_text(0).find("Pellow-SS"), std::string::npos);
    EXPECT_EQ(row_picture(r, 1).substr(0, 8), "  Window");
  }
}

// A directory of stand-ins for the companion program that note how they were called.
void install_companions(const TempDir& bin) {
  // Writes name, argument count and arguments: "pel1.pgm 0:" without any and "pel1.pgm 1:/" with a
  // slash. The relative path puts calls.log in the directory of the run, not in `bin`.
  const std::string script = "#!/bin/sh\necho \"$(basename \"$0\") $#:$*\" >> calls.log\n";
  for (const char* name : {"pel1.pgm", "pel2.pgm"}) {
    bin.write(name, script);
    // Without the execute bit a search of PATH would not run the script.
    ASSERT_EQ(chmod(bin.file(name).c_str(), 0755), 0);
  }
}

// "/@" alone leads to pel1.pgm, while "/m" switches to pel2.pgm for both calls.
TEST(CompanionProgram, RunAtStartWithoutArgumentsAndAtQuitWithSlash) {
  struct Case {
    std::vector<std::string> args;
    const char* calls;
  };
  const Case cases[] = {
      {{"/@"}, "pel1.pgm 0:\npel1.pgm 1:/\n"},
      {{"/s", "/m"}, "pel2.pgm 0:\npel2.pgm 1:/\n"},
  };
  TempDir bin;
  install_companions(bin);
  for (const Case& c : cases) {
    TempDir dir;
    prepare_dir(dir);
    // `bin` comes first, so its scripts are found before any program of the same name.
    const std::string path = bin.path() + ":" + std::getenv("PATH");
    ScenarioResult r = run_program(dir, c.args, [&](HeadlessConsole& con) {
      setenv("PATH", path.c_str(), 1);
      // run_program adds no answer to the start question, so this test types it before Alt+X and
      // the "y" that confirms.
      con.type(kDeclineStart);
      con.script({"Alt+X"});
      con.type("y");
    });
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(dir.read("calls.log"), c.calls) << c.args[0];
  }
}

// Notes a step in steps.log of the current directory.
void note(const char* step) {
  if (std::FILE* f = std::fopen("steps.log", "a")) {
    std::fputs(step, f);
    std::fputc('\n', f);
    std::fclose(f);
  }
}

// Notes each traced step of the program with its argument where it has one (QSO entry: the
// screen mode it is entered with, N or 0; the close: its result).
void note_steps(HeadlessConsole&) {
  step_trace = [](const char* step, int value) {
    std::string line = step;
    const std::string name = step;
    if (name == "shift_clock" || name == "start_stop_contest" || name == "stop_contest" ||
        name == "close_data_files")
      line += " " + std::to_string(value);
    else if (name == "qso_entry")
      line += value == 'N' ? " N" : " 0";
    note(line.c_str());
  };
}

TEST(StartUpAndQuit, StepsRunInTheirOrder) {
  const std::string start_steps =
      "open_log_files\nload_notepad\nread_options\nbuild_main_screen\nshift_clock 1\n"
      "draw_order_pointer\nreset_first_worked\nstart_stop_contest 0\n";
  {
    // Start confirmed: the first pass enters QSO entry through screen_mode 'N'; the quit
    // while the contest runs stops it first.
    TempDir dir;
    prepare_dir(dir);
    ScenarioResult r = run_with_keys(dir, {"Alt+X", "y"}, nullptr, note_steps, "y");
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(dir.read("steps.log"), start_steps +
                                         "qso_entry N\nstop_contest 3\nsave_notepad\nshift_clock "
                                         "0\nwrite_options\nclose_data_files 0\n");
    EXPECT_EQ(r.out, kCreatingLogFiles);
    EXPECT_FALSE(dir.exists(kHandoverFile));
  }
  {
    // Start declined: the first pass calls the " QSO Entry " item itself; no contest to stop.
    // A contact added and every flush failing from the quit's answer on, the close fails and
    // says so after the terminal is given back.
    TempDir dir;
    prepare_dir(dir);
    ScenarioResult r =
        run_with_keys(dir, {"W1AW", "Tab", "123", "Tab", "A", "99", "CT", "F3", "Alt+X", "y"},
                      nullptr, [](HeadlessConsole& con) {
                        note_steps(con);
                        con.on_key([](int key) {
                          if (key == 'y') pc_fault_sync_always(true);
                        });
                      });
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(dir.read("steps.log"), start_steps +
                                         "qso_entry 0\nsave_notepad\nshift_clock 0\nwrite_options"
                                         "\nclose_data_files " +
                                         std::to_string(KF_WRITE_ERROR) + "\n");
    // The log's write error; the mine file, unchanged, closes without a flush.
    EXPECT_EQ(r.out, std::string(kCreatingLogFiles) +
                         "\nError closing data file: " + std::to_string(KF_WRITE_ERROR) + "\n");
    EXPECT_FALSE(dir.exists(kHandoverFile));
  }
}

TEST(StartUpAndQuit, CompanionReturningWhileRunningRestartsTheOperatingPeriod) {
  TempDir dir;
  ScenarioResult r = run_scenario(
      dir.path(), [](HeadlessConsole&) {},
      [&] {
        app_install(sweepstakes::contest);
        contest_running = 1;
        step_trace = [](const char* step, int) {
          if (std::string(step) == "operating_period_restart") note("restart");
        };
        run_outside_program(0);
        run_outside_program(1);
        run_outside_program(0);
        contest_running = 0;
        run_outside_program(1);
      });
  EXPECT_EQ(dir.read("steps.log"), "restart\n");
}

TEST(StartUpAndQuit, FieldDayReportsItsOwnClosingFailure) {
  TempDir dir;
  prepare_dir(dir, "W1AW", "pelfd.key");
  // A contact added, every flush fails from the quit's answer on.
  ScenarioResult r = run_with_keys(
      dir, {"K1ABC", "Tab", "2A", "Tab", "CT", "Tab", "Tab", "20", "F3", "Alt+X", "y"},
      &fieldday::contest, [](HeadlessConsole& con) {
        con.on_key([](int key) {
          if (key == 'y') pc_fault_sync_always(true);
        });
      });
  EXPECT_EQ(r.exit_code, 0);
  // After what start-up printed while it made the Field Day files.
  EXPECT_EQ(r.out,
            "\n\n\n\n Creating FIELD.DAT...\n\n\n\n Creating Rig data file..."
            "\nError: FIELD.DAT " +
                std::to_string(KF_WRITE_ERROR) + "\n");
}

TEST(StartUpAndQuit, TerminationRequestRunsTheQuitStepsWithoutAsking) {
  // A box shown by a quit step (the notepad not saved) does not wait for a key: it stays its
  // message time; the running contest is stopped first.
  struct Case {
    const char* what;
    void (*fault)();
  };
  const Case cases[] = {
      {"every write failing (a message)", [] { pc_fault_write_always(true); }},
      {"a full disk (the file error box)", [] { pc_fault_disk_full(true); }},
  };
  for (const Case& c : cases) {
    static void (*fault)() = nullptr;
    fault = c.fault;
    TempDir dir;
    prepare_dir(dir);
    messages_wait_for_a_key(dir);
    ScenarioResult r = run_program(dir, {"/@"}, [](HeadlessConsole& con) {
      // The request comes after the answer that starts the contest, before the next key.
      con.type("y");
      con.press("Esc");
      con.on_key([](int key) {
        if (key == 'y') pc_request_terminate(SIGHUP);
      });
      step_trace = [](const char* step, int) {
        const std::string name = step;
        if (name == "stop_contest") note("stopped");
        if (name == "save_notepad") fault();
        if (name == "shift_clock") pc_fault_clear();
      };
    });
    EXPECT_EQ(r.exit_code, 0) << c.what << "\n" << r.screen_text();
    EXPECT_EQ(dir.read("steps.log"), "stopped\n") << c.what;
    EXPECT_EQ(r.delayed_ms, 2500) << c.what;
  }
  TempDir dir;
  prepare_dir(dir);
  ScenarioResult r =
      run_program(dir, {"/@"}, [](HeadlessConsole&) { pc_request_terminate(SIGTERM); });
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_FALSE(dir.exists(kHandoverFile));
  for (int row = 0; row < 25; ++row) {
    EXPECT_EQ(r.row_text(row), std::string(80, ' ')) << "row " << row << " is cleared";
    EXPECT_EQ(r.attr_at(0, row), 7);
  }
}

// The built programs, run as a user would start them by hand.
TEST(Programs, UsageTempFileAndTerminalChecks) {
  for (const char* prog : {"pellow-ss", "pellow-fd"}) {
    const std::string exe = bin_path(prog);
    ASSERT_EQ(access(exe.c_str(), X_OK), 0) << exe;
    TempDir dir;
    // The quotes keep a path with blanks together in the shell command.
    const std::string cd = "cd '" + dir.path() + "' && '" + exe + "'";
    std::string out;
    EXPECT_EQ(run_command(cd + " </dev/null", &out), 255);
    EXPECT_EQ(out, std::string(prog) == "pellow-ss" ? kUsageSS : kUsageFD);
    EXPECT_EQ(run_command(cd + " /@ </dev/null", &out), 255);
    EXPECT_EQ(out, "\n\nERROR: temp.$$$");
    // Written only now, because the check before needs a directory without it.
    write_handover(dir, "W1AW");
    // Standard error is joined in, so the terminal message is found on either stream.
    EXPECT_EQ(run_command(cd + " /@ </dev/null 2>&1", &out), 255);
    EXPECT_NE(out.find("needs a terminal"), std::string::npos) << out;
    // This refusal comes before the quit steps that would delete the file, so a second try can
    // still use it.
    EXPECT_TRUE(dir.exists(kHandoverFile));
  }
}
}  // namespace

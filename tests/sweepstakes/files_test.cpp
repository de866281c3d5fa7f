// Whole runs of Pellow-SS around its files: the first start in an empty directory, the serial
// number carried over a restart, missing and odd data files, damaged record files and
// options files, each checked afterwards with the file walker.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <set>

#include "platform/pcfile.h"
#include "recfile/keyfile.h"
#include "ss_support.h"
#include "sweepstakes/qso_record.h"

namespace {

// Where the stored body of the contact with `call` lies: the copy of the call followed by the
// contact's other fields (the index holds another copy of it as a key).
std::size_t body_of(const std::string& bytes, const std::string& call) {
  // The first hit is not enough, since the index may hold the same call earlier. A hit counts as
  // the body when "Sat Nov" starts less than 120 bytes after it; otherwise the search resumes one
  // byte on. The helper therefore suits contacts stamped on a Saturday in November.
  for (std::size_t at = bytes.find(call); at != std::string::npos; at = bytes.find(call, at + 1))
    if (bytes.find("Sat Nov", at) < at + 120) return at;
  return std::string::npos;
}

// Spoils the stored record of the contact with `call` so that it no longer matches its
// checksum: one byte of its last field (the checksum keeps the record's last bytes).
void spoil_record(std::string& bytes, const std::string& call) {
  const std::size_t at = body_of(bytes, call);
  // An ASSERT in a helper leaves the helper and not the test that called it, so the caller carries
  // on with unspoiled bytes although the failure is recorded.
  ASSERT_NE(at, std::string::npos) << call;
  // The length 2 is needed because the marker ends in a zero byte, which would otherwise end the
  // string. Searching from the year onward skips any equal pair of bytes earlier in the record.
  const std::size_t sent = bytes.find(std::string("\x0b\x00", 2), bytes.find("1994\n", at));
  ASSERT_NE(sent, std::string::npos);
  bytes[sent + 2] = 'X';  // the first character of number_sent
}

TEST(FirstStart, CreatesBothRecordFilesAndTheOptionsAndNumbersFromOne) {
  TempDir dir;
  prepare_contest(dir);
  Keys keys;
  keys.text("y").contact("W1AW").quit();
  ScenarioResult r = run_ss(dir, keys);
  EXPECT_EQ(r.exit_code, 0) << r.screen_text();
  EXPECT_NE(r.out.find("\n\n\n\n Creating SWEEP.DAT..."), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\n\n\n\n Creating Mine data file..."), std::string::npos) << r.out;
  EXPECT_TRUE(dir.exists("rigss.dat"));
  EXPECT_EQ(dir.read("pelss.opt").size(), 25u);
  EXPECT_FALSE(dir.exists("temp.$$$")) << "quit deletes the hand-over file";
  const auto rows = dump_log(dir);
  // This must stop the test on a wrong count, since the lines below index rows[0].
  ASSERT_EQ(rows.size(), 1u);
  // Stored fields are padded with blanks to a fixed width, 12 characters for the call and 4 for
  // the number sent, so the expected texts carry the blanks too.
  EXPECT_EQ(rows[0].call(), "W1AW        ");
  EXPECT_EQ(rows[0].number_sent(), "1   ");
  // Read as binary, this field is one above the serial number: 10 is 2 for contact 1, and the
  // restart test expects 101, which is 5, for contact 4.
  EXPECT_EQ(rows[0].fields[2], "0000000000000000000000010");
  EXPECT_EQ(rows[0].points(), "1") << "a blank Pnts is stored as 1";
  // Start-up moved the clock to UTC (offset 0) and 2 seconds on.
  EXPECT_EQ(rows[0].fields[9], "Sat Nov 05 21:00:02 1994\n");
}

TEST(Restart, AfterThreeContactsTheNextOneIsNumberFour) {
  TempDir dir;
  prepare_contest(dir);
  Keys first;
  first.text("y").contact("W1AW").contact("K1ABC").contact("N2XYZ").quit();
  ASSERT_EQ(run_ss(dir, first).exit_code, 0);
  // Preparing the directory a second time has to leave sweep.dat alone, because the next run must
  // find the three contacts in it.
  prepare_contest(dir);
  Keys second;
  second.text("y").contact("W3LPL").quit();
  ScenarioResult r = run_ss(dir, second);
  EXPECT_EQ(r.out.find("Creating"), std::string::npos) << "the files are opened, not made";
  // The rows are put in order of entry first, so that rows[3] is the newest contact whatever order
  // the walker returns them in.
  const auto rows = entry_order(dump_log(dir));
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[3].call(), "W3LPL       ");
  EXPECT_EQ(rows[3].number_sent(), "4   ");
  EXPECT_EQ(rows[3].fields[2], "0000000000000000000000101");
}

TEST(Restart, ALogWrittenByAnotherProgramContinuesItsNumbers) {
  TempDir dir;
  prepare_contest(dir);
  std::filesystem::copy_file(fixture_path("recfile/sweep-700.dat"), dir.file("sweep.dat"));
  Keys keys;
  keys.text("y").contact("W1NEW").quit();
  run_ss(dir, keys);
  const auto rows = entry_order(dump_log(dir));
  // 700 contacts from the copied log and the new one; the number expected below, 701, follows from
  // the log alone, as no earlier run took place in this directory.
  ASSERT_EQ(rows.size(), 701u);
  EXPECT_EQ(rows[700].number_sent(), "701 ");
  EXPECT_EQ(rows[699].call(), "AA7OOQ      ") << "the contacts before are all there";
}

TEST(MissingFiles, SectionOrPrecFileEndsTheRunAfterClosingTheLog) {
  // Each pair holds the name on disk and the upper-case form the message prints.
  const std::pair<const char*, const char*> cases[] = {{"section.dat", "SECTION.DAT"},
                                                       {"prec.dat", "PREC.DAT"}};
  for (const auto& [file, shown] : cases) {
    TempDir dir;
    prepare_contest(dir);
    std::filesystem::remove(dir.file(file));
    ScenarioResult r = run_ss(dir, Keys());
    // A missing text file ends the run with 0, unlike an unusable record file, which ends it with
    // 255 in the tests below.
    EXPECT_EQ(r.exit_code, 0) << "both record files closed cleanly";
    EXPECT_NE(r.out.find(std::string("\nMissing file: ") + shown +
                         "   Refer to the manual for details.\n"),
              std::string::npos)
        << r.out;
    EXPECT_TRUE(dump_log(dir).empty()) << "the new log is sound";
  }
}

TEST(SectionFile, ALineOver43CharactersShowsItsLastCharacterAndGoesOnBelow) {
  TempDir dir;
  prepare_contest(dir);
  // The second line has 47 characters: ten cells of four, then NNY, an X as the 44th character and
  // SNJ. The X fills the column that normally separates two cells, which makes it visible whether
  // the 44th character is drawn before the rest moves down.
  dir.write("section.dat", "Sections\nCT  EMA ME  NH  RI  VT  WMA ENY NLI NNJ NNYXSNJ\nWNY\n");
  // A contact in the section carried over to the next line is accepted there.
  ScenarioResult r = run_ss(dir, Keys().text("y").contact("W2SNJ", "1", "A", "99", "SNJ"));
  // Text starts at column 35, and 44 columns are compared so that the X is included. SNJ then
  // takes the next row and pushes WNY from row 5 to row 6.
  EXPECT_EQ(r.row_text(4).substr(35, 44), "CT  EMA ME  NH  RI  VT  WMA ENY NLI NNJ NNYX");
  EXPECT_EQ(r.row_text(5).substr(35, 4), "SNJ ");
  EXPECT_EQ(r.row_text(6).substr(35, 4), "WNY ");
  EXPECT_EQ(r.attr_at(35, 5), 0x30) << "SNJ is worked";
  const auto rows = dump_log(dir);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].section(), "SNJ");
}

TEST(SectionFile, TabsLongLinesAndByteFFDoNotStopTheProgram) {
  TempDir dir;
  prepare_contest(dir);
  // The \xFF escape ends at the N because N is no hex digit. A section name starting with A to F
  // in that place would be read as part of the escape.
  std::string text = "Head\tline\nCT\tEMA\n" + std::string(300, 'x') + "\nME\xFFNH\n";
  dir.write("section.dat", text);
  Keys keys;
  keys.text("y").contact("W1AW", "1", "A", "99", "EMA").quit();
  ScenarioResult r = run_ss(dir, keys);
  EXPECT_EQ(r.exit_code, 0);
  const auto rows = dump_log(dir);
  ASSERT_EQ(rows.size(), 1u) << "EMA stands in its cell after the tab";
  EXPECT_EQ(rows[0].section(), "EMA");
}

TEST(PrecFile, OnlyItsLettersAndTheFillerAreAccepted) {
  struct Case {
    const char* file;
    const char* prec;
    bool stored;
  };
  // With Q alone in the file, Q is stored and A is not, so the accepted letters come from the file
  // and not from a built-in list.
  const Case cases[] = {
      {"Q,A,B,U,M,S", "M", true},  {"Q,A,B,U,M,S", "&", true},  // an unfilled slot keeps the filler
      {"Q,A,B,U,M,S", "X", false}, {"Q", "Q", true},           {"Q", "A", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " " + c.prec);
    TempDir dir;
    prepare_contest(dir);
    dir.write("prec.dat", c.file);
    Keys keys;
    keys.text("y").contact("W1AW", "1", c.prec).quit();
    ScenarioResult r = run_ss(dir, keys);
    EXPECT_EQ(dump_log(dir).size(), c.stored ? 1u : 0u);
  }
}

// A log or a mine file that is not a record file at all is named as such in a sentence and left
// as it is; it is neither used nor created anew.
TEST(DamagedFiles, AFileThatIsNoRecordFileIsNamedAndNeitherUsedNorReplaced) {
  struct Case {
    const char* file;
    std::string bytes;
    const char* said;
  };
  const Case cases[] = {
      {"sweep.dat", std::string(5000, 'x'),
       "\n sweep.dat is not a record file of this program; it was left as it is.\n"},
      {"rigss.dat", std::string(3000, '\x01'),
       "\n rigss.dat is not a record file of this program; it was left as it is.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    TempDir dir;
    prepare_contest(dir);
    dir.write(c.file, c.bytes);
    ScenarioResult r = run_ss(dir, Keys());
    EXPECT_EQ(r.exit_code, 255);
    EXPECT_NE(r.out.find(c.said), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("ERROR"), std::string::npos) << "a sentence, not a code: " << r.out;
    EXPECT_EQ(dir.read(c.file), c.bytes);
    if (std::string(c.file) == "rigss.dat") {
      EXPECT_TRUE(dump_log(dir).empty()) << "the log was closed sound";
    }
  }
}

TEST(DamagedFiles, ALastContactThatCannotBeReadKeepsTheNumbersGoing) {
  TempDir dir;
  prepare_contest(dir);
  Keys first;
  first.text("y").contact("W1AW").contact("K1ABC").contact("N9LAST").quit();
  run_ss(dir, first);
  // The last contact's record can no longer be read back.
  std::string bytes = dir.read("sweep.dat");
  // This alters the copy in memory; the log on disk changes with the write below.
  spoil_record(bytes, "N9LAST");
  dir.write("sweep.dat", bytes);
  prepare_contest(dir);
  Keys second;
  // n: the start-up names the damage and offers a rebuild; the log is used as it is.
  second.text("n").text("y").contact("W3LPL").quit();
  ScenarioResult r = run_ss(dir, second);
  EXPECT_EQ(r.exit_code, 0);
  const std::string after = dir.read("sweep.dat");
  // The engine cannot be relied on to read every record of this log, so the new contact is looked
  // up in the raw bytes, in the same way as spoil_record finds its target.
  const std::size_t at = body_of(after, "W3LPL");
  ASSERT_NE(at, std::string::npos) << "the new contact is stored";
  const std::size_t sent = after.find(std::string("\x0b\x00", 2), after.find("1994\n", at));
  EXPECT_EQ(after.substr(sent + 2, 4), "4   ") << "numbered on after the unreadable third";
  EXPECT_EQ(beeps_of(r, 700), 0) << "no Duplicate CALL. for a call that is not logged";
}

TEST(DamagedFiles, ALastContactThatCannotBeReadIsNotOverwrittenByTheOffMark) {
  TempDir dir;
  prepare_contest(dir);
  Keys first;
  first.text("y").contact("W1AW").contact("N9LAST").append(Keys().key("F2").text("y")).quit();
  run_ss(dir, first);
  std::string bytes = dir.read("sweep.dat");
  spoil_record(bytes, "N9LAST");
  dir.write("sweep.dat", bytes);
  dir.write("pelss.opt", options_bytes(5, 0.0, 0.0));
  prepare_contest(dir);
  // No quit follows, because the error message is looked for on the screen the run leaves.
  Keys second;
  // n: the log is used as it is (not rebuilt); continue, then stop at once.
  second.text("n").text("y").key("F2").text("y");
  ScenarioResult r = run_ss(dir, second);
  EXPECT_TRUE(screen_has(r, "ERROR: Writing 'OFF'")) << r.screen_text();
  EXPECT_EQ(dir.read("sweep.dat"), bytes) << "the damaged contact is left as it was";
}

// The readable and unreadable contacts of a damaged log's bytes, as the damage box counts them.
std::pair<int, int> salvage_of(const std::string& bytes) {
  TempDir scratch;
  scratch.write("copy.dat", bytes);
  int readable = -1, unreadable = -1;
  kf_salvage_count(scratch.file("copy.dat").c_str(), qso_table, &readable, &unreadable);
  return {readable, unreadable};
}

// A log that does not open (cut short, under a header's 28 bytes, a signature letter changed)
// is shown in the damage box with its counts and the rebuild offered: n leaves it as it is and
// ends the run with a sentence; y rebuilds it from every contact that can be read, the
// damaged file kept.
TEST(DamagedFiles, ALogThatDoesNotOpenIsOfferedForRebuildingAndLeftAsItIsOnNo) {
  const std::string log = [] {
    std::ifstream in(fixture_path("recfile/sweep-700.dat"), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }();
  struct Case {
    const char* what;
    std::string bytes;
  };
  std::string signature = log;
  signature[12] = 'd';
  const Case cases[] = {
      {"cut in half", log.substr(0, log.size() / 2)},
      {"under 28 bytes", log.substr(0, 20)},
      {"a signature letter changed", signature},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto [readable, unreadable] = salvage_of(c.bytes);
    TempDir dir;
    prepare_contest(dir);
    dir.write("sweep.dat", c.bytes);
    ScenarioResult asked = run_ss(dir, Keys());  // the script ends at the box
    EXPECT_TRUE(screen_has(asked, "sweep.dat is damaged:")) << asked.screen_text();
    EXPECT_TRUE(screen_has(asked, std::to_string(readable) + " contacts can be read, " +
                                      std::to_string(unreadable) + " cannot."))
        << asked.screen_text();
    ScenarioResult no = run_ss(dir, Keys().text("n"));
    EXPECT_EQ(no.exit_code, 255);
    EXPECT_NE(no.out.find("sweep.dat is damaged and was left as it is."), std::string::npos)
        << no.out;
    EXPECT_EQ(no.out.find("ERROR"), std::string::npos) << no.out;
    EXPECT_EQ(dir.read("sweep.dat"), c.bytes);

    prepare_contest(dir);
    ScenarioResult yes = run_ss(dir, Keys().text("y"));
    EXPECT_TRUE(screen_has(yes, "sweep.dat was rebuilt: " + std::to_string(readable) +
                                    " contacts kept, " + std::to_string(unreadable) + " lost."))
        << yes.screen_text();
    EXPECT_EQ(dir.read("sweep.bad"), c.bytes);
    EXPECT_EQ(dump_log(dir).size(), static_cast<std::size_t>(readable));
  }
  EXPECT_EQ(salvage_of(signature).first, 700) << "a changed header letter loses nothing";
}

// The calls of `calls` whose contact the engine finds by call sign and reads back whole from
// the log at `path`.
std::set<std::string> readable_calls(const std::string& path,
                                     const std::vector<std::string>& calls) {
  static std::uint8_t buffer[kRecordBufferBytes];
  std::set<std::string> out;
  KeyFile f;
  kf_cache_reset();
  if (kf_open(&f, path.c_str(), buffer, sizeof buffer) == 0) {
    for (const std::string& call : calls)
      if (kf_find(&f, 1, call.c_str(), 'S', KF_FIND_EXACT) == 0 && kf_read(&f, qso_table) == 0 &&
          call == qso.call)
        out.insert(call);
    kf_close(&f);
  }
  kf_cache_reset();
  reset_program_state();
  return out;
}

// Bytes flipped as the engine's own corruption cases do: mostly inside the tree, sometimes in
// the header's figures.
void flip_bytes(std::string& b, std::uint32_t seed) {
  // The standard fixes the output of mt19937, and plain remainders are used instead of library
  // distributions, so a seed gives the same damage on every platform.
  std::mt19937 rng(seed);
  const int flips = 1 + static_cast<int>(rng() % 24);
  for (int i = 0; i < flips; i++) {
    // About one flip in eight lands in bytes 0 to 27 and the others from 1024 to the end; bytes 28
    // to 1023 are left alone. The string must be longer than 1024 bytes, or the remainder has no
    // valid divisor.
    const std::size_t at = rng() % 8 == 0 ? rng() % 28 : 1024 + rng() % (b.size() - 1024);
    // The mask runs from 1 to 255 and is never zero, so each flip changes its byte, though a
    // second flip at the same place can undo it.
    b[at] = static_cast<char>(b[at] ^ (1 + rng() % 255));
  }
}

TEST(DamagedFiles, NoDamagedLogCrashesTheRunOrLosesAContactItStillHolds) {
  const std::string original = [] {
    std::ifstream in(fixture_path("recfile/sweep-700.dat"), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }();
  ASSERT_GT(original.size(), 100000u);
  std::vector<std::string> calls;
  {
    TempDir whole;
    whole.write("sweep.dat", original);
    for (const LogRow& row : dump_log(whole)) calls.push_back(row.call());
  }
  ASSERT_EQ(calls.size(), 700u);
  struct Case {
    std::string what;
    std::function<void(std::string&)> spoil;
    bool rebuilt;  // the engine cannot open it: the y rebuilds it, the damaged file kept
  };
  std::vector<Case> cases = {
      {"wrong signature", [](std::string& b) { b[12] = 'd'; }, true},
      {"cut inside the tree", [](std::string& b) { b.resize(100000); }, true},
      {"cut inside the header", [](std::string& b) { b.resize(20); }, true},
  };
  for (std::uint32_t seed = 1; seed <= 8; ++seed)
    cases.push_back({"bytes flipped, seed " + std::to_string(seed),
                     [seed](std::string& b) { flip_bytes(b, seed); }, false});
  int worked_in = 0;  // damaged logs the run opened and worked in
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    prepare_contest(dir);
    std::string bytes = original;
    c.spoil(bytes);
    dir.write("sweep.dat", bytes);
    const std::set<std::string> before = readable_calls(dir.file("sweep.dat"), calls);
    ScenarioResult r = run_ss(dir, Keys().text("y").contact("W1NEW").quit());
    ASSERT_TRUE(WIFEXITED(r.status)) << "status " << r.status << "\n" << r.err;
    EXPECT_TRUE(r.exit_code == 0 || r.exit_code == 255) << r.exit_code << "\n"
                                                        << r.err << r.screen_text();
    if (c.rebuilt) {
      EXPECT_EQ(dir.read("sweep.bad"), bytes);
      EXPECT_GE(dump_log(dir).size(), static_cast<std::size_t>(salvage_of(bytes).first));
      continue;
    }
    const std::set<std::string> after = readable_calls(dir.file("sweep.dat"), calls);
    for (const std::string& call : before) EXPECT_EQ(after.count(call), 1u) << call;
    if (r.exit_code == 0 && !before.empty()) ++worked_in;
  }
  EXPECT_GT(worked_in, 0) << "some damaged logs are opened and worked in";
}

// A mine file with a changed signature letter: n ends the run and keeps it as it is (the log
// closed sound); y rebuilds it with its three entries, the damaged file kept.
TEST(DamagedFiles, AMineFileWithAWrongSignatureIsOfferedForRebuildingAndKept) {
  TempDir dir;
  prepare_contest(dir);
  std::filesystem::copy_file(fixture_path("recfile/rigss-3.dat"), dir.file("rigss.dat"));
  std::string mine = dir.read("rigss.dat");
  mine[12] = 'd';
  dir.write("rigss.dat", mine);
  ScenarioResult r = run_ss(dir, Keys());  // the script ends at the box
  EXPECT_TRUE(screen_has(r, "3 mine entries can be read, 0 cannot.")) << r.screen_text();
  r = run_ss(dir, Keys().text("n"));
  EXPECT_EQ(r.exit_code, 255);
  EXPECT_NE(r.out.find("rigss.dat is damaged and was left as it is."), std::string::npos) << r.out;
  EXPECT_EQ(dir.read("rigss.dat"), mine);
  EXPECT_TRUE(dump_log(dir).empty()) << "the new log was closed sound";

  prepare_contest(dir);
  r = run_ss(dir, Keys().text("y"));
  EXPECT_TRUE(screen_has(r, "rigss.dat was rebuilt: 3 mine entries kept, 0 lost."))
      << r.screen_text();
  EXPECT_EQ(dir.read("rigss.bad"), mine);
}

TEST(InUse, ARecordFileAnotherProgramHoldsOpenIsNamedAndLeftAlone) {
  struct Case {
    const char* file;
    const char* message;
  };
  const Case cases[] = {
      {"sweep.dat", "\n\n SWEEP.DAT is in use by another program.\n"},
      {"rigss.dat", "\n\n RIGSS.DAT is in use by another program.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    TempDir dir;
    prepare_contest(dir);
    // This run creates both record files, so either can be held open below and both have contents
    // to compare.
    ASSERT_EQ(run_ss(dir, Keys().text("y").contact("W1AW").quit()).exit_code, 0);
    const std::string log = dir.read("sweep.dat");
    const std::string mine = dir.read("rigss.dat");
    // Another program has the file open while Pellow-SS starts.
    static std::uint8_t buffer[kRecordBufferBytes];
    KeyFile other;
    // The file stays open in the test process while the program runs as a process of its own, and
    // is closed before dump_log opens the log.
    ASSERT_EQ(kf_open(&other, dir.file(c.file).c_str(), buffer, sizeof buffer), 0);
    prepare_contest(dir);
    ScenarioResult r = run_ss(dir, Keys().text("y").contact("K1ABC").quit());
    EXPECT_EQ(kf_close(&other), 0);
    EXPECT_EQ(r.exit_code, 255);
    EXPECT_NE(r.out.find(c.message), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("Creating"), std::string::npos) << "no attempt to make it anew";
    EXPECT_EQ(r.out.find("ERROR"), std::string::npos) << r.out;
    EXPECT_EQ(dir.read("sweep.dat"), log);
    EXPECT_EQ(dir.read("rigss.dat"), mine);
    const auto rows = dump_log(dir);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].call(), "W1AW        ");
  }
}

TEST(BadOptionsFile, WrongLengthAndOutOfRangeValuesTakeTheInitialOnes) {
  TempDir dir;
  prepare_contest(dir);
  // Background 9, extra 5 and message time 0 in a file of 4 bytes.
  dir.write("pelss.opt", std::string("\x09\x01\x05\x00", 4));
  ScenarioResult shown = run_ss(dir, Keys().text("n"));
  // The attribute has the background in the high four bits and the foreground in the low four:
  // background 0 and foreground 1 give 0x01.
  EXPECT_EQ(shown.attr_at(40, 4), 0x01) << "the sections grid: black background, foreground 1";
  EXPECT_EQ(shown.attr_at(2, 5), 0x0F) << "a label of the QSO window: bright on black";
  prepare_contest(dir);
  ScenarioResult r = run_ss(dir, Keys().text("n").quit());
  EXPECT_EQ(r.exit_code, 0);
  const std::string file = dir.read("pelss.opt");
  ASSERT_EQ(file.size(), 25u) << "written whole at quit";
  // Background 9 became 0, foreground 1 stayed, extra 5 became 0 and message time 0 became 3; the
  // later bytes were absent from the short file. The literal is split because \x12 would otherwise
  // take in the E and F as hex digits, and the count 9 keeps the zero bytes.
  EXPECT_EQ(file.substr(0, 9), std::string("\x00\x01\x00\x03\x00\x0F\x12"
                                           "EF",
                                           9));
}

}  // namespace

namespace {

// A log of `count` contacts left as a run that stopped with it open leaves it: the log's bytes
// and its journal's (nothing written into the log since its start).
std::pair<std::string, std::string> log_left_open(const TempDir& dir, int count) {
  write_ss_log(dir, 0);
  KeyFile f;
  EXPECT_EQ(kf_open(&f, dir.file("sweep.dat").c_str(), record_buffer, kRecordBufferBytes), 0);
  for (int i = 0; i < count; i++) {
    std::memset(&qso, 0, sizeof qso);
    std::snprintf(qso.call, sizeof qso.call, "K%dJN", (i + 1) % 10000);
    std::strcpy(qso.section, "CT ");
    std::strcpy(qso.points, "1");
    std::snprintf(qso.number_sent, sizeof qso.number_sent, "%d", (i + 1) % 10000);
    stamp_sequence();
    EXPECT_EQ(kf_add(&f, qso_table), 0);
  }
  std::pair<std::string, std::string> left = {dir.read("sweep.dat"), dir.read("sweep.jnl")};
  kf_close(&f);
  reset_program_state();
  return left;
}

// The start after a crash whose journal was damaged in its fourth record of ten: one changed
// byte is mended and every contact is there; two lose that record and those after it that
// depend on it, and the box says how many. Either way the journal is kept as sweep.jnl.bad.
TEST(DamagedJournal, TheBoxTellsHowManyJournalRecordsCouldNotBeReplayed) {
  TempDir base;
  const auto [log, journal] = log_left_open(base, 10);
  // Where the fourth record begins: each record's length is at its offset 12.
  std::size_t fourth = 0;
  for (int i = 0; i < 3; i++)
    fourth += static_cast<unsigned char>(journal[fourth + 12]) |
              static_cast<unsigned char>(journal[fourth + 13]) << 8;
  ASSERT_EQ(journal.compare(fourth, 4, "PJN2"), 0);
  struct Case {
    int bytes;             // changed in the fourth record
    const char* told;      // in the box
    std::size_t contacts;  // in the log afterwards
  };
  const Case cases[] = {
      {1, "Its journal was damaged: 1 record was mended, none lost.", 10},
      {2, "Its journal was damaged: 7 records could not be replayed;", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    std::string damaged = journal;
    for (int b = 0; b < c.bytes; b++) damaged[fourth + 60 + static_cast<std::size_t>(b)] ^= 0x5A;
    TempDir dir;
    prepare_contest(dir);
    dir.write("sweep.dat", log);
    dir.write("sweep.jnl", damaged);
    ScenarioResult r = run_ss(dir, Keys());  // the script ends at the box
    EXPECT_TRUE(screen_has(r, c.told)) << r.screen_text();
    EXPECT_TRUE(screen_has(r, "Kept as sweep.jnl.bad.") || screen_has(r, "kept as sweep.jnl.bad."))
        << r.screen_text();
    EXPECT_EQ(dir.read("sweep.jnl.bad"), damaged);
    EXPECT_EQ(dump_log(dir).size(), c.contacts);
  }
}

}  // namespace

namespace {

// A read failing once (or coming back short) while a start replays the journal a crash left:
// every contact is there afterwards and the numbers go on; nothing is counted as lost.
TEST(DamagedJournal, AReadFailingOnceWhileTheJournalIsReplayedLosesNothing) {
  TempDir base;
  const auto [log, journal] = log_left_open(base, 10);
  for (bool short_read : {false, true}) {
    for (int nth = 1; nth <= 8; nth++) {
      SCOPED_TRACE((short_read ? "short read " : "failed read ") + std::to_string(nth));
      TempDir dir;
      prepare_contest(dir);
      dir.write("sweep.dat", log);
      dir.write("sweep.jnl", journal);
      ScenarioResult r = run_ss(dir, Keys().text("y"), [nth, short_read](HeadlessConsole&) {
        pc_fault_read(nth, short_read);
      });
      EXPECT_TRUE(screen_has(r, "Numb:      /       11")) << r.screen_text() << r.out;
      EXPECT_EQ(dump_log(dir).size(), 10u);
      EXPECT_FALSE(dir.exists("sweep.jnl.bad"));
    }
  }
}

}  // namespace

// The DOS command lines carried out as file operations: each form, failures, refused lines.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "fresh_dir.h"
#include "platform/programs.h"

namespace {

// The base fixture makes dir_ the current directory, so the bare names in the command lines below
// and the paths made by dir_.file() mean the same files.
class DosCommand : public FreshDirTest {
 protected:
  // Names in the directory, sorted and joined with blanks.
  std::string listing() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir_.path()))
      names.push_back(e.path().filename().string());
    // directory_iterator promises no order, so the names are sorted to make the result comparable
    // with a fixed string such as "a sub". An empty directory gives "".
    std::sort(names.begin(), names.end());
    std::string s;
    for (const auto& n : names) s += (s.empty() ? "" : " ") + n;
    return s;
  }
};

// Upper and lower case, tabs, repeated blanks and a redirection with or without blanks around '>'
// must all be understood. The file is written anew in each round because the round before deleted
// it.
TEST_F(DosCommand, DelRemovesTheFileInEveryForm) {
  for (const char* line : {"del f", "del f >NUL", "DEL  f>nul", "\tDel\tf  >  Nul  ", "erase f"}) {
    dir_.write("f", "x");
    EXPECT_EQ(pc_dos_command(line), 0) << line;
    EXPECT_FALSE(dir_.exists("f")) << line;
  }
  // A POSIX shell would replace $$ by its process number; here the name must be taken literally.
  dir_.write("temp.$$$", "call");
  EXPECT_EQ(pc_dos_command("del temp.$$$"), 0);
  EXPECT_EQ(listing(), "");
}

// These lines are well formed, so the answer is kDosFailed, meaning the operation did not succeed,
// and not kDosRefused, which is for lines that are not accepted at all.
TEST_F(DosCommand, DelOfAMissingFileOrADirectoryFails) {
  EXPECT_EQ(pc_dos_command("del sweep.old >NUL"), kDosFailed);
  ASSERT_EQ(mkdir(dir_.file("sub").c_str(), 0755), 0);
  EXPECT_EQ(pc_dos_command("del sub"), kDosFailed);
  EXPECT_TRUE(std::filesystem::is_directory(dir_.file("sub")));
}

TEST_F(DosCommand, CopyMakesAnExactCopyAndReplacesTheTarget) {
  // The length 8 is given because the text holds a zero byte; without it the string would end
  // after "opt".
  const std::string bytes("opt\0\x1b\xff\r\n", 8);
  dir_.write("pelss.opt", bytes);
  // 0640 differs from the 0644 a new file commonly gets, so finding it on the copy shows that the
  // mode was carried over.
  ASSERT_EQ(chmod(dir_.file("pelss.opt").c_str(), 0640), 0);
  EXPECT_EQ(pc_dos_command("copy pelss.opt optss.old >NUL"), 0);
  EXPECT_EQ(dir_.read("optss.old"), bytes);
  EXPECT_EQ(dir_.read("pelss.opt"), bytes);
  struct stat st;
  ASSERT_EQ(stat(dir_.file("optss.old").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);

  dir_.write("pelss.opt", "new");
  EXPECT_EQ(pc_dos_command("COPY pelss.opt optss.old"), 0);  // DOS copy overwrites
  EXPECT_EQ(dir_.read("optss.old"), "new");
  EXPECT_EQ(listing(), "optss.old pelss.opt");  // no temporary file left behind

  // A log larger than one read of the copy: every byte arrives, in order.
  std::string big(200 * 1024 + 7, '\0');
  // i * 131 alone repeats every 256 bytes and would hide a block put in the wrong place. The
  // second term shifts the pattern every 977 bytes: byte 0 is 0, but byte 1024 is 1.
  for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 131 + i / 977);
  dir_.write("sweep.dat", big);
  EXPECT_EQ(pc_dos_command("copy sweep.dat sweep.old >NUL"), 0);
  // Compared inside EXPECT_TRUE so that a mismatch does not print two strings of 200 KB.
  EXPECT_TRUE(dir_.read("sweep.old") == big);
}

// The failures come from the open modes: a descriptor opened with O_RDONLY cannot be written, and
// one opened with O_WRONLY cannot be read.
TEST_F(DosCommand, CopyStreamReportsAFailedReadOrWrite) {
  dir_.write("a", "abc");
  const int in = open("a", O_RDONLY);
  const int read_only = open("a", O_RDONLY);
  const int out = open("b", O_WRONLY | O_CREAT | O_EXCL, 0644);
  ASSERT_GE(in, 0);
  ASSERT_GE(read_only, 0);
  ASSERT_GE(out, 0);
  EXPECT_FALSE(pc_copy_stream(in, read_only));   // the write fails
  EXPECT_FALSE(pc_copy_stream(out, read_only));  // the read fails
  // The failed copy above may already have read from `in`, so it is wound back; otherwise the next
  // copy could start at the end and carry nothing.
  ASSERT_EQ(lseek(in, 0, SEEK_SET), 0);
  EXPECT_TRUE(pc_copy_stream(in, out));
  // The copy left `out` positioned after "abc", so these two bytes follow it and b ends as
  // "abcde".
  EXPECT_TRUE(pc_write_all(out, "de", 2));
  EXPECT_FALSE(pc_write_all(read_only, "x", 1));
  close(in);
  close(read_only);
  close(out);
  EXPECT_EQ(dir_.read("b"), "abcde");
}

TEST_F(DosCommand, CopyFailuresLeaveTheTargetAlone) {
  dir_.write("b", "keep");
  EXPECT_EQ(pc_dos_command("copy missing b >NUL"), kDosFailed);
  EXPECT_EQ(dir_.read("b"), "keep");
  // Opening the target with truncation before noticing that both names are one file would empty
  // it.
  EXPECT_EQ(pc_dos_command("copy b b >NUL"), kDosFailed);  // onto itself
  EXPECT_EQ(dir_.read("b"), "keep");
  ASSERT_EQ(mkdir(dir_.file("d").c_str(), 0755), 0);
  EXPECT_EQ(pc_dos_command("copy d b"), kDosFailed);  // not a file
  EXPECT_EQ(pc_dos_command("copy b d"), kDosFailed);  // onto a directory
  EXPECT_EQ(dir_.read("b"), "keep");
  EXPECT_EQ(listing(), "b d");
}

// POSIX rename() silently replaces an existing target, so the refusal has to come from the command
// itself. A file renamed to its own name counts as existing too.
TEST_F(DosCommand, RenMovesTheFileButNeverOntoAnExistingName) {
  dir_.write("sweep.dat", "log");
  EXPECT_EQ(pc_dos_command("ren sweep.dat sweep.old >NUL"), 0);
  EXPECT_FALSE(dir_.exists("sweep.dat"));
  EXPECT_EQ(dir_.read("sweep.old"), "log");

  dir_.write("sweep.dat", "new log");
  EXPECT_EQ(pc_dos_command("REN sweep.dat sweep.old"), kDosFailed);
  EXPECT_EQ(dir_.read("sweep.dat"), "new log");
  EXPECT_EQ(dir_.read("sweep.old"), "log");
  EXPECT_EQ(pc_dos_command("ren sweep.dat sweep.dat"), kDosFailed);
  EXPECT_EQ(pc_dos_command("ren nothing other >NUL"), kDosFailed);
  EXPECT_FALSE(dir_.exists("other"));
  EXPECT_EQ(pc_dos_command("rename sweep.dat third"), 0);
  EXPECT_EQ(listing(), "sweep.old third");
}

TEST_F(DosCommand, RefusesLinesThatAreNotPlainFileOperations) {
  TempDir other;
  other.write("victim", "v");
  const std::string outside = other.file("victim");
  // Must exist before sub/inner can be written into it.
  std::filesystem::create_directory(dir_.file("sub"));
  dir_.write("sub/inner", "i");
  dir_.write("a", "a");
  // The lines have too few or too many names, paths, wildcards, quotes, shell characters, commands
  // other than the file operations, or a redirection that is not a single > to NUL at the end.
  const std::string lines[] = {
      "",
      "   ",
      "del",
      "del ../victim",
      "del " + outside,
      "del a;b",
      "del a b",
      "del *.dat",
      "del sub/inner",
      "del .",
      "del ..",
      "del \"a\"",
      "del a >b",
      "del a > NUL extra",
      "del a >>NUL",
      "copy a",
      "copy a ../x",
      "copy " + outside + " stolen",
      "copy a $(reboot)",
      "ren a b c",
      "ren a ../a",
      "ren a `x`",
      "type a",
      "format c:",
      "del a|b",
      "del a&b",
  };
  for (const auto& line : lines) EXPECT_EQ(pc_dos_command(line.c_str()), kDosRefused) << line;
  EXPECT_EQ(pc_dos_command(nullptr), kDosRefused);
  EXPECT_EQ(other.read("victim"), "v");
  EXPECT_EQ(dir_.read("sub/inner"), "i");
  // Many of the lines begin with "del a", so a still being there shows that no line was carried
  // out in part: "del a b" did not delete a first.
  EXPECT_EQ(listing(), "a sub");
}

TEST(PlainFileName, AcceptsTheProgramsNamesAndRefusesPathsAndShellCharacters) {
  for (const char* ok :
       {"sweep.dat", "temp.$$$", "PELSS.OPT", "note.ss", "a", "x-y_z.1", ".hidden"})
    EXPECT_TRUE(pc_plain_file_name(ok)) << ok;
  for (const char* bad : {"",     ".",    "..",  "../x", "/etc/passwd", "a/b",  "a;b",        "a b",
                          "a*",   "a?",   "a|b", "a>b",  "a<b",         "a&b",  "`a`",        "a'b",
                          "a\"b", "a\\b", "c:x", "a\nb", "a\tb",        "\x7f", "caf\xc3\xa9"})
    EXPECT_FALSE(pc_plain_file_name(bad)) << bad;
  EXPECT_FALSE(pc_plain_file_name(nullptr));
  // 255 bytes is the longest file name Linux file systems commonly allow, so the limit is tested
  // on both sides.
  EXPECT_FALSE(pc_plain_file_name(std::string(256, 'a').c_str()));
  EXPECT_TRUE(pc_plain_file_name(std::string(255, 'a').c_str()));
}

TEST_F(DosCommand, RememberedDirectoryIsMadeCurrentAgain) {
  pc_dirs_remember();
  TempDir elsewhere;
  ASSERT_EQ(chdir(elsewhere.path().c_str()), 0);
  ASSERT_TRUE(pc_dirs_restore());
  char buf[4096];
  ASSERT_NE(getcwd(buf, sizeof buf), nullptr);
  // getcwd gives a path with symbolic links resolved, while the temporary directory's path may
  // contain one, so both are made canonical before comparing.
  EXPECT_EQ(std::filesystem::canonical(buf), std::filesystem::canonical(dir_.path()));
}

}  // namespace

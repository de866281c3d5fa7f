// Start-up check and rebuilding of damaged record files.
#include "log/log_check.h"

#include <sys/stat.h>

#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "log/log_output.h"
#include "platform/console.h"
#include "recfile/keyfile.h"
#include "screen/video.h"
#include "screen/window.h"

namespace {

// printf-style text of at most one screen line and a little more.
[[gnu::format(printf, 1, 2)]] std::string formatted(const char* pattern, ...) {
  char text[512];
  va_list args;
  va_start(args, pattern);
  std::vsnprintf(text, sizeof text, pattern, args);
  va_end(args);
  return text;
}

constexpr int kBoxCol = 7, kBoxRow = 8, kBoxWidth = 66;
constexpr int kHiddenRow = 26;
constexpr int kEmptyFileBytes = 4096;  // a new record file
constexpr int kBodyIndex = 19;
constexpr long kAlwaysWalkBytes = 1024L * 1024;  // files up to this size are walked every start
constexpr int kTries = 3;                        // a read that fails is tried this often in all

// What the start-up knows of each record file it checked.
struct FileCheck {
  const KeyFile* file = nullptr;
  bool walked = false;        // checked in full
  bool kept_damaged = false;  // damaged, and the operator chose to go on with it
};
FileCheck checks[2];

FileCheck& check_of(const KeyFile* file) {
  for (FileCheck& c : checks)
    if (c.file == file) return c;
  for (FileCheck& c : checks)
    if (!c.file) {
      c.file = file;
      return c;
    }
  checks[1] = FileCheck{file};
  return checks[1];
}

bool step_ok(int rc) {
  return rc == 0 || rc == KF_NOT_FOUND;
}

// Every index the start-up reads (the bodies and each key of the table) steps to its first
// and its last entry, and none is empty while another holds entries.
bool indexes_read(KeyFile* file, const FieldDesc* table) {
  const int first = kf_step(file, kBodyIndex, KF_STEP_FIRST);
  const int last = kf_step(file, kBodyIndex, KF_STEP_LAST);
  if (!step_ok(first) || !step_ok(last) || (first == 0) != (last == 0)) return false;
  for (const FieldDesc* d = table; d->type != 'E'; ++d) {
    if (d->key == 'N' || d->key_number < 1) continue;
    const int f = kf_step(file, d->key_number, KF_STEP_FIRST);
    const int l = kf_step(file, d->key_number, KF_STEP_LAST);
    if (!step_ok(f) || !step_ok(l) || (f == 0) != (first == 0) || (l == 0) != (first == 0))
      return false;
  }
  return true;
}

// True when the file's first or last reads through any of its indexes fail, or it reads as
// empty although it is larger than a new file: a damaged header, root or index.
bool reads_badly(KeyFile* file, const FieldDesc* table, long size) {
  if (!indexes_read(file, table)) return true;
  return kf_step(file, kBodyIndex, KF_STEP_FIRST) == KF_NOT_FOUND && size > kEmptyFileBytes;
}

// A box of text lines; returns the key that closes it.
int box(const std::vector<std::string>& lines, const char* title) {
  const int count = static_cast<int>(lines.size());
  Window* w = win_create(kBoxCol, kBoxRow, count + 2, kBoxWidth);
  if (!w) return 0;
  win_set_color(w, kSlotAll, 4, 7, 8);
  if (title) win_set_title(w, title);
  win_show(w);
  for (int i = 0; i < count; i++) {
    win_goto(w, 0, i);
    for (char c : lines[i]) win_putc(w, static_cast<unsigned char>(c));
  }
  cursor_goto(0, kHiddenRow);
  int key = get_key();
  win_close(w);
  return key;
}

bool suspect = false;  // the last file checked was unclean or damaged

// Ends the program with `text`, the record files closed.
[[noreturn]] void leave(const std::string& text) {
  close_log_files();
  exit_print(text.c_str());
  pc_exit(255);
}

// The file's name with ".bad" for its extension.
std::string bad_name_of(const char* name) {
  std::string bad = name;
  std::size_t dot = bad.rfind('.');
  return (dot == std::string::npos ? bad : bad.substr(0, dot)) + ".bad";
}

[[noreturn]] void leave_read_error(const char* name, int code, const char* what) {
  leave(
      formatted("\n Read error on %s (error %d): %s could not be read.\n"
                " The file was left as it is. Start the program again; should the error stay,\n"
                " copy the contest directory to another disk.\n",
                name, code, what));
}

[[noreturn]] void leave_damaged(const char* name, const char* what) {
  leave(
      formatted("\n %s is damaged and was left as it is: %s could not be read from it.\n"
                " Start the program again and answer y to rebuild it.\n",
                name, what));
}

// The lines telling what became of the file's journal when it was opened: damaged records
// that were mended, or that could not be replayed, and the name it is kept under.
std::vector<std::string> journal_lines(const KeyFile* file) {
  const char* kept = "";
  int mended = 0;
  const int lost = kf_journal_lost(file, &kept, &mended);
  std::vector<std::string> lines;
  if (lost > 0) {
    lines.push_back(formatted(" Its journal was damaged: %d record%s could not be replayed;", lost,
                              lost == 1 ? "" : "s"));
    lines.push_back(formatted(" what they held is not in the file. Kept as %s.", kept));
  } else if (mended > 0) {
    lines.push_back(formatted(" Its journal was damaged: %d record%s mended, none lost.", mended,
                              mended == 1 ? " was" : "s were"));
    lines.push_back(formatted(" The damaged journal is kept as %s.", kept));
  }
  return lines;
}

// The box of a damaged file and what the operator answers. `opened`: the file is open and
// n goes on with it (unless an index the start-up reads cannot be read); otherwise n ends
// the program. Returns with the file open: rebuilt, or kept as it is.
void offer_rebuild(KeyFile* file, const char* name, const FieldDesc* table, const char* noun,
                   const std::string& why, bool opened) {
  suspect = true;
  FileCheck& c = check_of(file);
  c.walked = true;
  const std::string bad = bad_name_of(name);
  int readable = 0, unreadable = 0;
  kf_salvage_count(name, table, &readable, &unreadable);
  const std::string fault = why.substr(0, 44);
  std::vector<std::string> ask = {
      formatted(" %s is damaged: %s.", name, fault.c_str()),
      formatted(" %d %s can be read, %d cannot.", readable, noun, unreadable),
  };
  if (opened) {
    for (const std::string& line : journal_lines(file)) ask.push_back(line);
  }
  ask.push_back(" Rebuild it from those that can be read? The damaged file");
  ask.push_back(
      formatted(" is kept as %s. (y/n%s)", bad.c_str(), opened ? "; n uses it as it is" : ""));
  int key = box(ask, " Damaged file ");
  if (key >= 128 || std::toupper(key) != 'Y') {
    // Used as it is, unless it would pass for a log with fewer contacts or none: every index
    // the start-up reads must read.
    if (opened && indexes_read(file, table)) {
      c.kept_damaged = true;
      return;
    }
    leave(formatted("\n %s is damaged and was left as it is.%s\n", name,
                    opened ? " Its indexes cannot all be read;\n start the program again and "
                             "answer y to rebuild it."
                           : ""));
  }
  if (opened) kf_close(file);
  // A large file takes a while: the terminal shows what is going on.
  Window* busy = win_create(kBoxCol, kBoxRow, 3, kBoxWidth);
  if (busy) {
    win_set_color(busy, kSlotAll, 4, 7, 8);
    win_show(busy);
    win_goto(busy, 0, 0);
    win_printf(busy, " Rebuilding %s...", name);
    cursor_goto(0, kHiddenRow);
    pc_present();
  }
  int kept = 0, lost = 0;
  int rc = kf_repair(name, bad.c_str(), table, record_buffer, kRecordBufferBytes, &kept, &lost);
  if (busy) win_close(busy);
  if (rc != 0) {
    leave(formatted("\n %s could not be rebuilt (error %d); it was left as it is.%s%s%s\n", name,
                    rc, rc == KF_FILE_EXISTS ? " Move " : "",
                    rc == KF_FILE_EXISTS ? bad.c_str() : "",
                    rc == KF_FILE_EXISTS ? " away first." : ""));
  }
  if (kf_open(file, name, record_buffer, kRecordBufferBytes) != 0) {
    leave(formatted("\n %s was rebuilt but cannot be opened.\n", name));
  }
  c.kept_damaged = false;
  box({formatted(" %s was rebuilt: %d %s kept, %d lost.", name, kept, noun, lost),
       formatted(" The damaged file is %s.", bad.c_str())},
      " Press any key ");
}

}  // namespace

void open_damaged_record_file(KeyFile* file, const char* name, const FieldDesc* table,
                              const char* noun) {
  check_of(file) = FileCheck{file};
  int rc = KF_OPEN_FAILED;
  for (int tries = 0; tries < kTries; tries++) {
    rc = kf_open(file, name, record_buffer, kRecordBufferBytes);
    if (rc == 0) return;  // a read that failed once
  }
  if (rc == KF_OPEN_FAILED) {
    leave(
        formatted("\n %s cannot be opened for reading and writing; it was left as it is.\n", name));
  }
  if (rc == KF_WRITE_ERROR && kf_unclean(file)) {
    // The journal a crash left could not be written into the file (or kept aside).
    leave(
        formatted("\n %s could not be opened: what its journal holds could not be written\n"
                  " into it (error %d). Both were left as they are; make room on the disk and\n"
                  " start the program again.\n",
                  name, rc));
  }
  KfCheckReport report;
  const bool sound = kf_check(name, table, &report);
  if (report.unreadable) leave_read_error(name, rc, "the file or its journal");
  // A file too short for a header is a damaged log; a longer one is a record file when most
  // of its signature letters, or blocks of a tree, are still there.
  if (report.signature_letters >= 0 && report.signature_letters < 4) {
    int readable = 0, unreadable = 0;
    kf_salvage_count(name, table, &readable, &unreadable);
    if (readable + unreadable == 0) {
      leave(
          formatted("\n %s is not a record file of this program; it was left as it is.\n"
                    " Move it away (or rename it) and start the program again.\n",
                    name));
    }
  }
  if (sound) leave_read_error(name, rc, "the file or its journal");
  offer_rebuild(file, name, table, noun, report.fault, false);
}

void check_record_file(KeyFile* file, const char* name, const FieldDesc* table, const char* noun) {
  // The whole file is walked (about 5 ms per thousand records) when it was not closed cleanly,
  // when its first reads fail, and at every start while it is small enough for the start-up to
  // stay quick: damage met in silence would show fewer contacts than the file holds.
  FileCheck& c = check_of(file);
  c = FileCheck{file};
  suspect = kf_unclean(file);
  struct stat st;
  const long size = stat(name, &st) == 0 ? static_cast<long>(st.st_size) : 0;
  const std::vector<std::string> journal = journal_lines(file);
  if (!suspect && journal.empty() && size > kAlwaysWalkBytes && !reads_badly(file, table, size))
    return;
  c.walked = true;
  KfCheckReport report;
  if (kf_check(name, table, &report)) {
    if (journal.empty()) return;
    std::vector<std::string> told = {
        formatted(" %s was not closed when the program last stopped.", name)};
    told.insert(told.end(), journal.begin(), journal.end());
    told.push_back(" Press any key.");
    box(told, " Damaged journal ");
    return;
  }
  if (report.unreadable) leave_read_error(name, KF_SHORT_READ, "the file");
  offer_rebuild(file, name, table, noun, report.fault, true);
}

bool log_check_suspect() {
  return suspect;
}

bool log_damage_kept(const KeyFile* file) {
  for (const FileCheck& c : checks)
    if (c.file == file) return c.kept_damaged;
  return false;
}

void log_startup_pass(KeyFile* file, const char* name, const FieldDesc* table, const char* noun,
                      const char* what, int (*pass)()) {
  for (;;) {
    int rc = 0;
    for (int tries = 0; tries < kTries; tries++) {
      rc = pass();
      if (rc == 0) return;
    }
    FileCheck& c = check_of(file);
    if (c.kept_damaged) leave_damaged(name, what);
    if (c.walked) leave_read_error(name, rc, what);
    c.walked = true;
    KfCheckReport report;
    if (kf_check(name, table, &report)) leave_read_error(name, rc, what);
    if (report.unreadable) leave_read_error(name, rc, what);
    offer_rebuild(file, name, table, noun, report.fault, true);
    if (c.kept_damaged) leave_damaged(name, what);
    // Rebuilt: the pass is made again over the new file.
  }
}

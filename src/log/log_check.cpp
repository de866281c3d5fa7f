// Start-up check and rebuilding of damaged record files.
#include "log/log_check.h"

#include <sys/stat.h>

#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "log/log_files.h"
#include "platform/console.h"
#include "recfile/walker.h"
#include "screen/video.h"
#include "screen/window.h"

namespace {

// printf-style text of at most one screen line and a little more.
[[gnu::format(printf, 1, 2)]] std::string formatted(const char* pattern, ...) {
  char text[160];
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

// True when the file's first reads fail, or it reads as empty although it is larger than a new
// file: a damaged header or root.
bool reads_badly(KeyFile* file, long size) {
  int rc = kf_step(file, kBodyIndex, KF_STEP_FIRST);
  if (rc != 0 && rc != KF_NOT_FOUND) return true;
  if (kf_step(file, 1, KF_STEP_FIRST) < KF_NOT_FOUND) return true;
  return rc == KF_NOT_FOUND && size > kEmptyFileBytes;
}

// A box of text lines; returns the key that closes it.
int box(const std::string* lines, int count, const char* title) {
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

[[noreturn]] void leave(const std::string& text) {
  exit_print(text.c_str());
  pc_exit(255);
}

}  // namespace

void check_record_file(KeyFile* file, const char* name, const FieldDesc* table, const char* noun) {
  // The whole file is walked (about 5 ms per thousand records) when it was not closed cleanly,
  // when its first reads fail, and at every start while it is small enough for the start-up to
  // stay quick: damage met in silence would show fewer contacts than the file holds.
  suspect = kf_unclean(file);
  struct stat st;
  const long size = stat(name, &st) == 0 ? static_cast<long>(st.st_size) : 0;
  if (!suspect && size > kAlwaysWalkBytes && !reads_badly(file, size)) return;
  WalkReport report;
  if (walk_file(name, table, &report)) return;
  suspect = true;
  std::string bad = name;
  std::size_t dot = bad.rfind('.');
  bad = (dot == std::string::npos ? bad : bad.substr(0, dot)) + ".bad";
  int readable = 0, unreadable = 0;
  kf_salvage_count(name, table, &readable, &unreadable);
  std::string fault = report.fault.substr(0, 44);
  const std::string ask[] = {
      formatted(" %s is damaged: %s.", name, fault.c_str()),
      formatted(" %d %s can be read, %d cannot.", readable, noun, unreadable),
      " Rebuild it from those that can be read? The damaged file",
      " is kept as " + bad + ". (y/n; n uses it as it is)",
  };
  int key = box(ask, 4, " Damaged file ");
  if (key >= 128 || std::toupper(key) != 'Y') {
    // Used as it is, unless it would pass for an empty log: one that holds records is never
    // taken for a new contest.
    if (readable == 0 || kf_step(file, 1, KF_STEP_FIRST) == 0) return;
    kf_close(file);
    leave(std::string("\n ") + name + " is damaged and was left as it is.\n");
  }
  kf_close(file);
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
    leave("\n " + std::string(name) + " could not be rebuilt (error " + std::to_string(rc) +
          "); it was left as it is." +
          (rc == KF_FILE_EXISTS ? " Move " + bad + " away first." : "") + "\n");
  }
  if (kf_open(file, name, record_buffer, kRecordBufferBytes) != 0) {
    leave("\n " + std::string(name) + " was rebuilt but cannot be opened.\n");
  }
  const std::string told[] = {
      formatted(" %s was rebuilt: %d %s kept, %d lost.", name, kept, noun, lost),
      " The damaged file is " + bad + ".",
  };
  box(told, 2, " Press any key ");
}

bool log_check_suspect() {
  return suspect;
}

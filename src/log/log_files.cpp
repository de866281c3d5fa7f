// The log and mine record files both contest logs keep, opening them at start-up, the
// section grid read from section.dat, the DOS-style text reader, the fixed time text, and the
// output of start-up and of the program's end.
#include "log/log_files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "log/contest.h"
#include "log/log_check.h"
#include "platform/console.h"
#include "platform/pcfile.h"
#include "platform/programs.h"
#include "screen/video.h"

int mine_exists = -1;
char section_table[kSectionLines][kSectionLineBytes];

namespace {

// Ends the start-up because another program has the record file `name` open: `text`, or a
// line naming the file when the contest gives none, and exit code 255.
[[noreturn]] void in_use_exit(const char* text, const char* name) {
  char line[96];
  if (!text) {
    std::string upper = name;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    std::snprintf(line, sizeof line, "\n\n %s is in use by another program.\n", upper.c_str());
    text = line;
  }
  exit_print(text);
  pc_exit(255);
}

// Ends the start-up because the record file `name` is a symbolic link: nothing is written
// through a link planted in the contest directory, and the link is left as it is.
void exit_if_link(const char* name) {
  if (!pc_file_is_link(name)) return;
  char line[200];
  std::snprintf(line, sizeof line,
                "\n\n %s is a link: it is left as it is and nothing is written through it.\n"
                " Keep the file itself in the contest directory and start again.\n",
                name);
  exit_print(line);
  pc_exit(255);
}

}  // namespace

int TextReader::get() {
  if (ended_) return -1;
  int c = std::fgetc(f_);
  if (c == '\r') {
    int d = std::fgetc(f_);
    if (d == '\n') return '\n';
    if (d != EOF) std::ungetc(d, f_);
    return '\r';
  }
  if (c == EOF || c == 0x1A) {
    ended_ = true;
    return -1;
  }
  return c;
}

namespace {

// True when something stands under `name` in the directory (a link too, followed or not).
bool name_taken(const char* name) {
  struct stat st;
  return lstat(name, &st) == 0;
}

// The start-up's read of the first mine entry: 0 (found, or none stored) or the read's code.
int step_first_mine() {
  mine_exists = kf_step(&mine_file, 1, KF_STEP_FIRST);
  return mine_exists == 0 || mine_exists == KF_NOT_FOUND ? 0 : mine_exists;
}

// Creates a new record file; a read that fails once as it is opened again is tried again (a
// create that fails leaves no file behind).
int create_record_file(KeyFile* file, const char* name) {
  int result = KF_OPEN_FAILED;
  for (int tries = 0; tries < 3; tries++) {
    result = kf_create(file, name, record_buffer, kRecordBufferBytes);
    if (result == 0 || result == KF_FILE_EXISTS || kf_in_use(file)) break;
  }
  return result;
}

}  // namespace

void open_log_files() {
  const LogFiles& r = current_contest->files;
  char text[96];
  pc_dirs_remember();
  exit_if_link(r.log_name);
  exit_if_link(r.mine_name);

  if (kf_open(&log_file, r.log_name, record_buffer, kRecordBufferBytes) != 0) {
    // Another program (a second copy of this one) works in the log: it is neither created
    // anew nor touched.
    if (kf_in_use(&log_file)) in_use_exit(r.log_in_use, r.log_name);
    if (name_taken(r.log_name)) {
      // A log that is there is never created anew: a read that failed is tried again, and a
      // log that does not open is shown as damaged (or told as not being a log).
      open_damaged_record_file(&log_file, r.log_name, r.qso_table, "contacts");
    } else {
      screen_clear();
      startup_print(r.creating_log);
      int result = create_record_file(&log_file, r.log_name);
      if (result != 0) {
        std::snprintf(text, sizeof text, r.log_open_error, result);
        exit_print(text);
        pc_exit(255);
      }
    }
  }
  check_record_file(&log_file, r.log_name, r.qso_table, "contacts");
  if (int (*start)() = current_contest->counts.start_from_log) {
    log_startup_pass(&log_file, r.log_name, r.qso_table, "contacts", "the last contact", start);
  }

  if (kf_open(&mine_file, r.mine_name, record_buffer, kRecordBufferBytes) != 0) {
    if (kf_in_use(&mine_file)) {
      kf_close(&log_file);
      in_use_exit(r.mine_in_use, r.mine_name);
    }
    if (name_taken(r.mine_name)) {
      open_damaged_record_file(&mine_file, r.mine_name, r.mine_table, "mine entries");
    } else {
      screen_clear();
      startup_print(r.creating_mine);
      int result = create_record_file(&mine_file, r.mine_name);
      if (result != 0) {
        kf_close(&log_file);
        std::snprintf(text, sizeof text, r.mine_open_error, result);
        exit_print(text);
        pc_exit(255);
      }
    }
  }
  check_record_file(&mine_file, r.mine_name, r.mine_table, "mine entries");
  log_startup_pass(&mine_file, r.mine_name, r.mine_table, "mine entries", "the first mine entry",
                   step_first_mine);
  if (mine_exists == 0) kf_read(&mine_file, r.mine_table);
}

void missing_data_file(const char* name) {
  screen_clear();
  const int sum = close_log_files();
  char text[96];
  if (sum != 0) {
    std::snprintf(text, sizeof text, "\nError closing data file: %d\n", sum);
    exit_print(text);
  }
  std::snprintf(text, sizeof text, "\nMissing file: %s   Refer to the manual for details.\n", name);
  exit_print(text);
  pc_exit(sum);
}

SectionGrid section_grid() {
  SectionGrid g{kSectionLines, kSectionLineBytes};
  if (current_contest && current_contest->entry.grid_lines > 1 &&
      current_contest->entry.grid_cols >= 4) {
    g.lines = std::min(current_contest->entry.grid_lines, kSectionLines);
    g.cols = std::min(current_contest->entry.grid_cols, kSectionLineBytes) / 4 * 4;
  }
  return g;
}

int find_section_cell(const char* name, std::size_t n) {
  const SectionGrid g = section_grid();
  const char* table = &section_table[0][0];
  for (int p = g.first_cell(); p <= g.last_cell(); p += 4)
    if (std::memcmp(table + p, name, n) == 0) return p;
  return -1;
}

bool read_section_file(const char* name) {
  std::memset(section_table, ' ', sizeof section_table);
  std::FILE* f = std::fopen(name, "rb");
  if (!f) return false;
  const SectionGrid g = section_grid();
  TextReader in(f);
  bool ended = false;
  for (int line = 0; line < g.lines && !ended; ++line) {
    char* cells = &section_table[0][0] + line * g.cols;
    const int last = line == g.lines - 1 ? g.cols - 2 : g.cols - 1;
    for (int col = 0; col <= last;) {
      int c = in.get();
      if (c < 0 || c == 0xFF) {
        ended = true;
        break;
      }
      if (c == '\n') {
        // A short line: blanks up to the line end in the last column (not on the last line).
        if (line != g.lines - 1) cells[g.cols - 1] = '\n';
        break;
      }
      if (c == '\t') {
        // A tab fills to the next 4-column cell, as the window would show it.
        do cells[col++] = ' ';
        while (col % 4 != 0 && col < g.cols - 1);
        continue;
      }
      cells[col++] = static_cast<char>(c == '\r' ? ' ' : c);
    }
  }
  std::fclose(f);
  return true;
}

void load_sections(Window* w) {
  if (!read_section_file("section.dat")) missing_data_file("SECTION.DAT");
  if (!w) return;
  // Each line of the grid on its own row, so that the picture and the cells agree.
  const SectionGrid g = section_grid();
  for (int line = 0; line < g.lines; ++line) {
    win_goto(w, 0, line);
    for (int col = 0; col < g.cols; ++col) {
      const char c = (&section_table[0][0])[line * g.cols + col];
      if (c == '\n') break;
      win_putc(w, static_cast<unsigned char>(c));
    }
  }
}

void fixed_time_text(const std::tm& t, char out[26]) {
  static const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  const char* day = t.tm_wday >= 0 && t.tm_wday < 7 ? kDays[t.tm_wday] : "???";
  const char* month = t.tm_mon >= 0 && t.tm_mon < 12 ? kMonths[t.tm_mon] : "???";
  char text[64] = {};
  std::snprintf(text, sizeof text, "%.3s %.3s %02d %02d:%02d:%02d %d\n", day, month, t.tm_mday,
                t.tm_hour, t.tm_min, t.tm_sec, t.tm_year + 1900);
  std::memcpy(out, text, 25);
  out[25] = '\0';
}

void stamp_time_text(char out[26]) {
  std::tm now{};
  pc_localtime(&now);
  fixed_time_text(now, out);
}

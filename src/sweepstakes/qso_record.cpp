// The Sweepstakes record variables and field tables, opening the log and mine files at start-up,
// the serial number kept in the entry number, reading section.dat and prec.dat, and stamping
// a new contact with its entry number and time.
#include "sweepstakes/qso_record.h"

#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/console.h"
#include "platform/programs.h"
#include "screen/video.h"
#include "sweepstakes/log_rules.h"

QsoRecord qso = {};
MineEntry mine = {};
KeyFile log_file;
KeyFile mine_file;
std::uint8_t record_buffer[kRecordBufferBytes];
std::int32_t next_serial = 1;
char next_serial_text[5] = "    ";
int mine_exists = -1;
char section_table[kSectionLines][kSectionLineBytes];
char prec_letters[kPrecLetters + 1] = "&&&&&&&&&&";
const LogRules* log_rules = nullptr;

const FieldDesc qso_table[] = {
    {'S', 'S', 'U', sizeof qso.call, 1, qso.call},
    {'S', 'S', 'D', sizeof qso.section, 2, qso.section},
    {'S', 'S', 'U', sizeof qso.sequence, 3, qso.sequence},
    {'S', 'N', 'N', sizeof qso.number_received, 0, qso.number_received},
    {'S', 'N', 'N', sizeof qso.precedence, 0, qso.precedence},
    {'S', 'N', 'N', sizeof qso.check, 0, qso.check},
    {'S', 'N', 'N', sizeof qso.points, 0, qso.points},
    {'S', 'N', 'N', sizeof qso.band, 0, qso.band},
    {'S', 'N', 'N', sizeof qso.frequency, 0, qso.frequency},
    {'S', 'N', 'N', sizeof qso.date_time, 0, qso.date_time},
    {'S', 'N', 'N', sizeof qso.on_off, 0, qso.on_off},
    {'S', 'N', 'N', sizeof qso.number_sent, 0, qso.number_sent},
    {'E', 'E', 'N', 0, 0, nullptr},
};

const FieldDesc mine_table[] = {
    {'S', 'S', 'D', sizeof mine.my_call, 1, mine.my_call},
    {'S', 'N', 'N', sizeof mine.my_precedence, 0, mine.my_precedence},
    {'S', 'N', 'N', sizeof mine.my_check, 0, mine.my_check},
    {'S', 'N', 'N', sizeof mine.my_section, 0, mine.my_section},
    {'S', 'N', 'N', sizeof mine.my_points, 0, mine.my_points},
    {'S', 'N', 'N', sizeof mine.my_mode, 0, mine.my_mode},
    {'E', 'E', 'N', 0, 0, nullptr},
};

namespace {

std::string exit_text;  // printed once the terminal is given back

void print_exit_text() {
  std::fputs(exit_text.c_str(), stdout);
  std::fflush(stdout);
}

// DOS-style output onto the video page at the hardware cursor: a newline goes to the start of
// the next row, the bottom row scrolls the page up.
void page_print(const char* text) {
  int col = 0, row = 0;
  cursor_where(&col, &row);
  if (row > 24) row = 24;
  std::uint8_t* page = pc_video_page();
  for (const char* p = text; *p; ++p) {
    if (*p == '\n' || col >= kScreenCols) {
      col = 0;
      if (++row > 24) {
        std::memmove(page, page + 160, 24 * 160);
        for (int c = 0; c < kScreenCols; ++c)
          page[24 * 160 + c * 2] = ' ', page[24 * 160 + c * 2 + 1] = 7;
        row = 24;
      }
      if (*p == '\n') continue;
    }
    vid_put_cell(video_segment, row * 160 + col * 2,
                 static_cast<std::uint16_t>(static_cast<unsigned char>(*p) | (7 << 8)));
    ++col;
  }
  cursor_goto(col, row);
}

// A text file read as DOS reads it in text mode: CR LF is one line end, Ctrl+Z ends the file.
class TextReader {
 public:
  explicit TextReader(std::FILE* f) : f_(f) {}
  // The next character, or -1 at the end.
  int get() {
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

 private:
  std::FILE* f_;
  bool ended_ = false;
};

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

}  // namespace

void startup_print(const char* text) {
  if (isatty(STDOUT_FILENO)) {
    page_print(text);
    pc_present();
  } else {
    std::fputs(text, stdout);
    std::fflush(stdout);
  }
}

void exit_print(const char* text) {
  if (exit_text.empty()) std::atexit(print_exit_text);
  exit_text += text;
}

void open_log_files() {
  const LogRules& r = *log_rules;
  char text[96];
  pc_dirs_remember();

  if (kf_open(&log_file, r.log_name, record_buffer, kRecordBufferBytes) != 0) {
    // Another program (a second copy of this one) works in the log: it is neither created
    // anew nor touched.
    if (kf_in_use(&log_file)) in_use_exit(r.log_in_use, r.log_name);
    screen_clear();
    startup_print(r.creating_log);
    int result = kf_create(&log_file, r.log_name, record_buffer, kRecordBufferBytes);
    if (result != 0) {
      std::snprintf(text, sizeof text, r.log_open_error, result);
      exit_print(text);
      pc_exit(255);
    }
  }
  if (r.read_last_record) r.read_last_record();

  if (kf_open(&mine_file, r.mine_name, record_buffer, kRecordBufferBytes) != 0) {
    if (kf_in_use(&mine_file)) {
      kf_close(&log_file);
      in_use_exit(r.mine_in_use, r.mine_name);
    }
    screen_clear();
    startup_print(r.creating_mine);
    int result = kf_create(&mine_file, r.mine_name, record_buffer, kRecordBufferBytes);
    if (result != 0) {
      kf_close(&log_file);
      std::snprintf(text, sizeof text, r.mine_open_error, result);
      exit_print(text);
      pc_exit(255);
    }
  }
  mine_exists = kf_step(&mine_file, 1, KF_STEP_FIRST);
  if (mine_exists == 0) kf_read(&mine_file, r.mine_table);
}

int close_log_files() {
  return kf_close(&log_file) + kf_close(&mine_file);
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

bool read_section_file(const char* name) {
  std::memset(section_table, ' ', sizeof section_table);
  std::FILE* f = std::fopen(name, "rb");
  if (!f) return false;
  TextReader in(f);
  bool ended = false;
  for (int line = 0; line < kSectionLines && !ended; ++line) {
    char* cells = section_table[line];
    const int last = line == kSectionLines - 1 ? kSectionLineBytes - 2 : kSectionLineBytes - 1;
    for (int col = 0; col <= last;) {
      int c = in.get();
      if (c < 0 || c == 0xFF) {
        ended = true;
        break;
      }
      if (c == '\n') {
        // A short line: blanks up to column 42, the line end in column 43 (not on line 12).
        if (line != kSectionLines - 1) cells[kSectionLineBytes - 1] = '\n';
        break;
      }
      if (c == '\t') {
        // A tab fills to the next 4-column cell, as the window would show it.
        do cells[col++] = ' ';
        while (col % 4 != 0 && col < kSectionLineBytes - 1);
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
  for (int line = 0; line < kSectionLines; ++line) {
    win_goto(w, 0, line);
    for (int col = 0; col < kSectionLineBytes; ++col) {
      const char c = section_table[line][col];
      if (c == '\n') break;
      win_putc(w, static_cast<unsigned char>(c));
    }
  }
}

bool read_prec_file(const char* name) {
  std::memset(prec_letters, '&', kPrecLetters);
  prec_letters[kPrecLetters] = '\0';
  std::FILE* f = std::fopen(name, "rb");
  if (!f) return false;
  TextReader in(f);
  for (int i = 0; i < kPrecLetters; ++i) {
    int letter = in.get();
    if (letter < 0) break;
    prec_letters[i] = static_cast<char>(letter);
    if (in.get() < 0) break;  // the separator
  }
  std::fclose(f);
  return true;
}

void load_precedences() {
  if (!read_prec_file("prec.dat")) missing_data_file("PREC.DAT");
}

void sequence_text(std::int32_t value, char out[26]) {
  const std::uint32_t v = static_cast<std::uint32_t>(value);
  for (int i = 0; i < kSequenceDigits; ++i)
    out[i] = (v >> (kSequenceDigits - 1 - i)) & 1 ? '1' : '0';
  out[kSequenceDigits] = '\0';
}

std::int32_t sequence_value(const char* text) {
  std::uint32_t v = 0;
  for (int i = 0; i < kSequenceDigits && (text[i] == '0' || text[i] == '1'); ++i)
    v = (v << 1) | static_cast<std::uint32_t>(text[i] - '0');
  return static_cast<std::int32_t>(v);
}

void stamp_sequence() {
  ++next_serial;
  sequence_text(next_serial, qso.sequence);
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

void stamp_date_time() {
  std::tm now{};
  pc_localtime(&now);
  fixed_time_text(now, qso.date_time);
}

void write_next_serial_text() {
  char digits[16];
  std::snprintf(digits, sizeof digits, "%d", static_cast<int>(next_serial));
  std::memset(next_serial_text, ' ', 4);
  std::memcpy(next_serial_text, digits, std::strlen(digits) < 4 ? std::strlen(digits) : 4);
  next_serial_text[4] = '\0';
}

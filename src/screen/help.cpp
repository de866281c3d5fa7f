// Context help: the help file is scanned once into an index of its topics (key, window size,
// file position of the text); each screen selects its topic and window position; F1, caught
// inside get_key, shows the selected topic in a window until Esc.
//
// The file is plain text headed topic by topic with "<" and an 8-character key. Lines end in
// LF or CR LF; a line is read with a limit of 79 characters including its line end, so a
// longer physical line counts (and shows) as several lines.
#include "screen/help.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/console.h"
#include "screen/hooks.h"
#include "screen/video.h"
#include "screen/window.h"

namespace {

constexpr int kMaxTopics = 30;
constexpr int kLineLimit = 79;     // characters of one line read, line end included
constexpr int kMaxTextLines = 22;  // text lines that fit on the screen with border and hint
constexpr int kMinWidth = 18;      // just enough for " Esc-Cancel Help"
constexpr int kKeyLength = 8;
constexpr int kTitleAttr = 0x3E;  // yellow on cyan
constexpr const char* kTitle = " Help Screen ";
constexpr const char* kHint = " Esc-Cancel Help";

struct Topic {
  char key[kKeyLength];
  int height;   // 3 + text lines: two border rows and the hint line
  int width;    // the greater of 18 and the longest line (with its line end) + 2
  long offset;  // file position of the first text line
};

std::FILE* help_file = nullptr;  // stays open for the whole run
std::string loaded_name;         // name given to the last help_load
bool loaded = false;             // a help_load has happened since the last unload
Topic topics[kMaxTopics];
int topic_count = 0;
int selected_topic = 0;  // equals topic_count when the key was not found
int help_col = 0, help_row = 0;

// One line of the file as the program reads it.
struct Line {
  char text[kLineLimit + 1];
  int length = 0;           // characters, the line end included (a CR before LF is dropped)
  bool has_end = false;     // ends with its line end
  bool line_start = false;  // begins a physical line of the file
  bool at_eof = false;      // nothing could be read
};

bool at_physical_start = true;  // the next read begins a physical line

// Reads one character, turning CR LF into LF.
int read_char(std::FILE* f) {
  int c = std::fgetc(f);
  if (c != '\r') return c;
  int next = std::fgetc(f);
  if (next == '\n') return '\n';
  if (next != EOF) std::ungetc(next, f);
  return '\r';
}

// Reads up to 79 characters, stopping after a line end.
Line read_line(std::FILE* f) {
  Line line;
  line.line_start = at_physical_start;
  while (line.length < kLineLimit) {
    int c = read_char(f);
    if (c == EOF) break;
    line.text[line.length++] = static_cast<char>(c);
    if (c == '\n') {
      line.has_end = true;
      break;
    }
  }
  line.text[line.length] = '\0';
  line.at_eof = line.length == 0;
  at_physical_start = line.has_end || line.at_eof;
  return line;
}

// Skips the rest of a physical line (after a header read in part).
void finish_physical_line(std::FILE* f, const Line& line) {
  if (line.has_end || line.at_eof) return;
  for (int c = read_char(f); c != EOF && c != '\n'; c = read_char(f)) {
  }
  at_physical_start = true;
}

bool is_header(const Line& line) {
  return line.line_start && line.length > 0 && line.text[0] == '<';
}

bool is_end(const Line& line) {
  return line.at_eof || (is_header(line) && std::strncmp(line.text, "<end>", 5) == 0);
}

// The 8-character key: the characters after "<" up to the line end, padded with blanks.
void copy_key(char* key, const char* text, int length) {
  int i = 0;
  for (; i < kKeyLength && 1 + i < length && text[1 + i] != '\n'; ++i) key[i] = text[1 + i];
  for (; i < kKeyLength; ++i) key[i] = ' ';
}

void build_index() {
  at_physical_start = true;
  Line line = read_line(help_file);
  while (!line.at_eof && !is_header(line)) line = read_line(help_file);
  while (topic_count < kMaxTopics && !is_end(line)) {
    Topic& t = topics[topic_count];
    copy_key(t.key, line.text, line.length);
    finish_physical_line(help_file, line);
    t.height = 3;
    t.width = kMinWidth;
    t.offset = std::ftell(help_file);
    for (line = read_line(help_file); !line.at_eof && !is_header(line);
         line = read_line(help_file)) {
      if (t.height < 0x7FFF) ++t.height;
      if (line.length + 2 >= t.width) t.width = line.length + 2;
    }
    ++topic_count;
  }
}

void low_beep() {
  if (message_hook)
    message_hook("", 0, -1, 0);
  else
    pc_beep(150, 100);
}

}  // namespace

void help_load(const char* file_name) {
  if (!file_name) return;
  if (loaded && loaded_name == file_name) return;
  hot_key = KEY_F1;
  hot_key_handler = help_show;
  topic_count = 0;
  selected_topic = 0;
  loaded_name = file_name;
  loaded = true;
  if (help_file) std::fclose(help_file);
  // Binary, so that the positions taken with ftell can be sought back exactly; line ends
  // are translated by the reader.
  help_file = std::fopen(file_name, "rb");
  if (help_file) build_index();
  selected_topic = topic_count;  // nothing selected until a screen names its topic
}

HelpSelection help_selection() {
  return {selected_topic, help_col, help_row};
}

void help_restore(const HelpSelection& selection) {
  selected_topic =
      selection.topic >= 0 && selection.topic <= topic_count ? selection.topic : topic_count;
  help_col = selection.col;
  help_row = selection.row;
}

void help_select(const char* key, int col, int row) {
  help_col = col;
  help_row = row;
  selected_topic = topic_count;
  if (!key) return;
  char wanted[kKeyLength];
  int i = 0;
  for (; i < kKeyLength && key[i]; ++i) wanted[i] = key[i];
  for (; i < kKeyLength; ++i) wanted[i] = ' ';
  for (int t = 0; t < topic_count; ++t) {
    if (std::memcmp(topics[t].key, wanted, kKeyLength) == 0) {
      selected_topic = t;
      return;
    }
  }
}

void help_show() {
  const bool colour = video_segment == kColourSegment;
  const int background = colour ? 3 : 0;
  const int foreground = colour ? 0 : 7;
  if (topic_count == 0 || selected_topic >= topic_count || !help_file) return;
  const Topic& t = topics[selected_topic];

  int old_col = 0, old_row = 0;
  cursor_where(&old_col, &old_row);
  cursor_goto(0, 25);

  // A topic taller than the screen shows its first lines; the hint stays on the last row.
  int lines = t.height - 3;
  if (lines > kMaxTextLines) lines = kMaxTextLines;
  Window* w = win_create(help_col, help_row, lines + 3, t.width);
  if (!w) {
    cursor_goto(old_col, old_row);
    return;
  }
  win_set_color(w, kSlotAll, background, foreground, 0);
  win_set_title(w, kTitle);
  win_set_border(w, kBorderSingle);

  std::fseek(help_file, t.offset, SEEK_SET);
  at_physical_start = true;
  win_show(w);
  win_paint_attr(w, (w->width - 13) / 2, 0, 13, kTitleAttr);

  for (int i = 0; i < lines; ++i) {
    Line line = read_line(help_file);
    if (line.at_eof) break;
    w->cur_row = i;
    w->cur_col = 0;
    for (int k = 0; k < line.length; ++k)
      if (line.text[k] != '\n') win_putc(w, static_cast<unsigned char>(line.text[k]));
  }
  w->cur_row = lines;
  w->cur_col = 0;
  for (const char* p = kHint; *p; ++p) win_putc(w, *p);
  win_paint_attr(w, 2, w->height - 2, 15, kTitleAttr);

  while (get_key() != KEY_ESC) low_beep();

  win_close(w);
  cursor_goto(old_col, old_row);
}

void help_unload() {
  if (help_file) std::fclose(help_file);
  help_file = nullptr;
  topic_count = 0;
  selected_topic = 0;
  loaded = false;
  loaded_name.clear();
  loaded_name.shrink_to_fit();
}

// The notepad editor. The text is a grid of fixed-width lines without line ends; the window
// shows a few of them at a time. The editor keeps a view (the first line shown), a cursor
// inside the window and an end-of-text mark, a position at or after the last character typed,
// which tells the line delete whether there is text to pull up.
#include "screen/notepad.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/console.h"
#include "platform/pcfile.h"
#include "platform/printer.h"
#include "screen/help.h"
#include "screen/hooks.h"
#include "screen/video.h"

char notepad_text[kNotepadBytes];
Window* notepad_window = nullptr;
bool notepad_insert = false;

namespace {

constexpr std::uint16_t kCursorInsert = 0x0106;
constexpr std::uint16_t kCursorOverwrite = 0x0607;
constexpr int kWindowCol = 34, kWindowRow = 16, kWindowHeight = 8, kWindowWidth = 46;
constexpr const char* kTitle = " Notepad ";
constexpr int kTitleWordCells = 7;  // "Notepad" without the blanks around it
constexpr const char* kEndMessage = "End of Notepad.";
constexpr const char* kClearQuestion = "  Clear Notepad window.";
constexpr int kTabStop = 4;

bool typable(int c) {
  return c >= 32 && c <= 126;
}

// One run of the editor over a text of whole lines.
class Editor {
 public:
  Editor(Window* w, char* text, int size)
      : w_(w),
        t_(text),
        lw_(w->width - 2),
        vr_(w->height - 2),
        nl_(lw_ > 0 ? size / lw_ : 0),
        total_(nl_ * lw_) {}

  bool usable() const { return lw_ >= 2 && vr_ >= 1 && nl_ >= 1; }

  void start() {
    draw_all();
    find_mark();
  }

  // The key loop; returns KEY_ESC or KEY_F10.
  int run() {
    notepad_insert = true;
    cursor_shape(kCursorInsert);
    for (;;) {
      win_goto(w_, col_, row_);
      const int key = get_key();
      if (typable(key)) {
        type(static_cast<char>(key));
        continue;
      }
      switch (key) {
        case KEY_ENTER:
          enter();
          break;
        case KEY_TAB:
          tab();
          break;
        case KEY_SHIFT_TAB:
          if (col_ < kTabStop) {
            up();
            col_ = kTabStop * ((lw_ - 1) / kTabStop);
          } else {
            col_ = (col_ - 1) / kTabStop * kTabStop;
          }
          break;
        case KEY_LEFT:
          left();
          break;
        case KEY_BACKSPACE:
          if (at_start()) break;  // nothing before the first character
          left();
          delete_char();
          break;
        case KEY_RIGHT:
          forward();
          break;
        case KEY_UP:
          up();
          break;
        case KEY_DOWN:
          down();
          break;
        case KEY_HOME:
          col_ = 0;
          break;
        case KEY_END:
          end_of_line();
          break;
        case KEY_PGUP:
          row_ = 0;
          for (int i = 0; i < vr_; ++i) up();
          break;
        case KEY_PGDN:
          for (int i = 0; i < vr_; ++i) scroll_view_down();
          row_ = 0;
          break;
        case KEY_INS:
          notepad_insert = !notepad_insert;
          cursor_shape(notepad_insert ? kCursorInsert : kCursorOverwrite);
          break;
        case KEY_DEL:
          delete_char();
          break;
        case KEY_F2:
          notepad_print();
          break;
        case KEY_F6:
          delete_line();
          break;
        case KEY_F9:
          clear();
          break;
        case KEY_ESC:
        case KEY_F10:
          notepad_insert = false;
          cursor_shape(kCursorOverwrite);
          return key;
        case KEY_ALT_X:
          if (quit_hook) quit_hook();
          break;
        default:
          break;
      }
    }
  }

 private:
  char* line(int n) { return t_ + n * lw_; }
  int cur_line() const { return top_ + row_; }
  int pos() const { return cur_line() * lw_ + col_; }
  bool at_start() const { return cur_line() == 0 && col_ == 0; }

  void draw_row(int i) {
    const int n = top_ + i;
    for (int c = 0; c < lw_; ++c) {
      const int ch = n < nl_ ? static_cast<unsigned char>(t_[n * lw_ + c]) : ' ';
      const int col = w_->x + 1 + c, row = w_->y + 1 + i;
      if (col < kScreenCols && row < kScreenRows)
        vid_put_cell(video_segment, static_cast<unsigned>(row * 160 + col * 2),
                     static_cast<std::uint16_t>(ch | (w_->text_color & 0xFF) << 8));
    }
  }
  void draw_all() {
    for (int i = 0; i < vr_; ++i) draw_row(i);
  }

  // The mark: just after the last character that is not a blank (NUL bytes become blanks).
  void find_mark() {
    int p = total_ - 1;
    for (; p >= 0 && (t_[p] == ' ' || t_[p] == '\0'); --p) t_[p] = ' ';
    mark_ = p + 1;
  }

  void scroll_view_down() {
    if (top_ + vr_ >= nl_) return;
    ++top_;
    win_scroll(w_, KEY_UP);
    draw_row(vr_ - 1);
  }
  void down() {
    if (row_ < vr_ - 1) {
      if (cur_line() + 1 < nl_) ++row_;
    } else {
      scroll_view_down();
    }
  }
  void up() {
    if (row_ > 0) {
      --row_;
    } else if (top_ > 0) {
      --top_;
      win_scroll(w_, KEY_DOWN);
      draw_row(0);
    }
  }
  void forward() {
    if (++col_ < lw_) return;
    col_ = 0;
    down();  // on the last line of the text the cursor stays on its row
  }
  void back() {
    if (col_ > 0) {
      --col_;
      return;
    }
    col_ = lw_ - 1;
    up();
  }
  void left() {
    if (at_start()) return;
    const bool wrapped = col_ == 0;
    back();
    if (wrapped) end_of_line();
  }
  void end_of_line() {
    const char* l = line(cur_line());
    int last = -1;
    for (int c = 0; c < lw_; ++c)
      if (l[c] != ' ') last = c;
    col_ = last <= 0 ? 0 : (last == lw_ - 1 ? lw_ - 1 : last + 1);
  }

  // Splits the cursor's line at the cursor onto a new line below (not on the last two lines,
  // where there is no room); `carry`, a character pushed off the line's end, follows the moved
  // text when it fits. The cursor goes to the start of the next row.
  void split(char carry = ' ') {
    const int n = cur_line();
    if (n < nl_ - 2) {
      std::memmove(line(n + 2), line(n + 1), static_cast<std::size_t>(nl_ - n - 2) * lw_);
      char* cur = line(n);
      char* below = line(n + 1);
      const int moved = lw_ - col_;
      std::memset(below, ' ', lw_);
      std::memcpy(below, cur + col_, moved);
      std::memset(cur + col_, ' ', moved);
      if (carry != ' ' && moved < lw_) below[moved] = carry;
      if (pos() < mark_) mark_ = std::min(mark_ + lw_, total_);
      draw_all();
    }
    col_ = 0;
    down();
  }

  void enter() {
    if (notepad_insert) {
      split();
    } else {
      col_ = 0;
      down();
    }
  }

  void tab() {
    const int n = kTabStop - col_ % kTabStop;
    if (col_ + n >= lw_) return enter();
    if (!notepad_insert) {
      col_ += n;
      return;
    }
    for (int i = 0; i < n; ++i)
      if (!type(' ')) break;  // one "End of Notepad." is enough
  }

  void delete_char() {
    char* l = line(cur_line());
    std::memmove(l + col_, l + col_ + 1, lw_ - col_ - 1);
    l[lw_ - 1] = ' ';
    draw_row(row_);
  }

  void delete_line() {
    const int n = cur_line();
    if (n * lw_ >= mark_) return;  // no text from here on
    std::memmove(line(n), line(n + 1), static_cast<std::size_t>(nl_ - n - 1) * lw_);
    std::memset(line(nl_ - 1), ' ', lw_);
    mark_ = std::max(0, mark_ - lw_);
    draw_all();
  }

  void clear() {
    if (!confirm_hook || !confirm_hook(kClearQuestion, 1)) return;
    std::memset(t_, ' ', total_);
    top_ = row_ = col_ = 0;
    mark_ = 0;
    draw_all();
  }

  // Types one character; false when it was refused (the end of the notepad).
  bool type(char ch) {
    const int n = cur_line();
    char* l = line(n);
    // A typed character never pushes text off the end of the notepad, nor off a line that
    // cannot be split (the last two lines).
    const bool full = pos() == total_ - 1 ||
                      (notepad_insert && n >= nl_ - 2 && l[lw_ - 1] != ' ') ||
                      (notepad_insert && n == nl_ - 1 && l[lw_ - 2] != ' ');
    if (full) {
      if (message_hook)
        message_hook(kEndMessage, 1, 1, 0);
      else
        pc_beep(700, 100);
      return false;
    }
    char over = ' ';  // pushed off the line's end by an insert
    if (notepad_insert) {
      over = l[lw_ - 1];
      std::memmove(l + col_ + 1, l + col_, lw_ - col_ - 1);
    }
    l[col_] = ch;
    if (pos() >= mark_) mark_ = pos() + 1;
    draw_row(row_);
    if ((l[lw_ - 1] == ' ' && over == ' ') || n == nl_ - 1)
      forward();
    else
      wrap(n, over);
    return true;
  }

  // The line's last word has reached the last column (or was pushed past it, `over`): it
  // goes to a new line below.
  void wrap(int n, char over) {
    char* l = line(n);

    // The line as typed: its characters and the one pushed past its end.
    auto at = [&](int c) { return c < lw_ ? l[c] : over; };
    const int last = over != ' ' ? lw_ : lw_ - 1;
    bool inside = true;  // the cursor is in the last word
    for (int c = col_; c < last; ++c)
      if (at(c) == ' ') inside = false;
    int word = last;  // where the last word starts
    while (word > 0 && at(word - 1) != ' ') --word;

    const int old_col = col_, old_row = row_, old_top = top_;
    if (n < nl_ - 2) {
      col_ = word;
      split(over);
      if (inside) {
        col_ = old_col - word;
      } else {
        top_ = old_top;
        row_ = old_row;
        col_ = old_col;
        draw_all();
      }
      forward();
      return;
    }
    // No room for a new line: the word stays, and typing goes on at the start of the next
    // line when the cursor was in the word. That line's text up to its first two blanks moves
    // right by one, so that a blank separates it from what is typed before it. (A split
    // leaves the next line as it is: it only moves one line down.)
    const int start = (n + 1) * lw_;
    int p = start;
    while (p + 1 < total_ && !(t_[p] == ' ' && t_[p + 1] == ' ')) ++p;
    const int end = p + 1 < total_ ? p : total_ - 1;
    std::memmove(t_ + start + 1, t_ + start, end - start);
    t_[start] = ' ';
    draw_all();
    if (inside) {
      col_ = 0;
      down();
    } else {
      col_ = old_col;
      forward();
    }
  }

  Window* w_;
  char* t_;
  int lw_, vr_, nl_, total_;
  int top_ = 0, col_ = 0, row_ = 0;
  int mark_ = 0;
};

int title_word_column(const Window* w) {
  const int inner = w->width - 2;
  const int length = static_cast<int>(std::strlen(kTitle));
  return (length <= inner ? (inner - length) / 2 : 0) + 2;  // after the border and the blank
}

}  // namespace

void notepad_load(const char* name) {
  std::memset(notepad_text, ' ', sizeof notepad_text);
  std::FILE* f = name ? std::fopen(name, "rb") : nullptr;
  if (!f) return;
  // Read as DOS reads a text file: CR LF is one LF, Ctrl+Z ends the file.
  for (int i = 0; i < kNotepadBytes;) {
    int c = std::fgetc(f);
    if (c == EOF || c == 0x1A) break;
    if (c == '\r') {
      const int next = std::fgetc(f);
      if (next == '\n')
        c = '\n';
      else if (next != EOF)
        std::ungetc(next, f);
    }
    notepad_text[i++] = typable(c) ? static_cast<char>(c) : ' ';
  }
  std::fclose(f);
}

int notepad_save(const char* name) {
  int last = kNotepadLines - 1;
  for (; last > 0; --last) {
    const char* l = notepad_text + last * kNotepadLineChars;
    if (std::any_of(l, l + kNotepadLineChars, [](char c) { return c != ' ' && c != '\0'; })) break;
  }
  return pc_file_replace(name, notepad_text, (last + 1) * kNotepadLineChars, 0666);
}

int open_notepad(const NotepadLook& look) {
  if (!notepad_window) {
    Window* w = win_create(kWindowCol, kWindowRow, kWindowHeight, kWindowWidth);
    if (!w) return 0;
    win_set_color(w, kSlotAll, look.background, look.foreground, look.extra);
    win_set_title(w, kTitle);
    win_show(w);
    notepad_window = w;
    notepad_edit(w, notepad_text, kNotepadBytes, true);
    return 0;
  }
  help_select("notepad ", 1, 5);
  if (key_legend_hook) key_legend_hook(0);
  const int title_col = title_word_column(notepad_window);
  win_paint_attr(notepad_window, title_col, 0, kTitleWordCells, look.active_title);
  const int key = notepad_edit(notepad_window, notepad_text, kNotepadBytes, false);
  win_paint_attr(notepad_window, title_col, 0, kTitleWordCells, look.window);
  return key;
}

int notepad_edit(Window* w, char* text, int size, bool display_only) {
  if (!w || !text) return display_only ? 0 : KEY_ESC;
  Editor editor(w, text, size);
  if (!editor.usable()) return display_only ? 0 : KEY_ESC;
  editor.start();
  if (display_only) return 0;
  return editor.run();
}

void notepad_print() {
  if (printer_ready_hook && printer_ready_hook() == KEY_ESC) return;
  std::string out = "\r";
  for (int n = 0; n < kNotepadLines; ++n) {
    out.append(notepad_text + n * kNotepadLineChars, kNotepadLineChars);
    out += "\n\r";
  }
  pc_printer_write(out.data(), out.size());
  // The job goes to the printer now.
  if (printer_done_hook)
    printer_done_hook();
  else
    pc_printer_close();
}

void notepad_close_window() {
  if (notepad_window) win_close(notepad_window);
  notepad_window = nullptr;
}

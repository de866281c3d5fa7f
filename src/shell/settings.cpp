// The settings dialogues of the Options menu and the list selections they share. The colour
// dialogue previews each scheme in its own list window and hands the rebuild of the working
// windows to the program; the UTC dialogue moves the process-local clock with the companion
// program told before and after, so the jump never counts as operating time.
#include "shell/settings.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "screen/form.h"
#include "screen/help.h"
#include "screen/hooks.h"
#include "screen/video.h"
#include "screen/window.h"
#include "shell/menu.h"
#include "shell/message.h"
#include "shell/options.h"
#include "shell/startup.h"
#include "shell/step_trace.h"

// Runs the settings dialogues, each of which opens a window, loops on keys, changes the option
// globals in memory and closes the window again. list_select keeps control until a choice or Esc,
// while list_step handles a single key and returns, which lets color_setting redraw its window
// between keys. The UTC dialogue takes its keys through form_run instead and turns the typed text
// into a number with parse_utc_entry. None of the dialogues calls options_file itself.
int last_selection = 1;

namespace {

constexpr int kTitleAttr = 0x1E;  // yellow on blue: the title of a settings window

struct Scheme {
  int background, foreground, extra;
};
// The schemes in the order of the list.
constexpr Scheme kSchemes[] = {{7, 0, 0}, {0, 7, 0}, {0, 7, 8}, {0, 3, 8},
                               {7, 1, 0}, {7, 4, 0}, {3, 0, 0}, {1, 7, 8}};
constexpr int kSchemeCount = sizeof kSchemes / sizeof kSchemes[0];
// Line n names entry n of kSchemes, and the bar's range comes from the lines printed, so a scheme
// added to one must be added to the other at the same place.
constexpr const char* kSchemeList =
    " Default (color)\n Default (monochrome)\n Bright White on Black\n Aqua on Black"
    "\n Blue on White\n Red on White\n Black on Aqua\n White on Blue";

int last_line(const Window* w) {
  return w->cur_row + 1;
}

// Moves the bar around the ends of the list: with 8 lines, Down on 8 gives 1 and Up on 1 gives 8.
// Any other key leaves the line as it is.
int wrap_line(int line, int key, int last) {
  if (key == KEY_UP) return line <= 1 ? last : line - 1;
  if (key == KEY_DOWN) return line >= last ? 1 : line + 1;
  return line;
}

// `entry` counts from 1 and must not exceed kSchemeCount, as it indexes the table unchecked. The
// attributes stay those of the earlier scheme until derive_attributes runs.
void set_scheme(int entry) {
  const Scheme& s = kSchemes[entry - 1];
  scheme_background = s.background;
  scheme_foreground = s.foreground;
  scheme_extra = s.extra;
}

// The colour list in the scheme now set, with the bar's colours inverted from it.
Window* show_scheme_list(const char* title) {
  Window* w = win_create(51, 3, 10, 26);
  if (!w) return nullptr;
  win_set_color(w, kSlotAll, scheme_background, scheme_foreground, scheme_extra);
  // The bar's text takes the scheme's background colour, brightened unless that is black, which
  // the bright bit would turn to grey.
  win_set_color(w, kSlotHighlight, scheme_foreground, scheme_background,
                scheme_background != 0 ? 8 : 0);
  win_set_title(w, title);
  win_show(w);
  // Must come before the title is painted, which uses the attr_active_title derived here.
  derive_attributes();
  win_paint_attr(w, 6, 0, 13, attr_active_title);
  win_goto(w, 0, 0);
  for (const char* p = kSchemeList; *p; ++p) win_putc(w, static_cast<unsigned char>(*p));
  help_select("screen  ", 12, 4);
  return w;
}

// Fills exactly three characters and a terminator, so `buffer` needs four bytes: -5 becomes "-5"
// and one space, -12 fills the field.
void put_utc_text(char* buffer) {
  char digits[8];
  std::snprintf(digits, sizeof digits, "%d", utc_offset);
  std::memset(buffer, ' ', 3);
  std::memcpy(buffer, digits, std::strlen(digits) < 3 ? std::strlen(digits) : 3);
  buffer[3] = '\0';
}

void add_operating_time_now() {
  if (!clock_leave_hook) return;
  trace_step("add_operating_time");
  clock_leave_hook();
}

}  // namespace

// Returns nullptr when the window cannot be created; otherwise the caller closes it with
// win_close.
Window* dialogue_window(int x, int y, int height, int width, const char* title, int title_col,
                        int title_cells) {
  Window* w = win_create(x, y, height, width);
  if (!w) return nullptr;
  win_set_color(w, kSlotAll, 1, 7, 8);
  win_set_color(w, kSlotHighlight, 7, 0, 0);
  win_set_title(w, title);
  win_show(w);
  win_paint_attr(w, title_col, 0, title_cells, kTitleAttr);
  return w;
}

int list_select(Window* w, int first) {
  if (!w) return 0;
  // A start line outside the printed list falls back to the first line.
  w->sel_row = first >= 1 && first <= last_line(w) ? first : 1;
  for (;;) {
    win_paint_row(w, w->highlight_color);
    const int key = get_key();
    // The bar is lit only while a key is awaited, so the row is back in text colour on whichever
    // way the function is left.
    win_paint_row(w, w->text_color);
    switch (key) {
      case KEY_ENTER:
        last_selection = w->sel_row;
        return w->sel_row;
      case KEY_ESC:
        last_selection = w->sel_row;
        return 0;
      case KEY_F2:
        // F2 is the one exit that leaves last_selection at its earlier value.
        return kListF2;
      case KEY_F4:
        last_selection = w->sel_row;
        return kListF4;
      case KEY_F6:
        last_selection = w->sel_row;
        return kListF6;
      case KEY_ALT_X:
        if (quit_hook) quit_hook();
        break;
      default:
        w->sel_row = wrap_line(w->sel_row, key, last_line(w));
        break;
    }
  }
}

// Returns the line the bar should move to, 0 for Esc or a missing window, or kListEnter. The
// caller holds the line between calls and passes it back in, so kListEnter must stay distinct from
// every line number.
int list_step(Window* w, int line) {
  if (!w) return 0;
  w->sel_row = line;
  win_paint_row(w, w->highlight_color);
  const int key = get_key();
  win_paint_row(w, w->text_color);
  switch (key) {
    case KEY_ENTER:
      return kListEnter;
    case KEY_ESC:
      return 0;
    case KEY_ALT_X:
      if (quit_hook) quit_hook();
      return line;
    default:
      return wrap_line(line, key, last_line(w));
  }
}

void color_setting(int title, int item) {
  if (video_segment == kMonoSegment) {
    show_message("Color adapter needed.", kMessageError, 1, kMessageShow);
    return;
  }
  // The preview overwrites the scheme and the attributes, so Esc needs both copies. Deriving the
  // attributes again would not do for backgrounds 2, 4 and 5, where derive_attributes keeps three
  // of them unchanged.
  const Scheme kept = {scheme_background, scheme_foreground, scheme_extra};
  const int kept_attrs[4] = {attr_window, attr_bright, attr_dim, attr_active_title};
  const char* list_title = " Color Setting ";
  if (title >= 1 && title <= kMenuTitles && item >= 1 && item <= menu_item_count(title))
    list_title = MenuBar[title - 1].items[item - 1];

  draw_key_legend(6);
  // The preview opens on the first scheme, not the one in use, so Enter pressed at once selects
  // scheme 1.
  set_scheme(1);
  int line = 1;
  Window* w = show_scheme_list(list_title);
  for (;;) {
    const int result = list_step(w, line);
    if (result == 0) {
      win_close(w);
      scheme_background = kept.background;
      scheme_foreground = kept.foreground;
      scheme_extra = kept.extra;
      attr_window = kept_attrs[0];
      attr_bright = kept_attrs[1];
      attr_dim = kept_attrs[2];
      attr_active_title = kept_attrs[3];
      return;
    }
    if (result == kListEnter) {
      // The scheme globals already hold the choice from the last preview, so only the windows and
      // attributes are left to bring up to date.
      win_close(w);
      if (rebuild_screen_hook)
        rebuild_screen_hook();
      else
        derive_attributes();
      return;
    }
    if (result >= 1 && result <= kSchemeCount) {
      line = result;
      set_scheme(line);
      last_selection = line;
      // The list is built anew for each step because show_scheme_list sets the colours before it
      // prints the lines.
      win_close(w);
      w = show_scheme_list(list_title);
    }
  }
}

void adjust_time(int, int) {
  help_select("time    ", 11, 4);
  draw_key_legend(6);
  Window* w = dialogue_window(52, 3, 7, 25, " Adjust Time ", 6, 12);
  if (!w) return;
  win_goto(w, 0, 0);
  win_printf(w, "\n  0.5 seconds\n  1.0 seconds\n  1.5 seconds\n  2.0 seconds");
  win_printf(w, "\n  Wait for any key");
  const int result = list_select(w, message_time);
  // The row number is stored as it is; Esc gives 0, which fails the check and leaves message_time
  // alone.
  if (result >= 1 && result <= 5) message_time = result;
  win_close(w);
}

// Skips leading spaces, takes one optional sign and stops at the first character that is not a
// digit: " -5" gives -5 and "+3" gives 3. Null, blank text or a lone sign gives 0. The range is
// left to the caller.
int parse_utc_entry(const char* text) {
  if (!text) return 0;
  const char* p = text;
  while (*p == ' ') ++p;
  int sign = 1;
  if (*p == '+' || *p == '-') sign = *p++ == '-' ? -1 : 1;
  int value = 0;
  // The bound stops after a fourth significant digit, at 9999 at most, so a long entry cannot
  // overflow the int.
  for (; std::isdigit(static_cast<unsigned char>(*p)) && value < 1000; ++p)
    value = value * 10 + (*p - '0');
  return sign * value;
}

void utc_setting(int, int) {
  Window* w = dialogue_window(50, 3, 5, 27, " UTC +/- ", 10, 7);
  if (!w) return;
  help_select("gmt     ", 11, 4);
  draw_key_legend(4);
  win_goto(w, 0, 0);
  win_printf(w, "\n UTC is:\t hours (+/-)");
  static char entry[4];
  form_clear_fields(w);
  form_add_field(w, 9, 1, "___", entry, 'A');
  form_blank_fields(w);
  // Filled in after the fields are blanked and before they are drawn, so that the field opens with
  // the current offset.
  put_utc_text(entry);
  form_draw_fields(w);
  const char* refused = program_texts && program_texts->utc_refused ? program_texts->utc_refused
                                                                    : "Incorrect UTC value.";
  for (;;) {
    const int key = form_run(w);
    if (key == KEY_ESC) break;
    // Only F2 applies the entry; any other key that ends form_run, except Esc, goes back into the
    // form.
    if (key != KEY_F2) continue;
    const int value = parse_utc_entry(entry);
    if (value < -12 || value > 12) {
      show_message(refused, 0, 0, kMessageShow);
      continue;
    }
    // The time up to the change counts; the jump of the clock does not.
    add_operating_time_now();
    run_outside_program(0);
    // Both shifts read utc_offset, so the old offset must be undone before the new one is stored.
    // Going from -5 to 3, the clock first moves by 18000 seconds, then by 3 * 3600 + 2 = 10802.
    shift_clock(0);
    utc_offset = value;
    shift_clock(1);
    run_outside_program(1);
    draw_title_line(1);  // the date of the clock as it now runs
    break;
  }
  win_close(w);
}

// The menu text itself is the state: "ff" and "n" with a space replace each other at the same
// width, and `verify` is set to match. Code that changed `verify` alone would leave the next
// toggle working from the old text.
void toggle_verify(int, int) {
  if (verify_item_text[9] == 'f' && verify_item_text[10] == 'f') {
    verify_item_text[9] = 'n';
    verify_item_text[10] = ' ';
    verify = 1;
  } else {
    verify_item_text[9] = 'f';
    verify_item_text[10] = 'f';
    verify = 0;
  }
}

// The " Bonus " dialogue: the power category of the entry and the count of each bonus the
// group earned, with the points they give and the claimed score as the fields are typed.
#include "fieldday/fd_bonus_window.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "fieldday/fd_bonus.h"
#include "fieldday/fd_claimed.h"
#include "log/qso_entry.h"
#include "screen/form.h"
#include "screen/help.h"
#include "screen/video.h"
#include "screen/window.h"
#include "shell/message.h"

namespace fieldday {

namespace {

constexpr int kWindowCol = 1;
constexpr int kWindowRow = 1;
constexpr int kWindowHeight = 23;
constexpr int kWindowWidth = 78;
constexpr int kTitleAttr = 0x1E;  // yellow on blue: the title of the window with the keyboard
constexpr int kFirstKindRow = 2;  // interior row of the first bonus kind
constexpr int kCountCol = 48;     // interior column of the count fields
constexpr int kPointsCol = 55;    // interior column of a kind's points
constexpr const char* kTitle = " Bonus ";

// The buffers of the dialogue's fields.
struct BonusForm {
  char power[5];
  std::vector<std::array<char, 4>> counts;
};

void fill(char* buffer, int width, const std::string& value) {
  std::snprintf(buffer, static_cast<std::size_t>(width) + 1, "%-*.*s", width, width, value.c_str());
}

// The points of each kind and the totals as the fields stand (a count not yet a number
// counts 0).
void show_points(Window* w, const BonusForm& form) {
  const BonusKind* kinds = fd_bonus_kinds();
  FdEntry shown;
  shown.power_set = fd_power_of_word(form.power, &shown.power);
  for (int i = 0; i < fd_bonus_kind_count(); ++i) {
    int count = 0;
    fd_parse_count(fd_trimmed_upper(form.counts[static_cast<std::size_t>(i)].data()), &count);
    shown.counts[static_cast<std::size_t>(i)] = count;
    win_goto(w, kPointsCol, kFirstKindRow + i);
    win_printf(w, "%5d", fd_bonus_points(kinds[i], count));
  }
  const std::int64_t points = claimed_qso_points();
  win_goto(w, 1, kFirstKindRow + fd_bonus_kind_count());
  win_printf(w, "QSO points %lld x %d + bonus %lld = claimed score %lld          ",
             static_cast<long long>(points), fd_entry_multiplier(shown),
             static_cast<long long>(fd_entry_bonus(shown)),
             static_cast<long long>(fd_entry_score(shown, points)));
}

}  // namespace

void fd_bonus_setting(int, int) {
  help_select("bonus   ", 4, 2);
  draw_key_legend(kBonusLegend);
  Window* w = win_create(kWindowCol, kWindowRow, kWindowHeight, kWindowWidth);
  if (!w) return;
  win_set_color(w, kSlotAll, 1, 7, 8);
  win_set_color(w, kSlotHighlight, 7, 0, 0);
  win_set_title(w, kTitle);
  win_show(w);
  const int title_length = static_cast<int>(std::strlen(kTitle));
  win_paint_attr(w, 1 + (kWindowWidth - 2 - title_length) / 2, 0, title_length, kTitleAttr);

  BonusForm form;
  form.counts.resize(static_cast<std::size_t>(fd_bonus_kind_count()));
  fill(form.power, 4, fd_entry.power_set ? fd_power_word(fd_entry.power) : "");
  for (int i = 0; i < fd_bonus_kind_count(); ++i) {
    const int count = fd_entry.counts[static_cast<std::size_t>(i)];
    fill(form.counts[static_cast<std::size_t>(i)].data(), 3, count ? std::to_string(count) : "");
  }

  win_goto(w, 1, 0);
  win_printf(w, "Power:       QRP (x5, not mains or generator)  LOW (x2)  HIGH (x1)");
  win_goto(w, 1, 1);
  win_printf(w, "%-34s  %-9s  %-5s  %-6s %s", "Bonus", "Points", "Count", "Total", "At most");
  const BonusKind* kinds = fd_bonus_kinds();
  for (int i = 0; i < fd_bonus_kind_count(); ++i) {
    win_goto(w, 1, kFirstKindRow + i);
    win_printf(w, "%-34.34s  %4d each", kinds[i].title, kinds[i].points_each);
    if (kinds[i].most > 0) {
      win_goto(w, kPointsCol + 7, kFirstKindRow + i);
      win_printf(w, "%d", kinds[i].most);
    }
  }
  form_clear_fields(w);
  form_add_field(w, 8, 0, "____", form.power, 'A');
  for (int i = 0; i < fd_bonus_kind_count(); ++i)
    form_add_field(w, kCountCol, kFirstKindRow + i, "___",
                   form.counts[static_cast<std::size_t>(i)].data(), 'N');

  // Field by field, so that the points follow each count as it is typed.
  form_draw_fields(w);
  FormField* cur = w->first_field;
  for (;;) {
    show_points(w, form);
    w->text_color = w->highlight_color;
    form_draw_field(w, cur);
    const int key = field_edit(w, cur);
    w->text_color = w->normal_color;
    form_draw_field(w, cur);
    if (key == KEY_ESC) break;
    if (key == KEY_UP || key == KEY_LEFT) {
      cur = cur->prev ? cur->prev : w->last_field;
      continue;
    }
    if (key == KEY_TAB || key == KEY_ENTER || key == KEY_DOWN || key == KEY_RIGHT) {
      cur = cur->next ? cur->next : w->first_field;
      continue;
    }
    if (key != KEY_F2) continue;  // F1 showed the help; other keys leave the field where it is
    FdEntry edit;
    edit.power_set = fd_power_of_word(form.power, &edit.power);
    const char* refusal = edit.power_set ? nullptr : "Power: QRP, LOW or HIGH.";
    for (int i = 0; !refusal && i < fd_bonus_kind_count(); ++i) {
      const std::string typed = fd_trimmed_upper(form.counts[static_cast<std::size_t>(i)].data());
      int count = 0;
      if (!typed.empty() && !fd_parse_count(typed, &count)) refusal = "Count: a number, 0 to 999.";
      edit.counts[static_cast<std::size_t>(i)] = count;
    }
    if (refusal) {
      show_message(refusal, kMessageError, 0, kMessageShow);
      continue;
    }
    if (!fd_entry_write(kBonusFile, edit)) {
      show_message("Cannot write BONUS.FD.", kMessageError, 1, kMessageShow);
      continue;
    }
    fd_entry = edit;
    claimed_changed();
    show_message("Bonus settings saved.", 0, 2, kMessageShow);
    break;
  }
  form_clear_fields(w);
  win_close(w);
  redraw_entry_fields();  // the claimed score as it stands now
  help_select("qso     ", 1, 1);
}

}  // namespace fieldday

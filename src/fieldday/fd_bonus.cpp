// bonus.fd and the " Bonus " dialogue: the power category of the entry and the count of each
// bonus the group earned. The file is a few "key=value" lines; whatever else it holds is
// named as damage and left out, never trusted.
#include "fieldday/fd_bonus.h"

#include <array>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "fieldday/fd_claimed.h"
#include "log/qso_entry.h"
#include "platform/pcfile.h"
#include "screen/form.h"
#include "screen/help.h"
#include "screen/video.h"
#include "screen/window.h"
#include "shell/message.h"

namespace fieldday {

FdEntry fd_entry;

namespace {

constexpr std::size_t kFileLimit = 4096;  // a bonus file is read up to this size
constexpr int kWindowCol = 1;
constexpr int kWindowRow = 1;
constexpr int kWindowHeight = 23;
constexpr int kWindowWidth = 78;
constexpr int kTitleAttr = 0x1E;  // yellow on blue: the title of the window with the keyboard
constexpr int kFirstKindRow = 2;  // interior row of the first bonus kind
constexpr int kCountCol = 48;     // interior column of the count fields
constexpr int kPointsCol = 55;    // interior column of a kind's points
constexpr const char* kTitle = " Bonus ";

std::string trimmed_upper(const std::string& s) {
  std::size_t a = 0, b = s.size();
  while (a < b && s[a] == ' ') ++a;
  while (b > a && s[b - 1] == ' ') --b;
  std::string out = s.substr(a, b - a);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

void note(std::string* problem, const std::string& what) {
  if (!problem) return;
  if (!problem->empty()) *problem += ", ";
  *problem += what;
}

// A count as the file and the dialogue hold it: 1 to 3 digits. False for anything else.
bool parse_count(const std::string& text, int* count) {
  if (text.empty() || text.size() > 3) return false;
  int v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  *count = v;
  return true;
}

}  // namespace

const char* fd_power_word(PowerCategory power) {
  switch (power) {
    case PowerCategory::qrp:
      return "QRP";
    case PowerCategory::low:
      return "LOW";
    default:
      return "HIGH";
  }
}

bool fd_power_of_word(const std::string& word, PowerCategory* power) {
  const std::string w = trimmed_upper(word);
  for (PowerCategory p : {PowerCategory::qrp, PowerCategory::low, PowerCategory::high})
    if (w == fd_power_word(p)) {
      *power = p;
      return true;
    }
  return false;
}

int fd_entry_multiplier(const FdEntry& e) {
  return e.power_set ? fd_power_multiplier(e.power) : 1;
}

std::int64_t fd_entry_bonus(const FdEntry& e) {
  std::int64_t total = 0;
  const BonusKind* kinds = fd_bonus_kinds();
  for (int i = 0; i < fd_bonus_kind_count() && i < static_cast<int>(e.counts.size()); ++i)
    total += fd_bonus_points(kinds[i], e.counts[static_cast<std::size_t>(i)]);
  return total;
}

std::int64_t fd_entry_score(const FdEntry& e, std::int64_t qso_points) {
  return qso_points * fd_entry_multiplier(e) + fd_entry_bonus(e);
}

std::string fd_entry_text(const FdEntry& e) {
  std::string text =
      "# Pellow-FD entry: power category and bonuses earned (written by the program)\n";
  text += std::string("power=") + (e.power_set ? fd_power_word(e.power) : "") + "\n";
  const BonusKind* kinds = fd_bonus_kinds();
  for (int i = 0; i < fd_bonus_kind_count(); ++i) {
    const int count =
        i < static_cast<int>(e.counts.size()) ? e.counts[static_cast<std::size_t>(i)] : 0;
    text += std::string(kinds[i].key) + "=" + std::to_string(count) + "\n";
  }
  return text;
}

void fd_entry_parse(const std::string& text, FdEntry* e, std::string* problem) {
  *e = FdEntry{};
  const BonusKind* kinds = fd_bonus_kinds();
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(at, end - at);
    at = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    const std::size_t equals = line.find('=');
    if (equals == std::string::npos) {
      note(problem, "a damaged line");
      continue;
    }
    const std::string key = line.substr(0, equals), value = line.substr(equals + 1);
    if (key == "power") {
      PowerCategory p;
      if (fd_power_of_word(value, &p)) {
        e->power = p;
        e->power_set = true;
      } else if (!trimmed_upper(value).empty()) {
        note(problem, "power");
      }
      continue;
    }
    int kind = -1;
    for (int i = 0; i < fd_bonus_kind_count(); ++i)
      if (key == kinds[i].key) kind = i;
    int count = 0;
    if (kind < 0)
      note(problem, "a damaged line");
    else if (!parse_count(value, &count))
      note(problem, kinds[kind].key);
    else
      e->counts[static_cast<std::size_t>(kind)] = count;
  }
}

bool fd_entry_read(const char* file, FdEntry* e, std::string* problem) {
  *e = FdEntry{};
  std::FILE* f = std::fopen(file, "rb");
  if (!f) return false;
  std::string bytes(kFileLimit + 1, '\0');
  bytes.resize(std::fread(bytes.data(), 1, bytes.size(), f));
  std::fclose(f);
  const bool too_long = bytes.size() > kFileLimit;
  if (too_long) bytes.resize(kFileLimit);
  fd_entry_parse(bytes, e, problem);
  if (too_long) note(problem, "too long");
  return true;
}

bool fd_entry_write(const char* file, const FdEntry& e) {
  const std::string text = fd_entry_text(e);
  return pc_file_replace(file, text.data(), static_cast<int>(text.size()), 0666) == 0;
}

void fd_entry_load() {
  std::string problem;
  fd_entry_read(kBonusFile, &fd_entry, &problem);
  if (!problem.empty())
    show_message("BONUS.FD damaged: see Bonus.", kMessageError, 1, kMessageShow);
}

namespace {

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
    parse_count(trimmed_upper(form.counts[static_cast<std::size_t>(i)].data()), &count);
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
      const std::string typed = trimmed_upper(form.counts[static_cast<std::size_t>(i)].data());
      int count = 0;
      if (!typed.empty() && !parse_count(typed, &count)) refusal = "Count: a number, 0 to 999.";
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

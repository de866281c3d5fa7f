// The check-partial list, the call history and Make Call History of the QSO window. The calls
// come from three places kept apart: MASTER.SCP (read once), the log's calls (each added call
// taken at once, the whole log read again after a change or an erase) and the others' calls
// (read again when their number changes). The list window covers the notepad while the call is
// typed: the notepad is never needed then, and the form and the sections grid stay in view.
#include "log/entry_aids.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>

#include "aids/history.h"
#include "aids/partial.h"
#include "log/contest.h"
#include "log/log_files.h"
#include "log/qso_entry.h"
#include "log/record_shadow.h"
#include "log/shown_contact.h"
#include "platform/pcfile.h"
#include "screen/form.h"
#include "screen/help.h"
#include "screen/video.h"
#include "screen/window.h"
#include "shell/message.h"
#include "shell/options.h"

namespace {

// The list window: over the notepad, six rows of calls.
constexpr int kListCol = 34, kListRow = 16, kListHeight = 8, kListWidth = 46;
constexpr int kListRows = kListHeight - 2;
constexpr int kListInner = kListWidth - 2;
constexpr const char* kListTitle = " Check Partial ";
constexpr const char* kListMore = " more ";
constexpr std::size_t kMasterBytes = 8u << 20;  // a larger MASTER.SCP is not read
constexpr int kCallChars = 12;

struct State {
  bool loaded = false;
  aids::PartialIndex master;
  aids::PartialIndex log_index;
  std::map<std::string, std::set<std::string>> log_bands;  // call: the bands worked
  bool log_stale = true;
  aids::PartialIndex others;
  std::map<std::string, std::set<std::string>> other_bands;
  long others_seen = -1;
  aids::CallHistory history;
  Window* list = nullptr;
  std::vector<std::string> shown;
  int bar = -1;  // the call Alt+C takes is under the bar; -1: the first, before Alt+N
  HelpSelection help_before{};
};
State state;

const EntryAids* aids_rules() {
  return current_contest ? current_contest->aids : nullptr;
}

std::string trimmed(const char* text, int width) {
  std::string s(text, strnlen(text, static_cast<std::size_t>(width)));
  while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.pop_back();
  return s;
}

// Writes `value` blank-padded into the `width` characters of `buffer` (terminated after them).
void put_value(char* buffer, int width, const std::string& value) {
  std::memset(buffer, ' ', static_cast<std::size_t>(width));
  std::memcpy(buffer, value.data(), std::min<std::size_t>(value.size(), width));
  buffer[width] = '\0';
}

enum class ReadResult { ok, missing, too_large, unreadable };

// A data file of the contest directory, whole; a link is read through, anything but a regular
// file (a FIFO, a device) is refused without waiting on it.
ReadResult read_small_file(const char* name, std::size_t limit, std::string* text) {
  const int fd = ::open(name, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return errno == ENOENT ? ReadResult::missing : ReadResult::unreadable;
  struct stat st;
  ReadResult result = ReadResult::ok;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
    result = ReadResult::unreadable;
  else if (static_cast<std::size_t>(st.st_size) > limit)
    result = ReadResult::too_large;
  text->clear();
  char chunk[65536];
  while (result == ReadResult::ok) {
    const ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) result = ReadResult::unreadable;
    if (n <= 0) break;
    text->append(chunk, static_cast<std::size_t>(n));
    if (text->size() > limit) result = ReadResult::too_large;
  }
  ::close(fd);
  return result;
}

void tell(const char* text) {
  show_message(text, kMessageError, 0, kMessageShow);
}

// What reading the files at start-up found, told once QSO entry has the keyboard.
std::vector<std::string> pending;
void tell_later(const char* text) {
  pending.emplace_back(text);
}

void load_master() {
  std::string text;
  switch (read_small_file(kMasterFile, kMasterBytes, &text)) {
    case ReadResult::missing:
      return;
    case ReadResult::too_large:
      tell_later("MASTER.SCP is too large.");
      return;
    case ReadResult::unreadable:
      tell_later("MASTER.SCP cannot be read.");
      return;
    case ReadResult::ok:
      break;
  }
  const aids::PartialLoad load = state.master.load_list(text);
  if (load.skipped > 0) {
    char line[64];
    std::snprintf(line, sizeof line, "MASTER.SCP: %zu bad line%s.", load.skipped,
                  load.skipped == 1 ? "" : "s");
    tell_later(line);
  }
}

void load_history() {
  std::string text;
  state.history.load("");
  switch (read_small_file(kHistoryFile, aids::kHistoryFileBytes, &text)) {
    case ReadResult::missing:
      return;
    case ReadResult::too_large:
      tell_later("CALLHIST.CSV is too large.");
      return;
    case ReadResult::unreadable:
      tell_later("CALLHIST.CSV cannot be read.");
      return;
    case ReadResult::ok:
      break;
  }
  const aids::HistoryLoad load = state.history.load(text);
  switch (load.error) {
    case aids::HistoryError::none:
      break;
    case aids::HistoryError::empty:
      tell_later("CALLHIST.CSV has no header.");
      return;
    case aids::HistoryError::no_call:
      tell_later("CALLHIST.CSV has no Call.");
      return;
    case aids::HistoryError::too_large:
      tell_later("CALLHIST.CSV is too large.");
      return;
  }
  if (load.skipped > 0) {
    char line[64];
    std::snprintf(line, sizeof line, "CALLHIST.CSV: %zu bad row%s.", load.skipped,
                  load.skipped == 1 ? "" : "s");
    tell_later(line);
  }
}

void take_log_contact(const EntryAids& a) {
  const std::string call = aids::partial_call(trimmed(a.call, kCallChars));
  if (call.empty()) return;
  state.log_index.add_call(call);
  state.log_bands[call].insert(a.logged_band ? a.logged_band()
                               : a.band      ? trimmed(a.band, 25)
                                             : std::string());
}

// Reads the calls of the whole log again while the call is typed: the record variables and
// the log's position are put back and nothing is drawn, so the form stays as it is.
void reload_log_calls(const EntryAids& a) {
  state.log_stale = false;
  state.log_index = aids::PartialIndex();
  state.log_bands.clear();
  const RecordShadow variables(current_contest->files.qso_table);
  KfPosition position;
  kf_save_position(&log_file, &position);
  for (int rc = kf_step(&log_file, 1, KF_STEP_FIRST); rc == 0;
       rc = kf_step(&log_file, 1, KF_STEP_NEXT))
    if (kf_read(&log_file, current_contest->files.qso_table) == 0) take_log_contact(a);
  kf_restore_position(&log_file, position);
  variables.restore();
}

void reload_others(const EntryAids& a) {
  if (!a.other_count || !a.other_calls) return;
  const long count = a.other_count();
  if (count == state.others_seen) return;
  state.others_seen = count;
  state.others = aids::PartialIndex();
  state.other_bands.clear();
  std::vector<std::pair<std::string, std::string>> calls;
  a.other_calls(&calls);
  for (const auto& [raw, band] : calls) {
    const std::string call = aids::partial_call(raw);
    if (call.empty()) continue;
    state.others.add_call(call);
    state.other_bands[call].insert(band);
  }
}

bool worked_in(const std::map<std::string, std::set<std::string>>& bands, const std::string& call,
               const EntryAids& a) {
  const auto it = bands.find(call);
  if (it == bands.end()) return false;
  if (!a.band) return true;
  return it->second.count(a.typed_band ? a.typed_band() : trimmed(a.band, 25)) > 0;
}

bool worked(const std::string& call) {
  const EntryAids* a = aids_rules();
  return a && (worked_in(state.log_bands, call, *a) || worked_in(state.other_bands, call, *a));
}

// Colour of the window's background with `wanted` for the letters, or `other` where `wanted`
// would vanish into the background.
int on_window_background(int wanted, int other) {
  const int background = (attr_window >> 4) & 7;
  return background * 16 + ((wanted & 7) == background ? other : wanted);
}

// A field filled from the history shows in this colour (magenta).
int history_attr() {
  return on_window_background((attr_window >> 4) == 7 ? 0x05 : 0x0D, 0x0A);
}

// A call already worked stands in this colour in the list (light red).
int worked_attr() {
  return on_window_background(0x0C, 0x0F);
}

void draw_list() {
  Window* w = state.list;
  int longest = 0;
  for (const std::string& c : state.shown) longest = std::max(longest, static_cast<int>(c.size()));
  const int cell = longest > 10 ? 14 : 11;
  for (int row = 0; row < kListRows; ++row) {
    win_goto(w, 0, row);
    for (int i = 0; i < kListInner; ++i) win_putc(w, ' ');
  }
  const int columns = kListInner / cell;
  for (int i = 0; i < static_cast<int>(state.shown.size()); ++i) {
    const int col = (i / kListRows) * cell, row = i % kListRows;
    if (col / cell >= columns) break;
    win_print_at(w, col + 1, row, state.shown[i].c_str());
    const int attr = i == state.bar           ? w->highlight_color
                     : worked(state.shown[i]) ? worked_attr()
                                              : w->normal_color;
    win_paint_attr(w, col + 1, row + 1, cell - 1, attr);
  }
}

void show_list(bool more) {
  if (!state.list) {
    state.list = win_create(kListCol, kListRow, kListHeight, kListWidth);
    if (!state.list) return;
    set_scheme_colours(state.list);
    win_set_title(state.list, kListTitle);
    win_set_border(state.list, kBorderSingle);
    win_show(state.list);
    state.help_before = help_selection();
    help_select("partial ", 34, 3);
    if (const EntryAids* a = aids_rules()) draw_key_legend(a->partial_legend);
  }
  draw_list();
  // The bottom border says when calls were left out.
  for (int i = 0; i < static_cast<int>(std::strlen(kListMore)); ++i) {
    const unsigned offset = static_cast<unsigned>(
        ((kListRow + kListHeight - 1) * 80 + kListCol + kListWidth - 8 + i) * 2);
    const std::uint16_t cell = vid_get_cell(video_segment, offset);
    const char ch = more ? kListMore[i] : static_cast<char>(0xC4);
    vid_put_cell(video_segment, offset,
                 static_cast<std::uint16_t>((cell & 0xFF00) | static_cast<unsigned char>(ch)));
  }
}

// The list for what the Call field holds: the calls of the three places that contain it.
void update_list(const char* buffer) {
  const EntryAids* a = aids_rules();
  if (!a) return;
  const std::string typed = trimmed(buffer, kCallChars);
  if (state.log_stale) reload_log_calls(*a);
  reload_others(*a);
  constexpr std::size_t kWide = 4 * kListRows, kNarrow = 3 * kListRows;
  bool more = false;
  std::set<std::string> merged;
  for (const aids::PartialIndex* index : {&state.master, &state.log_index, &state.others}) {
    bool left_out = false;
    for (std::string& c : index->matches(typed, kWide, &left_out)) merged.insert(std::move(c));
    more |= left_out;
  }
  std::vector<std::string> calls(merged.begin(), merged.end());
  std::size_t room = kWide;
  for (const std::string& c : calls)
    if (c.size() > 10) room = kNarrow;
  if (calls.size() > room) {
    calls.resize(room);
    more = true;
  }
  // Two characters list only what fits whole.
  if (typed.size() < 3 && more) calls.clear();
  if (calls.empty()) {
    hide_partial_list();
    return;
  }
  state.shown = std::move(calls);
  state.bar = -1;
  show_list(more);
}

// Takes the call under the bar into the Call field.
void take_call(Window* w, FormField* f) {
  if (state.shown.empty()) return;
  const int i = state.bar >= 0 && state.bar < static_cast<int>(state.shown.size()) ? state.bar : 0;
  put_value(f->buffer, kCallChars, state.shown[i]);
  record_changed = true;
  form_draw_field(w, f);
}

int call_key_filter(Window* w, FormField* f, int key) {
  if (state.list && key == kKeyAltN) {
    state.bar = (std::max(state.bar, 0) + 1) % static_cast<int>(state.shown.size());
    draw_list();
    return 0;
  }
  if (state.list && key == kKeyAltC) {
    take_call(w, f);
    hide_partial_list();
    return KEY_ENTER;  // the call is complete: on to the exchange as Enter goes
  }
  const EntryAids* a = aids_rules();
  if (a && a->call_key) return a->call_key(w, f, key);
  return key;
}

// Keys that leave the Call field for the exchange (the function keys act on the form instead).
bool moves_on(int key) {
  switch (key) {
    case KEY_TAB:
    case KEY_ENTER:
    case KEY_RIGHT:
    case KEY_DOWN:
      return true;
    default:
      return false;
  }
}

void call_edited(Window* /*w*/, FormField* f, int left) {
  if (left == 0) {
    update_list(f->buffer);
    return;
  }
  hide_partial_list();
  if (moves_on(left)) fill_from_history();
}

FormField* field_of(const char* buffer) {
  if (!qso_window) return nullptr;
  for (FormField* f = qso_window->first_field; f; f = f->next)
    if (f->buffer == buffer) return f;
  return nullptr;
}

// A history value the field can hold: it fits, and a digits field takes digits only.
bool fits(const HistoryField& h, const std::string& value) {
  if (value.empty() || static_cast<int>(value.size()) > h.width) return false;
  for (char c : value)
    if (c < ' ' || c > '~' || (h.kind == 'N' && (c < '0' || c > '9'))) return false;
  return true;
}

std::string upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

}  // namespace

void attach_entry_aids(Window* qso) {
  const EntryAids* a = aids_rules();
  if (!a || !qso || !qso->first_field) return;
  qso->first_field->key_filter = call_key_filter;
  qso->first_field->edited = call_edited;
  state.list = nullptr;  // a rebuilt screen has no list shown
  if (state.loaded) return;
  state.loaded = true;
  load_master();
  load_history();
}

void tell_entry_aids_files() {
  std::vector<std::string> told;
  told.swap(pending);
  for (const std::string& text : told) tell(text.c_str());
}

void entry_aids_contact_added() {
  if (const EntryAids* a = aids_rules(); a && !state.log_stale) take_log_contact(*a);
}

void entry_aids_log_changed() {
  state.log_stale = true;
}

void fill_from_history() {
  const EntryAids* a = aids_rules();
  if (!a || !new_entry || !qso_window) return;
  const std::string call = trimmed(a->call, kCallChars);
  if (call.empty() || !state.history.has(call)) return;
  for (int i = 0; i < a->history_field_count; ++i) {
    const HistoryField& h = a->history_fields[i];
    if (!trimmed(h.buffer, h.width).empty()) continue;  // typed or heard: it stays
    std::string value(state.history.value(call, h.column));
    if (value.empty() && h.other_column) value = state.history.value(call, h.other_column);
    if (h.kind != 'N') value = upper(value);
    if (!fits(h, value)) continue;
    put_value(h.buffer, h.width, value);
    if (FormField* f = field_of(h.buffer)) {
      form_draw_field(qso_window, f);
      win_paint_attr(qso_window, f->col + 1, f->row + 1, h.width, history_attr());
    }
  }
}

void hide_partial_list() {
  if (!state.list) return;
  win_close(state.list);
  state.list = nullptr;
  state.shown.clear();
  state.bar = -1;
  help_restore(state.help_before);
  draw_entry_legend();
}

void make_call_history(int, int) {
  const EntryAids* a = aids_rules();
  if (!a) return;
  std::vector<std::string> columns{"Call"};
  for (int i = 0; i < a->history_field_count; ++i)
    columns.emplace_back(a->history_fields[i].column);
  // One row per call, the last contact of the call giving the values; the others' contacts
  // only for calls the log does not hold.
  std::map<std::string, aids::HistoryRow> rows;
  {
    ShownContactKept kept;
    for (int rc = kf_step(&log_file, 1, KF_STEP_FIRST); rc == 0;
         rc = kf_step(&log_file, 1, KF_STEP_NEXT)) {
      if (kf_read(&log_file, current_contest->files.qso_table) != 0) continue;
      const std::string call = aids::partial_call(trimmed(a->call, kCallChars));
      if (call.empty()) continue;
      aids::HistoryRow row{call};
      for (int i = 0; i < a->history_field_count; ++i)
        row.push_back(trimmed(a->history_fields[i].buffer, a->history_fields[i].width));
      rows[call] = std::move(row);
    }
  }
  if (a->other_rows) {
    std::vector<std::vector<std::string>> others;
    a->other_rows(&others);
    for (auto& row : others) {
      if (row.empty()) continue;
      const std::string call = aids::partial_call(row[0]);
      if (call.empty() || rows.count(call)) continue;
      row[0] = call;
      row.resize(columns.size());
      rows[call] = std::move(row);
    }
  }
  std::vector<aids::HistoryRow> ordered;
  ordered.reserve(rows.size());
  for (auto& [call, row] : rows) ordered.push_back(std::move(row));
  const std::string text = aids::write_call_history(columns, ordered);
  if (pc_file_replace(kHistoryFile, text.data(), static_cast<int>(text.size()), 0644) != 0) {
    tell("Cannot write callhist.csv.");
    return;
  }
  state.history.load(text);
  char line[64];
  std::snprintf(line, sizeof line, "Call history: %zu calls.", ordered.size());
  show_message(line, 0, 2, kMessageShow);
}

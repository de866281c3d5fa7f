// The " Radio " and " CW Keyer " dialogues of the Options menu, and the list of rig models to
// pick from.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/radio_station.h"
#include "log/contest.h"
#include "log/qso_entry.h"
#include "platform/hostport.h"
#include "radio/keyer.h"
#include "radio/radio_rules.h"
#include "radio/rig_link.h"
#include "screen/form.h"
#include "screen/help.h"
#include "screen/hooks.h"
#include "screen/video.h"
#include "screen/window.h"
#include "shell/message.h"
#include "shell/startup.h"

namespace {

constexpr int kRadioLegend = 9;  // the key legend lines of the two dialogues
constexpr int kKeyerLegend = 10;
// Width of the Server and Daemon fields. Their masks in radio_setting are typed out and have to be
// as long as this.
constexpr int kHostPortChars = 36;
constexpr int kListRows = 16;

// Cuts or blank-pads to exactly `width` characters, so the buffer needs width + 1 bytes: "OFF" in
// the six-character Rig field becomes "OFF" and three blanks.
void fill(char* buffer, int width, const std::string& value) {
  std::snprintf(buffer, static_cast<std::size_t>(width) + 1, "%-*.*s", width, width, value.c_str());
}

// Reads at most `n` characters and stops at an earlier null, then drops the blanks that fill() or
// the form left at either end; blanks inside stay.
std::string trimmed(const char* s, int n) {
  std::string t(s, strnlen(s, static_cast<std::size_t>(n)));
  while (!t.empty() && t.back() == ' ') t.pop_back();
  while (!t.empty() && t.front() == ' ') t.erase(0, 1);
  return t;
}

// Digits only: a sign, a blank or an empty text fails. Seven digits at most keep the value at or
// below 9999999, so the int cannot overflow. `*out` is written only on success.
bool number_of(const std::string& text, int low, int high, int* out) {
  if (text.empty() || text.size() > 7) return false;
  int v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  if (v < low || v > high) return false;
  *out = v;
  return true;
}

// Null without a running contest or when the contest has no radio rules; both dialogues then
// return without opening.
const RadioRules* radio_rules() {
  return current_contest ? current_contest->radio : nullptr;
}

void open_window(Window* w, const char* title) {
  win_set_color(w, kSlotAll, 1, 7, 8);
  win_set_color(w, kSlotHighlight, 7, 0, 0);
  win_set_title(w, title);
  win_show(w);
}

// The models of the rig control library in a list: Up/Down, PgUp/PgDn, Home/End move, a letter
// goes to the next maker beginning with it, Enter picks, Esc leaves. The chosen model's number,
// or 0.
int pick_model(int current) {
  std::string problem;
  const std::vector<radio::RigModel> models = radio::rig_models(&problem);
  if (models.empty()) {
    // The library's problem as a sentence: "Rig library not found."
    std::string text = radio::rig_available() && !problem.empty() ? problem + "." : "";
    if (!text.empty())
      text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
    show_message(text.empty() ? "No rig list in this build." : text.c_str(), kMessageError, 1,
                 kMessageShow);
    return 0;
  }
  Window* w = win_create(12, 3, kListRows + 4, 56);
  if (!w) return 0;
  open_window(w, " Rig Models ");
  const int n = static_cast<int>(models.size());
  // A `current` that is not in the list, such as the 0 passed for an empty Model field, leaves the
  // bar on the first row.
  int at = 0;
  for (int i = 0; i < n; ++i)
    if (models[static_cast<std::size_t>(i)].number == current) at = i;
  int first = 0;
  int chosen = 0;
  for (;;) {
    // The key branches below may step past either end; the overshoot is corrected here, before
    // `at` is used as an index. Up on the first model gives -1 and comes back to 0.
    at = std::clamp(at, 0, n - 1);
    // Scrolls only as far as needed to keep the bar in view. With 16 rows and first = 0, moving to
    // model 16 gives first = 1; PgDn from model 10 goes to 26 and gives first = 11.
    if (at < first) first = at;
    if (at >= first + kListRows) first = at - kListRows + 1;
    for (int row = 0; row < kListRows; ++row) {
      const int i = first + row;
      char line[64] = "";
      if (i < n) {
        const radio::RigModel& m = models[static_cast<std::size_t>(i)];
        std::snprintf(line, sizeof line, " %7d  %-18.18s %-23.23s", m.number, m.maker.c_str(),
                      m.name.c_str());
      }
      win_goto(w, 0, row);
      win_printf(w, "%-54.54s", line);
      // Painting counts the window's frame, win_goto does not, hence the 1 added to column and
      // row. 0x70 is black on grey for the bar, 0x17 grey on blue for the rest.
      win_paint_attr(w, 1, row + 1, 54, i == at ? 0x70 : 0x17);
    }
    win_goto(w, 0, kListRows + 1);
    win_printf(w, " %d of %d  Enter: this model  Esc: none", at + 1, n);
    cursor_goto(0, 26);
    const int key = get_key();
    if (key == KEY_ESC) break;
    if (key == KEY_ENTER) {
      chosen = models[static_cast<std::size_t>(at)].number;
      break;
    }
    // When the hook returns, the list simply stays open.
    if (key == KEY_ALT_X && quit_hook) quit_hook();
    if (key == KEY_UP) --at;
    if (key == KEY_DOWN) ++at;
    if (key == KEY_PGUP) at -= kListRows;
    if (key == KEY_PGDN) at += kListRows;
    if (key == KEY_HOME) at = 0;
    if (key == KEY_END) at = n - 1;
    const int letter = std::toupper(key);
    // Codes from 128 on are extended keys, not typed letters, and must not start a search.
    if (key < 128 && letter >= 'A' && letter <= 'Z') {
      // Starts behind the current model and wraps round, so pressing the same letter again steps
      // through the models whose maker begins with it. The last step reaches the current model
      // itself, which stays chosen if it is the only match.
      for (int step = 1; step <= n; ++step) {
        const int i = (at + step) % n;
        const std::string& maker = models[static_cast<std::size_t>(i)].maker;
        if (!maker.empty() && std::toupper(static_cast<unsigned char>(maker[0])) == letter) {
          at = i;
          break;
        }
      }
    }
  }
  win_close(w);
  return chosen;
}

// The position in each list is the enum value: the dialogue indexes with the kind and kind_of
// casts the index back, so the order must follow RigKind and KeyerKind.
const char* kRigKinds[] = {"OFF", "MODEL", "SERVER"};
const char* kKeyerKinds[] = {"OFF", "DAEMON", "RIG"};

// The whole word must match exactly, so callers trim the field first. `*out` keeps its value when
// no name fits.
template <class Kind, std::size_t N>
bool kind_of(const std::string& text, const char* const (&names)[N], Kind* out) {
  for (std::size_t i = 0; i < N; ++i)
    if (text == names[i]) {
      *out = static_cast<Kind>(i);
      return true;
    }
  return false;
}

std::string host_port(const std::string& host, int port) {
  char text[kHostPortChars + 8];
  std::snprintf(text, sizeof text, "%s:%d", host.c_str(), port);
  return text;
}

// "F1: no field $FOO." for message `i` naming the fields `unknown`.
std::string refused_field(int i, const std::string& unknown) {
  // `i` counts from 0, the keys from F1. The name is cut to 12 characters to keep the message
  // short and within the buffer.
  char text[40];
  std::snprintf(text, sizeof text, "F%d: no field %.12s.", i + 1, unknown.c_str());
  return text;
}

}  // namespace

// Works on copies: Esc drops them, F2 checks, writes and applies them. A refused or failed F2
// keeps the dialogue open with the typed text intact.
void radio_setting(int, int) {
  const RadioRules* r = radio_rules();
  if (!r) return;
  help_select("radio   ", 11, 4);
  draw_key_legend(kRadioLegend);
  Window* w = win_create(14, 3, 18, 52);
  if (!w) return;
  open_window(w, " Radio ");

  radio::RadioSettings edit = radio_station_settings();
  // Each buffer is one byte longer than its field for the terminating null.
  char rig[7], model[8], device[radio::kDeviceChars + 1], baud[7], server[kHostPortChars + 1],
      keyer[7], daemon[kHostPortChars + 1];
  fill(rig, 6, kRigKinds[static_cast<int>(edit.rig)]);
  // 0 means not set and is shown as an empty field; Speed below does the same.
  fill(model, 7, edit.model > 0 ? std::to_string(edit.model) : "");
  fill(device, radio::kDeviceChars, edit.device);
  fill(baud, 6, edit.baud > 0 ? std::to_string(edit.baud) : "");
  fill(server, kHostPortChars, host_port(edit.rig_host, edit.rig_port));
  fill(keyer, 6, kKeyerKinds[static_cast<int>(edit.keyer)]);
  fill(daemon, kHostPortChars, host_port(edit.keyer_host, edit.keyer_port));

  win_goto(w, 0, 1);
  win_printf(w, " Rig:          (OFF, MODEL or SERVER)\n Model:\n Device:\n Speed:\n");
  win_printf(w, " Server:\n\n Keyer:        (OFF, DAEMON or RIG)\n Daemon:\n\n");
  win_printf(w,
             " MODEL: the rig on a serial device (Speed 0:\n its own); SERVER: a rig server on "
             "HOST:PORT.\n");
  win_printf(w, " F5: pick the model from the list");
  form_clear_fields(w);
  // The rows follow the labels printed above, which start on row 1: Rig 1 to Server 5, a blank
  // row, Keyer 7 and Daemon 8. Moving a label means moving its field.
  form_add_field(w, 9, 1, "______", rig, 'A');
  form_add_field(w, 9, 2, "_______", model, 'N');
  form_add_field(w, 9, 3, "______________________________", device, 'T');
  form_add_field(w, 9, 4, "______", baud, 'N');
  form_add_field(w, 9, 5, "____________________________________", server, 'T');
  form_add_field(w, 9, 7, "______", keyer, 'A');
  form_add_field(w, 9, 8, "____________________________________", daemon, 'T');

  // Called at the top of each round, so the states are fresh after every key that ended the form.
  auto show_state = [&] {
    win_goto(w, 1, 14);
    win_printf(w, "Rig:   %-40.40s", radio_station_rig_state().c_str());
    win_goto(w, 1, 15);
    win_printf(w, "Keyer: %-40.40s", radio_station_keyer_state().c_str());
  };
  for (;;) {
    show_state();
    form_draw_fields(w);
    form_resume = 0;  // each round starts on the first field
    const int key = form_run(w);
    if (key == KEY_ESC) break;
    if (key == KEY_F5) {
      // Stays 0 when the field is empty or no number, and the list then opens at its top. Leaving
      // the list without a choice returns 0 and keeps the field as it was.
      int number = 0;
      number_of(trimmed(model, 7), 1, 9999999, &number);
      if (const int picked = pick_model(number)) fill(model, 7, std::to_string(picked));
      continue;
    }
    if (key != KEY_F2) continue;
    // Starts again from the settings in use on each F2, so a refused attempt leaves nothing behind
    // and values without a field here, such as wpm, are carried over.
    radio::RadioSettings s = edit;
    const char* refusal = nullptr;
    int baud_value = 0;
    const std::string baud_text = trimmed(baud, 6);
    // The first failing check names the refusal and ends the chain. The checks also fill `s`, so
    // those that compare rig and keyer must come after both kinds have been parsed.
    if (!kind_of(trimmed(rig, 6), kRigKinds, &s.rig))
      refusal = "Rig: OFF, MODEL or SERVER.";
    else if (!kind_of(trimmed(keyer, 6), kKeyerKinds, &s.keyer))
      refusal = "Keyer: OFF, DAEMON or RIG.";
    else if (!trimmed(model, 7).empty() && !number_of(trimmed(model, 7), 1, 9999999, &s.model))
      refusal = "Invalid rig model.";
    else if (!trimmed(device, radio::kDeviceChars).empty() &&
             !radio::radio_device_valid(trimmed(device, radio::kDeviceChars)))
      refusal = "Device: a path under /dev/.";
    else if (!baud_text.empty() && (!number_of(baud_text, 0, 115200, &baud_value) ||
                                    !radio::radio_baud_valid(baud_value)))
      refusal = "Speed: 1200 to 115200 or 0.";
    else if (!radio::radio_host_port(trimmed(server, kHostPortChars), &s.rig_host, &s.rig_port))
      refusal = "Server: HOST:PORT.";
    else if (!radio::radio_host_port(trimmed(daemon, kHostPortChars), &s.keyer_host, &s.keyer_port))
      refusal = "Daemon: HOST:PORT.";
    else if (s.rig == radio::RigKind::model &&
             (s.model <= 0 || trimmed(device, radio::kDeviceChars).empty()))
      refusal = "MODEL: Model and Device.";
    else if (s.rig != radio::RigKind::off && !radio::rig_available())
      refusal = "Not built with rig control.";
    else if (s.keyer == radio::KeyerKind::rig && s.rig == radio::RigKind::off)
      refusal = "Keyer RIG needs a rig.";
    if (refusal) {
      show_message(refusal, kMessageError, 0, kMessageShow);
      continue;
    }
    if (trimmed(model, 7).empty()) s.model = 0;
    s.device = trimmed(device, radio::kDeviceChars);
    // An empty Speed field leaves this at 0, which stands for the rig's own speed.
    s.baud = baud_value;
    // Written before it is applied: if the file cannot be written, the running links keep their
    // old settings.
    if (!radio::radio_settings_write(r->settings_file, s)) {
      show_message("Cannot write the settings.", kMessageError, 1, kMessageShow);
      continue;
    }
    // Stops both links and starts them again with the new settings, even if only one of them
    // changed.
    radio_station_apply(s);
    show_message("Radio settings saved.", 0, 2, kMessageShow);
    break;
  }
  // The fields point into this function's local buffers, so they are taken off the form before the
  // function returns.
  form_clear_fields(w);
  win_close(w);
  help_select("qso     ", 1, 1);
}

// Edits copies of the messages and the speed. Nothing reaches the files or the keyer until F2 has
// passed every check.
void cw_keyer_setting(int, int) {
  const RadioRules* r = radio_rules();
  if (!r) return;
  help_select("cwkeyer ", 11, 4);
  draw_key_legend(kKeyerLegend);
  Window* w = win_create(4, 3, 18, 72);
  if (!w) return;
  open_window(w, " CW Keyer ");

  radio::CwMessages edit = radio_station_messages();
  char text[radio::kMessages][radio::kMessageChars + 1];
  char wpm[3];
  // Built from kMessageChars so that the mask and the buffers have the same length.
  const std::string mask(radio::kMessageChars, '_');
  for (int i = 0; i < radio::kMessages; ++i)
    fill(text[i], radio::kMessageChars, edit[static_cast<std::size_t>(i)]);
  fill(wpm, 2, std::to_string(radio_station_settings().wpm));

  win_goto(w, 0, 1);
  for (int i = 0; i < radio::kMessages; ++i) win_printf(w, " F%d:\n", i + 1);
  win_printf(w, "\n Speed:    wpm (5 to 60; Alt+= faster, Alt+- slower)\n\n");
  win_printf(w, " Ctrl+F1 ... Ctrl+F8 (or Shift+F1 ... Shift+F8) send a message, Esc\n");
  win_printf(w, " stops it; a second one waits for the first. Fields filled when sent:\n");
  win_printf(w, " %s", r->field_names ? r->field_names : "");
  form_clear_fields(w);
  for (int i = 0; i < radio::kMessages; ++i)
    form_add_field(w, 6, i + 1, mask.c_str(), text[i], 'T');
  // The eight messages fill rows 1 to 8 and row 9 is blank, which puts Speed on row 10; another
  // number of messages would move its label away from this row.
  form_add_field(w, 8, 10, "__", wpm, 'N');

  for (;;) {
    win_goto(w, 1, 16);
    win_printf(w, "Keyer: %-60.60s", radio_station_keyer_state().c_str());
    form_draw_fields(w);
    form_resume = 0;  // each round starts on the first field
    const int key = form_run(w);
    if (key == KEY_ESC) break;
    if (key != KEY_F2) continue;
    int speed = 0;
    std::string refusal;
    // A bad speed also skips the messages, since the loop below runs only while there is no
    // refusal; the operator sees one complaint at a time.
    if (!number_of(trimmed(wpm, 2), radio::kMinWpm, radio::kMaxWpm, &speed))
      refusal = "Speed: 5 to 60 wpm.";
    radio::CwMessages m;
    for (int i = 0; i < radio::kMessages && refusal.empty(); ++i) {
      m[static_cast<std::size_t>(i)] = trimmed(text[i], radio::kMessageChars);
      std::string unknown;
      // The expanded text is thrown away; only `unknown` matters. Using the same lookup as
      // send_message means that a field name refused here is one that sending could not fill
      // either.
      radio::cw_expand(
          m[static_cast<std::size_t>(i)],
          [r](std::string_view name, std::string* value) {
            return radio_message_field(*r, name, value);
          },
          &unknown);
      if (!unknown.empty()) refusal = refused_field(i, unknown);
    }
    if (!refusal.empty()) {
      show_message(refusal.c_str(), kMessageError, 0, kMessageShow);
      continue;
    }
    // The messages go first: if their file cannot be written, the speed is left alone.
    // radio_station_set_wpm both sets the keyer's speed and saves it.
    if (!radio::cw_messages_write(r->messages_file, m) || !radio_station_set_wpm(speed)) {
      show_message("Cannot write CW messages.", kMessageError, 1, kMessageShow);
      continue;
    }
    // From here on the message keys send the new texts; until then they use the old ones.
    radio_station_set_messages(m);
    show_message("CW messages saved.", 0, 2, kMessageShow);
    break;
  }
  // As in radio_setting, the fields point into local buffers and must go before the function
  // returns.
  form_clear_fields(w);
  win_close(w);
  help_select("qso     ", 1, 1);
}

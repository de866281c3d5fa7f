// The rig and the CW keys on the main screen.
#include "app/radio_station.h"

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "log/qso_entry.h"
#include "log/shown_contact.h"
#include "platform/console.h"
#include "radio/keyer.h"
#include "radio/radio_rules.h"
#include "radio/rig_link.h"
#include "radio/wav_player.h"
#include "review/export_format.h"
#include "screen/form.h"
#include "screen/video.h"
#include "screen/window.h"
#include "shell/message.h"
#include "shell/program.h"

namespace {

constexpr int kTitleRow = 0;
constexpr int kRigColumn = 13;    // "Rig:OK" / "Rig:--" between the date and the program name
constexpr int kKeyerColumn = 20;  // "CW24" while a keyer is set up
constexpr int kMarkCells = 12;
constexpr int kMarkAttr = 11;       // light cyan on black
constexpr int kAwayAttr = 12;       // light red: the rig does not answer
constexpr int kSendingAttr = 0x4E;  // yellow on red while a message is sent
constexpr int kWpmStep = 2;
constexpr int kSendingLegend = 11;    // the key legend of QSO entry while a message is sent
constexpr int kShiftF1 = 0x54 + 128;  // key codes of get_key
constexpr int kCtrlF1 = 0x5E + 128;
constexpr int kAltMinus = 0x82;
constexpr int kAltEquals = 0x83;
constexpr long long kMaxFileBytes = 16 * 1024;  // longer settings files are damage

const RadioRules* rules = nullptr;
radio::RadioSettings settings;       // in use (the launcher's --rig applied)
radio::RadioSettings file_settings;  // as the settings file keeps them
radio::CwMessages messages;

// What the rig last put into the form, and whether the operator has typed over it since the
// last clean form.
std::string written_frequency, written_band, last_tuned;
bool frequency_typed = false, band_typed = false;
bool form_running = false;  // QSO entry's form waits for keys
Window* top_at_begin = nullptr;
bool first_form = true, stored_before = false;
int last_key = 0;
char mode_shown[8] = "";  // what the form's Mode field shows while a rig is set up

// The rig's keyer: when the message sent through it is expected to be done.
long long rig_morse_until_ms = 0;
bool taking_key = false;
bool sending_legend = false;  // the bottom row shows the keys of a message being sent

long long now_ms() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

std::string trimmed(const char* s, int n) {
  std::string t(s, strnlen(s, static_cast<std::size_t>(n)));
  while (!t.empty() && (t.back() == ' ' || t.back() == '\0')) t.pop_back();
  while (!t.empty() && t.front() == ' ') t.erase(0, 1);
  return t;
}

// `value` blank-padded into a form buffer of `width` characters.
void put_buffer(char* buffer, int width, const std::string& value) {
  std::snprintf(buffer, static_cast<std::size_t>(width) + 1, "%-*.*s", width, width, value.c_str());
}

// The rig's frequency as the operator types it: whole kHz ("14035"); "" when it does not fit.
std::string khz_text(long long hz, int width) {
  const std::string t = std::to_string((hz + 500) / 1000);
  return static_cast<int>(t.size()) <= width ? t : "";
}

// The band text of a frequency: the first text the export reads for its band ("20", "2",
// "70"), "" outside the bands.
std::string band_text(long long hz, int width) {
  const ExportBand* b = export_band_of_hz(hz);
  if (!b || !b->names || !b->names[0]) return "";
  const std::string t = b->names[0];
  return static_cast<int>(t.size()) <= width ? t : "";
}

// A settings file read only when it is a plain file of a sensible size (never a device, a pipe
// or a link to one, which could hold the start-up forever).
bool plain_small_file(const char* name) {
  struct stat st {};
  if (::lstat(name, &st) != 0) return false;
  return S_ISREG(st.st_mode) && st.st_size <= kMaxFileBytes;
}

bool file_exists(const char* name) {
  struct stat st {};
  return ::lstat(name, &st) == 0;
}

FormField* field_with(char* buffer) {
  if (!qso_window || !buffer) return nullptr;
  for (FormField* f = qso_window->first_field; f; f = f->next)
    if (f->buffer == buffer) return f;
  return nullptr;
}

int mask_length(const FormField* f) {
  return f && f->mask ? static_cast<int>(std::strlen(f->mask)) : 0;
}

// Draws one field of the QSO window (the field being edited in the colour it has, the others
// in the plain one), the cursor left where it was.
void redraw(FormField* f, const FormField* current) {
  if (!f || !qso_window) return;
  int col = 0, row = 0;
  pc_cursor_get(&col, &row);
  const int colour = qso_window->text_color;
  if (f != current) qso_window->text_color = qso_window->normal_color;
  form_draw_field(qso_window, f);
  qso_window->text_color = colour;
  pc_cursor_set(col, row);
}

// The field of the QSO window under the cursor, or nullptr (a box over the form parks the
// cursor elsewhere).
FormField* field_under_cursor() {
  if (!qso_window) return nullptr;
  int col = 0, row = 0;
  pc_cursor_get(&col, &row);
  for (FormField* f = qso_window->first_field; f; f = f->next) {
    const int x = qso_window->x + 1 + f->col, y = qso_window->y + 1 + f->row;
    if (row == y && col >= x && col < x + std::max(1, mask_length(f))) return f;
  }
  return nullptr;
}

bool rig_set_up() {
  return rules && settings.rig != radio::RigKind::off;
}

// The Mode field shows the rig's mode class while the rig answers, else the station's own.
void show_mode(const radio::RigReading& r) {
  if (!rules || !rules->mode || !rig_set_up()) return;
  FormField* f = field_with(rules->mode);
  if (!f) f = field_with(mode_shown);
  if (!f) return;
  f->buffer = mode_shown;
  const int width = std::min<int>(rules->mode_chars, sizeof mode_shown - 1);
  char want[sizeof mode_shown];
  if (r.connected && !r.mode.empty())
    put_buffer(want, width, r.mode);
  else
    std::snprintf(want, sizeof want, "%.*s", width, rules->mode);
  if (std::strcmp(want, mode_shown) == 0) return;
  std::memcpy(mode_shown, want, sizeof mode_shown);
  redraw(f, nullptr);
}

// A clean form: what it holds is the rig's to replace again.
void form_is_clean() {
  frequency_typed = band_typed = false;
  written_frequency = trimmed(rules->frequency, rules->frequency_chars);
  written_band = trimmed(rules->band, rules->band_chars);
  last_tuned.clear();
}

// Brings the rig's reading into a new contact's form (a field the operator typed into keeps
// what he typed) and tunes the rig to a frequency typed into the field once the cursor has
// left it.
void sync_form(const FormField* current) {
  if (!rig_set_up() || !qso_window) return;
  const radio::RigReading r = radio::rig_reading();
  show_mode(r);
  if (stored_contact_shown()) return;
  FormField* freq_field = field_with(rules->frequency);
  FormField* band_field = field_with(rules->band);
  const std::string freq = trimmed(rules->frequency, rules->frequency_chars);
  const std::string band = trimmed(rules->band, rules->band_chars);
  if (freq != written_frequency) frequency_typed = true;
  if (band != written_band) band_typed = true;

  if (frequency_typed && current != freq_field && !freq.empty() && freq != last_tuned) {
    last_tuned = freq;
    const ExportFrequency typed = export_frequency(freq, "");
    if (typed.hz > 0) {
      radio::rig_tune(typed.hz);
      const std::string follows = band_text(typed.hz, rules->band_chars);
      if (!band_typed && !follows.empty() && follows != band) {
        put_buffer(rules->band, rules->band_chars, follows);
        written_band = follows;
        redraw(band_field, current);
      }
    }
  }
  if (!r.connected || r.hz <= 0) return;
  const std::string khz = khz_text(r.hz, rules->frequency_chars);
  const std::string rig_band = band_text(r.hz, rules->band_chars);
  if (!frequency_typed && !khz.empty() && khz != freq) {
    put_buffer(rules->frequency, rules->frequency_chars, khz);
    written_frequency = khz;
    redraw(freq_field, current);
  }
  if (!band_typed && !frequency_typed && rig_band != band) {
    put_buffer(rules->band, rules->band_chars, rig_band);
    written_band = rig_band;
    redraw(band_field, current);
  }
}

bool keyer_sending() {
  if (settings.keyer == radio::KeyerKind::daemon) return radio::keyer_state().waiting > 0;
  if (settings.keyer == radio::KeyerKind::rig) return now_ms() < rig_morse_until_ms;
  return false;
}

// A CW message or a voice message on its way.
bool sending() {
  return keyer_sending() || radio::wav_playing();
}

void put_mark(int col, const std::string& text, int attr) {
  for (std::size_t i = 0; i < text.size(); ++i)
    vid_put_cell(video_segment, static_cast<unsigned>(kTitleRow * 160 + (col + i) * 2),
                 static_cast<std::uint16_t>(static_cast<unsigned char>(text[i]) | (attr << 8)));
}

// True when the title row holds `text` in `attr` from `col` on.
bool mark_shown(int col, const std::string& text, int attr) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const std::uint16_t want =
        static_cast<std::uint16_t>(static_cast<unsigned char>(text[i]) | (attr << 8));
    if (vid_get_cell(video_segment, static_cast<unsigned>(kTitleRow * 160 + (col + i) * 2)) != want)
      return false;
  }
  return true;
}

// The title row's marks: the rig answering or not, the keying speed (bright while sending).
// Drawn again whenever the row no longer shows them (a screen drawn anew).
void draw_marks() {
  if (!rules) return;
  const bool keyer = settings.keyer != radio::KeyerKind::off;
  if (!rig_set_up() && !keyer) return;
  const bool connected = rig_set_up() && radio::rig_reading().connected;
  std::string rig_text = rig_set_up() ? (connected ? "Rig:OK" : "Rig:--") : "      ";
  const int rig_attr = !rig_set_up() ? 7 : connected ? kMarkAttr : kAwayAttr;
  char speed[8] = "";
  if (keyer) std::snprintf(speed, sizeof speed, "CW%d", settings.wpm);
  const std::string speed_text = speed;
  const std::string after(kMarkCells - (kKeyerColumn - kRigColumn) - speed_text.size(), ' ');
  const int speed_attr = keyer && keyer_sending() ? kSendingAttr : kMarkAttr;
  const int after_col = kKeyerColumn + static_cast<int>(speed_text.size());
  if (mark_shown(kRigColumn, rig_text, rig_attr) &&
      mark_shown(kKeyerColumn, speed_text, speed_attr) && mark_shown(after_col, after, 7))
    return;
  put_mark(kRigColumn, rig_text, rig_attr);
  put_mark(kKeyerColumn, speed_text, speed_attr);
  put_mark(after_col, after, 7);
}

// While a message is sent from QSO entry, the bottom row names the keys that stop it, queue
// the next and change the speed; the entry's own legend comes back when it is done.
void draw_legend() {
  const bool now = sending();
  if (now == sending_legend) return;
  sending_legend = now;
  if (now)
    draw_key_legend(kSendingLegend);
  else
    draw_entry_legend();
}

void idle_work() {
  draw_marks();
  if (!form_running || win_top() != top_at_begin) return;
  draw_legend();
  const FormField* current = field_under_cursor();
  if (current) sync_form(current);
}

// Sends message `n` (0-7) with its fields filled now; a message that names a WAV file is
// played instead.
void send_message(int n) {
  const std::string& message = messages[static_cast<std::size_t>(n)];
  if (radio::wav_message(message)) {
    std::string problem;
    if (!radio::wav_play(message, &problem))
      show_message(problem == "no player" ? "No aplay: WAV not played." : "WAV file not found.",
                   kMessageError, 1, kMessageShow);
    return;
  }
  if (settings.keyer == radio::KeyerKind::off) {
    show_message("CW keyer is off (Options).", kMessageError, 1, kMessageShow);
    return;
  }
  const std::string text =
      radio::cw_text(radio::cw_expand(message, [](std::string_view name, std::string* value) {
        return radio_message_field(*rules, name, value);
      }));
  if (text.empty()) {
    low_beep();
    return;
  }
  if (settings.keyer == radio::KeyerKind::daemon) {
    if (!radio::keyer_send(text))
      show_message("CW keyer not answering.", kMessageError, 1, kMessageShow);
  } else if (!radio::rig_reading().connected) {
    show_message("Rig not answering.", kMessageError, 1, kMessageShow);
  } else {
    radio::rig_send_morse(text);
    rig_morse_until_ms =
        std::max(now_ms(), rig_morse_until_ms) + radio::cw_duration_ms(text, settings.wpm);
  }
  draw_marks();
}

// The keying speed set and kept for the next run (only the speed: a --rig of this run stays
// this run's); false when the settings file could not be written.
bool set_wpm(int wpm) {
  settings.wpm = std::clamp(wpm, radio::kMinWpm, radio::kMaxWpm);
  file_settings.wpm = settings.wpm;
  if (settings.keyer == radio::KeyerKind::daemon)
    radio::keyer_set_speed(settings.wpm);
  else if (settings.keyer == radio::KeyerKind::rig)
    radio::rig_keyer_speed(settings.wpm);
  draw_marks();
  return radio::radio_settings_write(rules->settings_file, file_settings);
}

void change_speed(int step) {
  if (settings.keyer == radio::KeyerKind::off) {
    show_message("CW keyer is off (Options).", kMessageError, 1, kMessageShow);
    return;
  }
  if (!set_wpm(settings.wpm + step))
    show_message("Cannot save the speed.", kMessageError, 1, kMessageShow);
}

void stop_sending() {
  radio::wav_stop();
  if (settings.keyer == radio::KeyerKind::daemon) {
    radio::keyer_abort();
  } else if (settings.keyer == radio::KeyerKind::rig) {
    radio::rig_stop_morse();
    rig_morse_until_ms = 0;
  }
  draw_marks();
}

// The message keys, the speed keys, and Esc while a message is sent (it stops the message
// before it means anything else).
bool take_key(std::uint16_t word) {
  if (!rules || taking_key) return false;
  // Extended keys as get_key codes them (scan code + 128): Shift+F1 212, Ctrl+F1 222, Alt+-
  // 130, Alt+= 131. A typed character (code page 437 above 127) is no extended key.
  const bool extended = (word & 0xFF) == 0;
  const int code = ((word >> 8) | 0x80) & 0xFF;
  int message = -1;
  if (extended && code >= kShiftF1 && code < kShiftF1 + radio::kMessages) message = code - kShiftF1;
  if (extended && code >= kCtrlF1 && code < kCtrlF1 + radio::kMessages) message = code - kCtrlF1;
  const bool faster = extended && code == kAltEquals, slower = extended && code == kAltMinus;
  const bool stop = (word & 0xFF) == KEY_ESC && sending();
  if (message < 0 && !faster && !slower && !stop) return false;
  taking_key = true;
  if (stop)
    stop_sending();
  else if (message >= 0)
    send_message(message);
  else
    change_speed(faster ? kWpmStep : -kWpmStep);
  taking_key = false;
  return true;
}

void shut_down() {
  radio::wav_stop();
  radio::keyer_close();
  radio::rig_stop();
}

// "Bad RADIO.SS: see Options."
void show_damaged(const std::string& file) {
  std::string text = "Bad ";
  text += file;
  text += ": see Options.";
  for (std::size_t i = 4; i < 4 + file.size(); ++i)
    text[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[i])));
  show_message(text.c_str(), kMessageError, 1, kMessageShow);
}

std::string settings_name() {
  return rules && rules->settings_file ? rules->settings_file : "";
}

void start_links() {
  radio::rig_stop();
  radio::keyer_close();
  std::string problem;
  if (settings.rig == radio::RigKind::model) {
    radio::rig_start({settings.model, settings.device, settings.baud}, &problem);
  } else if (settings.rig == radio::RigKind::server) {
    radio::rig_start(
        {radio::rig_server_model(), settings.rig_host + ":" + std::to_string(settings.rig_port), 0},
        &problem);
  }
  if (settings.keyer == radio::KeyerKind::daemon)
    radio::keyer_open(settings.keyer_host, settings.keyer_port, settings.wpm, &problem);
  else if (settings.keyer == radio::KeyerKind::rig)
    radio::rig_keyer_speed(settings.wpm);
  rig_morse_until_ms = 0;
}

}  // namespace

void radio_station_start(const RadioRules* r) {
  rules = r;
  if (!rules) return;
  for (int i = 0; i < radio::kMessages; ++i)
    messages[static_cast<std::size_t>(i)] =
        rules->default_messages ? rules->default_messages[i] : "";
  std::string problem;
  const char* file = rules->settings_file;
  bool damaged = false;
  if (file_exists(file)) {
    damaged = !plain_small_file(file) || !radio::radio_settings_read(file, &settings, &problem) ||
              !problem.empty();
  }
  if (damaged) settings = radio::RadioSettings{};
  file_settings = settings;
  std::string switch_problem;
  if (!radio::radio_settings_from_switch(&settings, &switch_problem)) {
    show_message("--rig: not HOST[:PORT].", kMessageError, 1, kMessageShow);
  } else if (damaged) {
    show_damaged(settings_name());
  }
  problem.clear();
  const char* mfile = rules->messages_file;
  if (file_exists(mfile) &&
      (!plain_small_file(mfile) || !radio::cw_messages_read(mfile, &messages, &problem) ||
       !problem.empty()))
    show_damaged(mfile);
  static bool registered = false;
  if (!registered) {
    std::atexit(shut_down);
    registered = true;
  }
  start_links();
  pc_add_idle_work(idle_work);
  key_take_hook = take_key;
  draw_marks();
}

void radio_form_begins() {
  if (!rules) return;
  const bool stored = stored_contact_shown();
  if (first_form || last_key == KEY_F9 || (stored_before && !stored)) form_is_clean();
  first_form = false;
  stored_before = stored;
  sync_form(nullptr);
  top_at_begin = win_top();
  form_running = true;
}

void radio_form_ended(int key) {
  if (!rules) return;
  form_running = false;
  sending_legend = false;  // what the key opens draws its own legend
  last_key = key;
  // The values of this moment: those F3 stores, and a typed frequency tunes the rig.
  sync_form(nullptr);
}

const radio::RadioSettings& radio_station_settings() {
  return settings;
}

const radio::CwMessages& radio_station_messages() {
  return messages;
}

void radio_station_apply(const radio::RadioSettings& s) {
  settings = s;
  file_settings = s;
  start_links();
  draw_marks();
}

void radio_station_set_messages(const radio::CwMessages& m) {
  messages = m;
}

bool radio_station_set_wpm(int wpm) {
  return rules && set_wpm(wpm);
}

std::string radio_station_rig_state() {
  if (settings.rig == radio::RigKind::off) return "off";
  if (!radio::rig_available()) return "not in this build";
  const radio::RigReading r = radio::rig_reading();
  if (!r.running) return r.problem.empty() ? "not started" : r.problem;
  if (!r.connected) return r.problem.empty() ? "not answering" : r.problem;
  char text[48];
  std::snprintf(text, sizeof text, "%lld.%03lld kHz %s", r.hz / 1000, r.hz % 1000,
                r.mode.empty() ? "" : r.mode.c_str());
  return text;
}

std::string radio_station_keyer_state() {
  if (settings.keyer == radio::KeyerKind::off) return "off";
  if (settings.keyer == radio::KeyerKind::rig)
    return std::to_string(settings.wpm) + " wpm, the rig's keyer";
  const radio::KeyerState k = radio::keyer_state();
  if (!k.open) return k.problem.empty() ? "not open" : k.problem;
  std::string t = std::to_string(k.wpm) + " wpm";
  if (k.waiting > 0) t += ", sending";
  if (k.waiting > 1) t += ", " + std::to_string(k.waiting - 1) + " waiting";
  if (!k.problem.empty()) t += ", " + k.problem;
  return t;
}

bool radio_message_field(const RadioRules& r, std::string_view name, std::string* value) {
  if (name == "MYCALL") {
    *value = std::string(r.my_call, strnlen(r.my_call, static_cast<std::size_t>(r.my_call_chars)));
    if (value->find_first_not_of(' ') == std::string::npos) {
      value->clear();
      for (const char* p = call_used; *p; ++p)
        if (*p != ' ') *value += *p;
    }
    return true;
  }
  if (name == "CALL") {
    *value = std::string(r.call, strnlen(r.call, static_cast<std::size_t>(r.call_chars)));
    return true;
  }
  return r.field && r.field(name, value);
}

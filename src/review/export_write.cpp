// Writing an export: the settings and their file, the checks before writing, the values of
// each contact, the Cabrillo and ADIF texts, reading the log in order of entry and writing a
// file so that the old one stays whole until the new one is on the disk.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <set>

#include "log/contest.h"
#include "log/log_files.h"
#include "log/record_shadow.h"
#include "platform/pcfile.h"
#include "recfile/keyfile.h"
#include "review/export.h"
#include "shell/startup.h"

namespace {

// Builds the Cabrillo and ADIF texts of a contest log and keeps the settings typed for them.
// Settings start in export_initial_settings, are tested by export_check_settings and stored by
// export_write_settings. export_read_log collects the contacts, export_order_by_time can sort
// them, and both text builders pass each contact through export_contact_values, which refuses a
// bad one with a message. A refusal stops the whole text and leaves the output string untouched.
// What differs between contests comes in through ExportRules. Messages may lie in static buffers,
// so one must be used before the next is made.
constexpr std::size_t kSettingsFileLimit = 16384;  // a settings file is read up to this size

// The buffers of the settings kept in the settings file, with their keys and widths.
struct KeptSetting {
  const char* key;
  // Points into the ExportSettings given, so the list must not outlive it. The buffer needs width
  // + 1 bytes, as export_set_text puts a zero after the text.
  char* buffer;
  int width;
};

// The one list behind blanking, reading and writing, so a setting added here takes part in all
// three. The call and the exchange sent aren't in it and so aren't written to the settings file.
std::vector<KeptSetting> kept_settings(ExportSettings* s) {
  std::vector<KeptSetting> kept = {
      {"FILES", s->files, 1},
      {"MODE", s->mode, 4},
      {"POWER", s->power, 4},
      {"OPERATOR", s->op_category, 9},
      {"TRANSMITTER", s->transmitter, 9},
      {"OPERATORS", s->operators, 50},
      {"CLUB", s->club, 50},
      {"NAME", s->name, 50},
  };
  // Needs a key for each address line: a larger kExportAddressLines without more keys would leave
  // null pointers, which the string comparison in export_read_settings can't take.
  static const char* const kAddress[kExportAddressLines] = {"ADDRESS1", "ADDRESS2", "ADDRESS3",
                                                            "ADDRESS4", "ADDRESS5", "ADDRESS6"};
  for (int i = 0; i < kExportAddressLines; ++i) kept.push_back({kAddress[i], s->address[i], 45});
  kept.push_back({"EMAIL", s->email, 50});
  return kept;
}

bool one_of(const std::string& word, const char* const* words) {
  for (; words && *words; ++words)
    if (word == *words) return true;
  return false;
}

// "Label: word word ..." as a message, cut to the 28 characters a message box shows.
const char* choice_message(const char* label, const char* const* words) {
  static std::string text;
  text = label;
  // A blank goes before each word, so with an empty label the text starts with a blank, which
  // callers skip with + 1.
  for (; words && *words; ++words) text += std::string(" ") + *words;
  if (text.size() > 28) text.resize(28);
  return text.c_str();
}

const char* call_problem(const char* what, const std::string& call) {
  static char text[40];
  std::snprintf(text, sizeof text, "%s: %.12s", what, call.c_str());
  return text;
}

// The QSO-line mode of the export (the dialogue's mode).
std::string export_mode(const ExportSettings& s) {
  return export_mode_code(export_text(s.mode));
}

std::string contact_mode(const ExportRules& rules, const ExportSettings& s,
                         const ExportContact& c) {
  return export_mode_code(export_contact_mode_word(rules, s, c));
}

int contest_index(const ExportSettings& s) {
  // Picks the contest name by the mode in the dialogue, not by the contacts: 0 for CW, 1 for
  // anything else.
  return export_mode(s) == "CW" ? 0 : 1;
}

void add_line(std::string* out, const std::string& tag, const std::string& value) {
  *out += tag + ": " + value + "\r\n";
}

void add_if(std::string* out, const std::string& tag, const char* buffer) {
  const std::string v = export_clean(export_text(buffer), false);
  if (!v.empty()) add_line(out, tag, v);
}

// OPERATORS lines of the calls typed and those of `more`, each call once, in lines of at most
// 75 characters.
void add_operator_lines(std::string* out, const ExportSettings& s, const std::string& more) {
  std::vector<std::string> calls;
  const std::string all = export_clean(export_text(s.operators), false) + " " + more;
  std::size_t at = 0;
  while (at < all.size()) {
    const std::size_t a = all.find_first_not_of(' ', at);
    if (a == std::string::npos) break;
    std::size_t b = all.find(' ', a);
    if (b == std::string::npos) b = all.size();
    const std::string call = export_clean(all.substr(a, b - a), true);
    if (!call.empty() && std::find(calls.begin(), calls.end(), call) == calls.end())
      calls.push_back(call);
    at = b;
  }
  std::string line;
  for (const std::string& call : calls) {
    // "OPERATORS: " takes 11 of the 75 characters, leaving 64. A line of 60 and a call of 4 would
    // make 65 with the blank between, so the call starts a new line.
    if (!line.empty() && line.size() + 1 + call.size() > 75 - 11) {
      add_line(out, "OPERATORS", line);
      line.clear();
    }
    line += (line.empty() ? "" : " ") + call;
  }
  if (!line.empty()) add_line(out, "OPERATORS", line);
}

std::string two(int v) {
  char text[8];
  std::snprintf(text, sizeof text, "%02d", v);
  return text;
}

std::string four(int v) {
  char text[8];
  std::snprintf(text, sizeof text, "%04d", v);
  return text;
}

}  // namespace

std::string export_handed_over_call() {
  std::string call;
  for (const char* p = call_used; *p && p < call_used + kCallUsedBytes; ++p)
    if (*p != ' ') call += *p;
  return call;
}

// A longer value is cut at width and a shorter one filled up with blanks; the ending zero goes to
// buffer[width], so the buffer needs width + 1 bytes.
void export_set_text(char* buffer, int width, const std::string& value) {
  for (int i = 0; i < width; ++i)
    buffer[i] = i < static_cast<int>(value.size()) ? value[static_cast<std::size_t>(i)] : ' ';
  buffer[width] = '\0';
}

std::string export_text(const char* buffer) {
  std::string v = buffer ? buffer : "";
  const std::size_t a = v.find_first_not_of(' ');
  if (a == std::string::npos) return "";
  return v.substr(a, v.find_last_not_of(' ') - a + 1);
}

bool export_section_in_grid(const std::string& text) {
  const std::string t = export_text(text.c_str());
  // The trimmed text hides a leading blank, so the original is tested for it. More than three
  // characters would overrun the cell.
  if (t.empty() || t.size() > 3 || text[0] == ' ') return false;
  char cell[4] = "   ";
  std::memcpy(cell, t.data(), t.size());
  return find_section_cell(cell, 3) >= 0;
}

void export_blank_settings(ExportSettings* s) {
  for (const KeptSetting& k : kept_settings(s)) export_set_text(k.buffer, k.width, "");
  export_set_text(s->call, 12, "");
  for (auto& item : s->sent) export_set_text(item, 3, "");
}

void export_read_settings(const char* name, ExportSettings* s) {
  std::FILE* f = std::fopen(name, "rb");
  // A missing file changes nothing, so what the caller set before stays as the default.
  if (!f) return;
  std::string bytes(kSettingsFileLimit, '\0');
  bytes.resize(std::fread(bytes.data(), 1, bytes.size(), f));
  std::fclose(f);
  const std::vector<KeptSetting> kept = kept_settings(s);
  std::size_t at = 0;
  while (at < bytes.size()) {
    std::size_t end = bytes.find('\n', at);
    if (end == std::string::npos) end = bytes.size();
    std::string line = bytes.substr(at, end - at);
    at = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::size_t equals = line.find('=');
    if (equals == std::string::npos) continue;
    const std::string key = line.substr(0, equals);
    // Keys must match exactly and unknown ones are ignored; of a repeated key the last line
    // stands. Only the first '=' splits the line, so a value may hold others.
    for (const KeptSetting& k : kept)
      if (key == k.key)
        export_set_text(k.buffer, k.width, export_clean(line.substr(equals + 1), false));
  }
}

bool export_write_settings(const char* name, const ExportSettings& settings) {
  ExportSettings copy = settings;
  std::string text = "# What the export dialogue offers again (written by the program).\r\n";
  // Cleaning turns line breaks into '?', which keeps one setting to a line. Blank settings are
  // written too, and on reading they replace a default such as B in FILES.
  for (const KeptSetting& k : kept_settings(&copy))
    text += std::string(k.key) + "=" + export_clean(export_text(k.buffer), false) + "\r\n";
  return export_write_file(name, text);
}

void export_initial_settings(const ExportRules& rules, ExportSettings* s) {
  export_blank_settings(s);
  export_set_text(s->files, 1, "B");
  export_set_text(s->op_category, 9, "SINGLE-OP");
  export_set_text(s->transmitter, 9, "ONE");
  export_read_settings(rules.settings_file, s);
  // Blanks each sent item at the width this contest gives it. It has to come before read_sent and
  // preset, as it would wipe anything they put there.
  for (int i = 0; i < rules.sent_count && i < kExportSentItems; ++i)
    export_set_text(s->sent[i], rules.sent_fields[i].width, "");
  if (rules.read_sent) rules.read_sent(s);
  if (rules.source && rules.source->preset) rules.source->preset(s);
}

// Stops at the first bad setting, returning its message and putting its field number in *field;
// nullptr and -1 mean that all passed.
const char* export_check_settings(const ExportRules& rules, const ExportSettings& s, int* field) {
  static const char* const kFiles[] = {"C", "A", "B", nullptr};
  static const char* const kOperators[] = {"SINGLE-OP", "MULTI-OP", "CHECKLOG", nullptr};
  static const char* const kTransmitters[] = {"ONE", "TWO", "LIMITED", "UNLIMITED", "SWL", nullptr};
  // SWL is accepted but not offered: with it the list would be 30 characters and lose its end at
  // 28.
  static const char* const kShownTransmitters[] = {"ONE", "TWO", "LIMITED", "UNLIMITED", nullptr};
  *field = -1;
  if (!one_of(export_text(s.files), kFiles)) {
    *field = kFieldFiles;
    return "Files: C, A or B.";
  }
  if (!one_of(export_text(s.mode), rules.modes)) {
    *field = kFieldMode;
    return choice_message("Mode:", rules.modes);
  }
  if (!one_of(export_text(s.power), rules.power_words)) {
    *field = kFieldPower;
    return choice_message("Power:", rules.power_words);
  }
  if (!one_of(export_text(s.op_category), kOperators)) {
    *field = kFieldOperator;
    return choice_message("", kOperators) + 1;
  }
  // Only MULTI-OP needs a transmitter word, as only then export_cabrillo_text writes it.
  if (export_text(s.op_category) == "MULTI-OP" &&
      !one_of(export_text(s.transmitter), kTransmitters)) {
    *field = kFieldTransmitter;
    return choice_message("", kShownTransmitters) + 1;
  }
  if (export_text(s.call).empty()) {
    *field = kFieldCall;
    return "Type the station CALL.";
  }
  for (int i = 0; i < rules.sent_count && i < kExportSentItems; ++i) {
    if (export_text(s.sent[i]).empty()) {
      *field = kFieldSent + i;
      return "Type the exchange sent.";
    }
  }
  return nullptr;
}

namespace {

bool call_character(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '/';
}

// A byte no file line may hold (control bytes, bytes above ASCII), or one that would end an
// ADIF field early.
bool forbidden_byte(char c) {
  const unsigned char u = static_cast<unsigned char>(c);
  return u < 0x20 || u > 0x7E || c == '<' || c == '>';
}

}  // namespace

std::string export_contact_mode_word(const ExportRules& rules, const ExportSettings& s,
                                     const ExportContact& c) {
  // A mode word in the band text comes before the contact's own mode and the dialogue's, but only
  // where the rules allow it. The word itself is returned, not its code, so that FT8 reaches ADIF
  // as FT8.
  if (rules.contact_modes) {
    const std::string own = export_band_text_word(c.band);
    if (!own.empty()) return own;
  }
  if (!c.mode.empty()) return c.mode;
  return export_text(s.mode);
}

const char* export_contact_problem(const ExportRules& rules, const ExportSettings& s,
                                   const ExportContact& c) {
  const std::string call = export_clean(c.call, true);
  if (c.call.empty() || !std::all_of(c.call.begin(), c.call.end(), call_character))
    return call_problem("Bad call", call);
  if (rules.contact_problem)
    if (const char* problem = rules.contact_problem(c)) return call_problem(problem, call);
  for (const std::string* value : {&c.frequency, &c.band})
    if (std::any_of(value->begin(), value->end(), forbidden_byte))
      return call_problem("Bad text", call);
  for (const std::string& value : c.own)
    if (std::any_of(value.begin(), value.end(), forbidden_byte))
      return call_problem("Bad text", call);
  // DG, DATA and unknown words have no single ADIF mode and stop the contact, in the Cabrillo text
  // as well, since both builders pass through here.
  if (export_adif_mode_of_word(export_contact_mode_word(rules, s, c)).mode.empty())
    return call_problem("Mode in BAND", call);
  return nullptr;
}

const char* export_contact_values(const ExportRules& rules, const ExportSettings& s,
                                  const ExportContact& c, ExportValues* v) {
  if (const char* problem = export_contact_problem(rules, s, c)) return problem;
  const std::string call = export_clean(c.call, true);
  // Must come before the next step, where a frequency in a band wins and hides a band text that
  // says otherwise: "14025" with "40" would go out as 20m.
  if (export_frequency_off_band(c.frequency, c.band)) return call_problem("Freq off band", call);
  (*v)[kItemFrequency] = export_cabrillo_frequency(export_frequency(c.frequency, c.band));
  if ((*v)[kItemFrequency].empty()) return call_problem("No band", call);
  ExportTime t;
  if (!export_parse_time(c.date_time, &t)) return call_problem("Bad date", call);
  (*v)[kItemMode] = contact_mode(rules, s, c);
  (*v)[kItemDate] = four(t.year) + "-" + two(t.month) + "-" + two(t.day);
  (*v)[kItemTime] = two(t.hour) + two(t.minute);
  (*v)[kItemMyCall] = export_clean(s.call, true);
  std::string exchange;
  for (int i = 0; i < kExportSentItems; ++i) {
    // Items past sent_count are emptied, so leftovers in the settings stay out of the exchange.
    const std::string item = i < rules.sent_count ? export_clean(s.sent[i], true) : "";
    (*v)[kItemSent1 + i] = item;
    if (!item.empty()) exchange += (exchange.empty() ? "" : " ") + item;
  }
  (*v)[kItemSentExchange] = exchange;
  (*v)[kItemCall] = call;
  for (int n = 0; n < kExportContestItems; ++n) {
    // Bit n of text_items lets own item n keep its inner blanks: with 5, items 0 and 2 do, and in
    // the others a blank becomes '?'.
    const bool text = (rules.text_items >> n & 1u) != 0;
    (*v)[static_cast<std::size_t>(kItemContest + n)] =
        export_clean(c.own[static_cast<std::size_t>(n)], !text);
  }
  // Comes last, so that it sees all values filled in; what it changes isn't cleaned again.
  if (rules.derive_values) rules.derive_values(v);
  return nullptr;
}

const char* export_cabrillo_text(const ExportRules& rules, const ExportSettings& s,
                                 const std::vector<ExportContact>& contacts, long score,
                                 std::string* out) {
  std::string lines;
  std::set<std::string> modes;
  // The QSO lines are built first, because the head needs to know the modes they used.
  for (const ExportContact& c : contacts) {
    ExportValues v;
    if (const char* problem = export_contact_values(rules, s, c, &v)) return problem;
    modes.insert(v[kItemMode]);
    lines += export_qso_line(rules.columns, rules.column_count, v) + "\r\n";
  }
  // Codes are compared, not words, so FT8 and PSK31 are both DG and don't make a log MIXED. A log
  // without contacts takes the dialogue's mode.
  const std::string mode = modes.empty()       ? export_mode(s)
                           : modes.size() == 1 ? *modes.begin()
                                               : std::string("MIXED");
  const std::string op = export_text(s.op_category);
  std::string text = "START-OF-LOG: 3.0\r\n";
  add_line(&text, "CALLSIGN", export_clean(s.call, true));
  add_line(&text, "CONTEST", rules.cabrillo_contest[contest_index(s)]);
  if (rules.section_item >= 0 && rules.section_item < rules.sent_count)
    add_line(&text, "LOCATION", export_clean(s.sent[rules.section_item], true));
  add_line(&text, "CATEGORY-OPERATOR", op);
  add_line(&text, "CATEGORY-ASSISTED",
           rules.assisted && rules.assisted(s) ? "ASSISTED" : "NON-ASSISTED");
  add_line(&text, "CATEGORY-POWER", export_text(s.power));
  add_line(&text, "CATEGORY-MODE", mode == "MIXED" ? mode : export_category_mode(mode));
  add_line(&text, "CATEGORY-BAND", "ALL");
  if (op == "MULTI-OP") add_line(&text, "CATEGORY-TRANSMITTER", export_text(s.transmitter));
  if (score >= 0) add_line(&text, "CLAIMED-SCORE", std::to_string(score));
  add_if(&text, "CLUB", s.club);
  add_line(&text, "CREATED-BY", std::string(rules.program_name) + " " + kProgramVersion);
  // With an operators hook the calls it returns are joined with the typed ones and split over
  // lines; else the typed text goes on one line.
  if (rules.source && rules.source->operators)
    add_operator_lines(&text, s, rules.source->operators(s));
  else
    add_if(&text, "OPERATORS", s.operators);
  add_if(&text, "NAME", s.name);
  for (const auto& line : s.address) add_if(&text, "ADDRESS", line);
  add_if(&text, "EMAIL", s.email);
  *out = text + lines + "END-OF-LOG:\r\n";
  return nullptr;
}

const char* export_adif_text(const ExportRules& rules, const ExportSettings& s,
                             const std::vector<ExportContact>& contacts, const ExportTime& created,
                             std::string* out) {
  // Text before the first field tells an ADIF reader that a header follows, so it must come first.
  std::string text = std::string(rules.program_name) + " contest log, ADIF export\r\n";
  text += export_adif_field("ADIF_VER", "3.1.6") + "\r\n";
  text += export_adif_field("PROGRAMID", rules.program_name) + "\r\n";
  text += export_adif_field("PROGRAMVERSION", kProgramVersion) + "\r\n";
  text += export_adif_field("CREATED_TIMESTAMP", four(created.year) + two(created.month) +
                                                     two(created.day) + " " + two(created.hour) +
                                                     two(created.minute) + two(created.second)) +
          "\r\n";
  text += "<EOH>\r\n";
  const std::string contest = rules.adif_contest[contest_index(s)];
  for (const ExportContact& c : contacts) {
    ExportValues v;
    if (const char* problem = export_contact_values(rules, s, c, &v)) return problem;
    ExportTime t;
    // Parsed again for the seconds, which kItemTime lacks. The result needs no test, as
    // export_contact_values has already read the same text.
    export_parse_time(c.date_time, &t);
    const ExportFrequency f = export_frequency(c.frequency, c.band);
    const ExportAdifMode adif_mode =
        export_adif_mode_of_word(export_contact_mode_word(rules, s, c));
    std::vector<std::pair<const char*, std::string>> fields = {
        {"CALL", v[kItemCall]},
        {"QSO_DATE", four(t.year) + two(t.month) + two(t.day)},
        {"TIME_ON", two(t.hour) + two(t.minute) + two(t.second)},
        {"BAND", f.band && f.band->adif ? f.band->adif : ""},
        {"FREQ", f.hz ? export_adif_mhz(f.hz) : ""},
        {"MODE", adif_mode.mode},
        {"SUBMODE", adif_mode.submode},
        {"CONTEST_ID", contest},
        {"STATION_CALLSIGN", v[kItemMyCall]},
    };
    for (int i = 0; i < rules.adif_count; ++i)
      fields.emplace_back(rules.adif_fields[i].name,
                          v[static_cast<std::size_t>(rules.adif_fields[i].item)]);
    std::string record;
    // Empty values get no field: a contact with only a band has no FREQ, one on light no BAND.
    for (const auto& [name, value] : fields)
      if (!value.empty()) record += export_adif_field(name, value) + " ";
    text += record + "<EOR>\r\n";
  }
  *out = text;
  return nullptr;
}

void export_order_by_time(std::vector<ExportContact>* contacts) {
  auto moment = [](const ExportContact& c) {
    ExportTime t;
    if (!export_parse_time(c.date_time, &t)) return 0LL;
    // Each factor is one more than the largest value of the part it makes room for, as second 60
    // needs 61, so the numbers sort as the times do. 13LL makes the sum 64-bit; for 1994 it is
    // about 73 thousand million.
    return ((((t.year * 13LL + t.month) * 32 + t.day) * 24 + t.hour) * 60 + t.minute) * 61 +
           t.second;
  };
  std::stable_sort(
      contacts->begin(), contacts->end(),
      [&](const ExportContact& a, const ExportContact& b) { return moment(a) < moment(b); });
}

bool export_write_file(const char* name, const std::string& bytes) {
  // The length is passed on as an int, so the size is tested before the cast.
  return bytes.size() <= static_cast<std::size_t>(INT_MAX) &&
         pc_file_replace(name, bytes.data(), static_cast<int>(bytes.size()), 0666) == 0;
}

int export_read_log(const ExportRules& rules, std::vector<ExportContact>* contacts) {
  contacts->clear();
  if (!current_contest || !rules.read_contact) return KF_NOT_OPEN;
  const RecordKept keep(current_contest->files.qso_table);
  const int key = current_contest->files.entry_order_key;
  int step = kf_step(&log_file, key, KF_STEP_FIRST);
  while (step == 0) {
    const int read = kf_read(&log_file, current_contest->files.qso_table);
    if (read != 0) return read;
    ExportContact c;
    // read_contact gets no record passed, so it has to follow a successful read.
    rules.read_contact(&c);
    contacts->push_back(c);
    step = kf_step(&log_file, key, KF_STEP_NEXT);
  }
  // Running off the end, as in an empty log, gives KF_NOT_FOUND and counts as success; another
  // code is passed on.
  return step == KF_NOT_FOUND ? 0 : step;
}

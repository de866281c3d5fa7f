// The zones contest's review: what identifies a contact (its entry number), the fields F5
// searches and the Find Results columns, the printouts, Choose QSOs, and the export (the zone
// is the grid's cell, the name a received text, the mode written after the band).
#include <array>
#include <cstring>
#include <set>
#include <string>

#include "log/log_files.h"
#include "log/record_shadow.h"
#include "log/shown_contact.h"
#include "review/export.h"
#include "review/export_format.h"
#include "review/print.h"
#include "review/search.h"
#include "shell/startup.h"
#include "tiny_contest.h"
#include "tiny_parts.h"

namespace tiny {

// The place in order_value is the key number of qso_table: 1 the call, 2 the zone, 3 the number,
// the same orders next_order steps through. The saved number is the copy save_before_key took from
// the form, so it can differ from the shown one. Five is the length of number[6] without its
// ending zero.
const ContactIdentity identity = {
    .shown_id = qso.number,
    .saved_id = saved_number,
    .id_length = 5,
    .id_key = 3,
    .order_value = {nullptr, qso.call, qso.zone, qso.number, nullptr},
    .begin_end_key = 3,
    .date_time = qso.date_time,
};

// The last figure of each search field is its key in qso_table. Both keys allow duplicates, so one
// call or zone may match several contacts.
const SearchRules search = {
    .search_fields = {{2, qso.call, 12, 1}, {3, qso.zone, 2, 2}},
    .hit_columns = {{qso.call, 12}, {qso.zone, 2}, {qso.name, 10}, {qso.mode, 2}},
};

namespace {

// The widths from the fifth on are those line_tail prints: number 5, call 12, zone 2, name 10,
// mode 2. The list is passed without a count, so the closing 0 must stay.
constexpr int kUnderline[] = {4, 7, 6, 5, 5, 12, 2, 10, 2, 0};

void first_page_header() {
  const PrintCodes& c = print_codes();
  print_format("\r%sPellow-ZT Software%s\n\n\n", c.condensed_on, c.condensed_off);
  print_format("\r\t\t\t %sZ O N E S   T E S T\n\n\n\rCALL USED: %s\t\t\t\t\t  ZONE: %.2s",
               c.emphasis_on, call_used, mine.my_zone);
}

// Both arguments are ignored, so each contact prints alike. The call and name are padded and cut
// to fixed widths to keep the columns straight: K1AA is followed by eight blanks of padding.
void line_tail(int /*kind*/, bool /*first_worked*/) {
  print_format("  %.5s  %-12.12s %.2s  %-10.10s %.2s\n", qso.number, qso.call, qso.zone, qso.name,
               qso.mode);
}

const ChooseField kChooseFields[] = {
    {"Call", 9, 12, qso.call, 12, false}, {"Zone", 9, 2, qso.zone, 2, true},
    {"Name", 9, 10, qso.name, 10, false}, {"Mode", 9, 2, qso.mode, 2, false},
    {"Band", 9, 3, qso.band, 3, false},
};

}  // namespace

// The log runs by key 3, the entry number; the dupe list runs by key 1, which puts contacts with
// the same call next to each other. The column titles must keep step with kUnderline and
// line_tail.
const PrintRules print_rules = {
    .dialog_title = " Print Contest Log ",
    .title_col = 6,
    .title_cells = 17,
    .first_page_header = first_page_header,
    .column_titles = "Band   Date    On/Off  Time   Numb  Station      Zn  Name       Md\n",
    .underline = kUnderline,
    .log_underline_end = "\n\n%s",
    .first_page_lines = 23,
    .page_lines = 30,
    .dupe_page_lines = 55,
    .page_legend = "\r%sZones worked count once each%s\t\t   ",
    .log_key = 3,
    .dupe_key = 1,
    .band = qso.band,
    .date_time = qso.date_time,
    .on_off = qso.on_off,
    .line_tail = line_tail,
    .first_worked_index = nullptr,
    .first_worked_marks = nullptr,
    .choose_fields = kChooseFields,
    .choose_count = sizeof kChooseFields / sizeof kChooseFields[0],
    .choose_list_height = 7,
    .choose_file = "printzt.dat",
    .choose_file_error = "ERROR: PRINTZT.DAT",
};

namespace {

// The contest's own items: the zone and the name received.
constexpr int kZtZone = kItemContest;
// The distance from kItemContest is also the item's bit in text_items: the name is 1 away, so its
// mask is 1u << 1, or 2.
constexpr int kZtName = kItemContest + 1;

// The own call and the zone sent come before the other station's call, zone and name.
const ExportColumn kColumns[] = {
    {kItemFrequency, 5, true}, {kItemMode, 2, false},    {kItemDate, 10, false},
    {kItemTime, 4, false},     {kItemMyCall, 10, false}, {kItemSent1, 2, false},
    {kItemCall, 10, false},    {kZtZone, 2, false},      {kZtName, 10, false},
};

// This row goes with sent_count, written as 1 by hand below, and with sent[0], which read_sent
// fills; a second field must be added in all three.
const ExportSentField kSent[] = {{"Zone:", 2, 'N'}};
// The two modes are those validate accepts, and the null ends the list, which has no count.
const char* const kModes[] = {"CW", "PH", nullptr};
const char* const kPower[] = {"QRP", "LOW", "HIGH", nullptr};

// In ADIF, CQZ and NAME describe the station contacted, so they take the zone and name received.
const ExportAdifField kAdif[] = {
    {kItemSentExchange, "STX_STRING"},
    {kZtZone, "CQZ"},
    {kZtName, "NAME"},
};

// The values come from the global qso, so the wanted record must be the last one read into it. The
// zone item set here is what contact_problem tests and claimed_score counts.
void read_contact(ExportContact* c) {
  c->call = export_stored_text_of(qso.call);
  c->frequency = export_stored_text_of(qso.frequency);
  // The mode of the contact follows its band, where the export looks for it.
  c->band = export_stored_text_of(qso.band) + " " + export_stored_text_of(qso.mode);
  c->date_time = std::string(qso.date_time, strnlen(qso.date_time, sizeof qso.date_time));
  c->item(kZtZone) = export_stored_text_of(qso.zone);
  c->item(kZtName) = export_stored_text_of(qso.name);
}

// Every contact gives its zone.
const char* contact_problem(const ExportContact& c) {
  // A null result means no problem. Only an empty zone is caught here; the range 1 to 40 is
  // checked by validate at entry.
  return c.item(kZtZone).empty() ? "Bad zone" : nullptr;
}

// The current mine entry is used if it has a call, otherwise the first record of the mine file by
// call. If that gives no call either, the handed-over call is taken, and the zone stays that of
// the entry chosen.
void read_sent(ExportSettings* s) {
  Mine shown = mine;
  if (export_text_of(mine.my_call).empty()) {
    // The read below overwrites the global mine, so this comes before it, and shown takes its copy
    // inside the same block.
    const RecordKept keep(mine_table);
    if (kf_step(&mine_file, 1, KF_STEP_FIRST) == 0 && kf_read(&mine_file, mine_table) == 0)
      shown = mine;
  }
  std::string call = export_text_of(shown.my_call);
  if (call.empty()) call = export_handed_over_call();
  export_set_text(s->call, 12, call);
  export_set_text(s->sent[0], 2, export_text_of(shown.my_zone));
}

// One point a contact times the zones worked.
long claimed_score(const std::vector<ExportContact>& contacts) {
  // The set keeps one of each zone text. Contacts in zones 5, 5, 14, 14 and 3 make 5 x 3 = 15
  // points, and an empty log makes 0. Since validate writes "05" as "5 ", one zone does not count
  // twice under two spellings.
  std::set<std::string> zones;
  for (const ExportContact& c : contacts) zones.insert(c.item(kZtZone));
  return static_cast<long>(contacts.size() * zones.size());
}

}  // namespace

// The column and ADIF counts follow their arrays, so rows can be added there without a change
// here.
const ExportRules export_rules = {
    .program_name = "Pellow-ZT",
    .cabrillo_file = "zones.log",
    .adif_file = "zones.adi",
    .settings_file = "export.zt",
    .help_topic = "export  ",
    .cabrillo_contest = {"ZONES-TEST", "ZONES-TEST"},
    .adif_contest = {"ZONES-TEST", "ZONES-TEST"},
    .modes = kModes,
    .contact_modes = true,
    .order_by_time = false,
    .power_words = kPower,
    .sent_fields = kSent,
    .sent_count = 1,
    .section_item = 0,
    .columns = kColumns,
    .column_count = sizeof kColumns / sizeof kColumns[0],
    .adif_fields = kAdif,
    .adif_count = sizeof kAdif / sizeof kAdif[0],
    .read_contact = read_contact,
    .text_items = 1u << (kZtName - kItemContest),  // a name may hold blanks
    .contact_problem = contact_problem,
    .derive_values = nullptr,
    .read_sent = read_sent,
    .assisted = nullptr,
    .claimed_score = claimed_score,
};

}  // namespace tiny

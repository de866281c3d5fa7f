// The Field Day export table. The contest has no sponsor template for its QSO line: items are
// separated by one blank, calls padded to 13 characters, class and section to 3; a country in
// the section field is written as DX. Contacts may be made in several modes: a mode word in a
// contact's band text ("2M FM") is its mode, else the mode class kept with it, and only a
// contact of no known class takes the dialogue's mode.
#include "fieldday/fd_export.h"

#include <string>

#include "fieldday/fd_bonus.h"
#include "fieldday/fd_claimed.h"
#include "fieldday/fd_record.h"
#include "fieldday/fd_score.h"
#include "log/log_files.h"
#include "log/record_shadow.h"
#include "screen/help.h"
#include "screen/window.h"
#include "shell/message.h"
#include "shell/settings.h"

namespace {

const ExportColumn kColumns[] = {
    {kItemFrequency, 0, false}, {kItemMode, 0, false},    {kItemDate, 0, false},
    {kItemTime, 0, false},      {kItemMyCall, 13, false}, {kItemSent1, 3, false},
    {kItemSent2, 3, false},     {kItemCall, 13, false},   {kFdClass, 3, false},
    {kFdSectionOrDx, 3, false},
};

const ExportSentField kSent[] = {{"Class:", 3, 'A'}, {"Sect:", 3, 'A'}};

const char* const kModes[] = {"CW", "PH", "FM", "RY", "DG", nullptr};
const char* const kPower[] = {"QRP", "LOW", "HIGH", nullptr};

const ExportAdifField kAdif[] = {
    {kItemSentExchange, "STX_STRING"}, {kFdSection, "ARRL_SECT"},
    {kFdCountry, "SRX_STRING"},        {kFdClass, "CLASS"},
    {kFdOperator, "OPERATOR"},
};

void read_contact(ExportContact* c) {
  using fieldday::qso;
  c->call = export_stored_text_of(qso.call);
  c->frequency = export_stored_text_of(qso.frequency);
  c->band = export_stored_text_of(qso.band);
  c->date_time = std::string(qso.date_time, strnlen(qso.date_time, sizeof qso.date_time));
  c->item(kFdClass) = export_stored_text_of(qso.exchange);
  c->item(kFdOperator) = export_stored_text_of(qso.operator_);
  // The class the contact counts in: kept with it, or (a contact of an older log) the band
  // text's mode word or the station's mode.
  c->mode = fieldday::fd_mode_name(fieldday::fd_contact_class(qso).mode);
  const std::string section = export_stored_text_of(qso.section);
  if (export_section_in_grid(section))
    c->item(kFdSection) = section;
  else
    c->item(kFdCountry) = section;
}

// A contact gives a section or a country.
const char* contact_problem(const ExportContact& c) {
  return c.item(kFdSection).empty() && c.item(kFdCountry).empty() ? "Bad section" : nullptr;
}

// A country's contact has no section, and DX stands in its section column.
void derive_values(ExportValues* v) {
  std::string& section = (*v)[kFdSection];
  const bool country = !(*v)[kFdCountry].empty();
  if (country) section.clear();
  (*v)[kFdSectionOrDx] = country ? std::string("DX") : section;
}

// The exchange sent: the mine entry shown, or the first one stored when none is shown.
void read_sent(ExportSettings* s) {
  using fieldday::mine;
  fieldday::FieldDayMine shown = mine;
  if (export_text_of(mine.my_call).empty()) {
    const RecordKept keep(fieldday::mine_table);
    if (kf_step(&mine_file, 1, KF_STEP_FIRST) == 0 &&
        kf_read(&mine_file, fieldday::mine_table) == 0)
      shown = mine;
  }
  std::string call = export_text_of(shown.my_call);
  if (call.empty()) call = export_handed_over_call();
  export_set_text(s->call, 12, call);
  export_set_text(s->sent[0], 3, export_text_of(shown.my_exchange));
  export_set_text(s->sent[1], 3, export_text_of(shown.my_section));
  const std::string mode = export_mode_code(export_text_of(shown.my_mode));
  if (!mode.empty()) export_set_text(s->mode, 4, mode);
  // The power category of the entry, as the claimed score counts it.
  if (fieldday::fd_entry.power_set)
    export_set_text(s->power, 4, fieldday::fd_power_word(fieldday::fd_entry.power));
}

// CLAIMED-SCORE of this station's log (the export writes every contact of it).
long station_claimed(const std::vector<ExportContact>&) {
  return static_cast<long>(fieldday::claimed_score_now());
}

}  // namespace

const ExportRules fieldday_export = {
    .program_name = "Pellow-FD",
    .cabrillo_file = "field.log",
    .adif_file = "field.adi",
    .settings_file = "export.fd",
    .help_topic = "export  ",
    .cabrillo_contest = {"ARRL-FD", "ARRL-FD"},
    .adif_contest = {"ARRL-FIELD-DAY", "ARRL-FIELD-DAY"},
    .modes = kModes,
    .contact_modes = true,
    .order_by_time = true,
    .power_words = kPower,
    .sent_fields = kSent,
    .sent_count = 2,
    .section_item = 1,
    .columns = kColumns,
    .column_count = sizeof kColumns / sizeof kColumns[0],
    .adif_fields = kAdif,
    .adif_count = sizeof kAdif / sizeof kAdif[0],
    .read_contact = read_contact,
    .text_items = 1u << (kFdCountry - kItemContest),  // a country's name may hold blanks
    .contact_problem = contact_problem,
    .derive_values = derive_values,
    .read_sent = read_sent,
    .assisted = nullptr,
    .claimed_score = station_claimed,
    .source = nullptr,  // this station's log; the group's is fd_group_export_rules()
};

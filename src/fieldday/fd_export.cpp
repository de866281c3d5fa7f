// The Field Day export table. The contest has no sponsor template for its QSO line: items are
// separated by one blank, calls padded to 13 characters, class and section to 3; a country in
// the section field is written as DX. Contacts may be made in several modes: a mode word in a
// contact's band text ("2M FM") is its mode, the others take the dialogue's mode.
#include "fieldday/fd_export.h"

#include <array>
#include <string>

#include "fieldday/fd_record.h"
#include "log/log_files.h"
#include "log/record_shadow.h"

namespace {

const ExportColumn kColumns[] = {
    {kItemFrequency, 0, false},   {kItemMode, 0, false},    {kItemDate, 0, false},
    {kItemTime, 0, false},        {kItemMyCall, 13, false}, {kItemSent1, 3, false},
    {kItemSent2, 3, false},       {kItemCall, 13, false},   {kItemClass, 3, false},
    {kItemSectionOrDx, 3, false},
};

const ExportSentField kSent[] = {{"Class:", 3, 'A'}, {"Sect:", 3, 'A'}};

const char* const kModes[] = {"CW", "PH", "FM", "RY", "DG", nullptr};
const char* const kPower[] = {"QRP", "LOW", "HIGH", nullptr};

constexpr std::array<const char*, kItemCount> kAdif = [] {
  std::array<const char*, kItemCount> a{};
  a[kItemClass] = "CLASS";
  a[kItemSection] = "ARRL_SECT";
  a[kItemCountry] = "SRX_STRING";
  a[kItemSentExchange] = "STX_STRING";
  a[kItemOperator] = "OPERATOR";
  return a;
}();

void read_contact(ExportContact* c) {
  using fieldday::qso;
  c->call = export_stored_text_of(qso.call);
  c->frequency = export_stored_text_of(qso.frequency);
  c->band = export_stored_text_of(qso.band);
  c->date_time = std::string(qso.date_time, strnlen(qso.date_time, sizeof qso.date_time));
  c->class_received = export_stored_text_of(qso.exchange);
  c->op = export_stored_text_of(qso.operator_);
  const std::string section = export_stored_text_of(qso.section);
  if (export_section_in_grid(section))
    c->section = section;
  else
    c->country = section;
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
    .adif_fields = kAdif.data(),
    .read_contact = read_contact,
    .read_sent = read_sent,
    .assisted = nullptr,
    .claimed_score = nullptr,
};

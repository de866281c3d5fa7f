// The Field Day export table. The contest has no sponsor template for its QSO line: items are
// separated by one blank, calls padded to 13 characters, class and section to 3; a country in
// the section field is written as DX. Contacts may be made in several modes: a mode word in a
// contact's band text ("2M FM") is its mode, the others take the dialogue's mode.
#include "fieldday/fd_export.h"

#include <array>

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
    // The Field Day record joins here: read_contact fills call, frequency, band, date_time,
    // class_received, op and section or country (export_section_in_grid tells them apart);
    // read_sent fills the call, class and section of the mine entry and presets the mode.
    .read_contact = nullptr,
    .read_sent = nullptr,
    .assisted = nullptr,
    .claimed_score = nullptr,
};

// The Sweepstakes export table: the contest names of the CW and phone weekends, the fixed
// columns of the sponsor's QSO-line template, the ADIF fields of the exchange, the contact read
// from the record variables, and the exchange sent read from the mine entry shown (or the first
// one stored when none is shown).
#include "sweepstakes/ss_export.h"

#include <algorithm>
#include <cstring>
#include <set>
#include <string>

#include "log/log_files.h"
#include "log/record_shadow.h"
#include "shell/startup.h"
#include "sweepstakes/qso_record.h"
#include "sweepstakes/score.h"

namespace {

// The template's columns after "QSO:": freq 6-10, mo 12-13, date 15-24, time 26-29, call
// 31-40, nr 42-45, p 47, ck 49-50, sec 52-54, call 56-65, nr 67-70, p 72, ck 74-75, sec 77-79.
const ExportColumn kColumns[] = {
    {kItemFrequency, 5, true}, {kItemMode, 2, false},    {kItemDate, 10, false},
    {kItemTime, 4, false},     {kItemMyCall, 10, false}, {kSsSentNumber, 4, true},
    {kItemSent1, 1, false},    {kItemSent2, 2, false},   {kItemSent3, 3, false},
    {kItemCall, 10, false},    {kSsNumber, 4, true},     {kSsPrecedence, 1, false},
    {kSsCheck, 2, false},      {kSsSection, 3, false},
};

const ExportSentField kSent[] = {{"Prec:", 1, 'A'}, {"Chek:", 2, 'N'}, {"Sect:", 3, 'A'}};

const char* const kModes[] = {"CW", "SSB", nullptr};
const char* const kPower[] = {"QRP", "LOW", "HIGH", nullptr};

const ExportAdifField kAdif[] = {
    {kSsSentNumber, "STX"}, {kItemSentExchange, "STX_STRING"},
    {kSsNumber, "SRX"},     {kSsPrecedence, "PRECEDENCE"},
    {kSsCheck, "CHECK"},    {kSsSection, "ARRL_SECT"},
};

void read_contact(ExportContact* c) {
  c->call = export_stored_text_of(qso.call);
  c->frequency = export_stored_text_of(qso.frequency);
  c->band = export_stored_text_of(qso.band);
  c->date_time = std::string(qso.date_time, strnlen(qso.date_time, sizeof qso.date_time));
  c->item(kSsSentNumber) = export_stored_text_of(qso.number_sent);
  c->item(kSsNumber) = export_stored_text_of(qso.number_received);
  c->item(kSsPrecedence) = export_stored_text_of(qso.precedence);
  c->item(kSsCheck) = export_stored_text_of(qso.check);
  c->item(kSsSection) = export_stored_text_of(qso.section);
  c->item(kSsPoints) = export_stored_text_of(qso.points);
}

// The section is one of the grid, the number received digits.
const char* contact_problem(const ExportContact& c) {
  if (!export_section_in_grid(c.item(kSsSection))) return "Bad section";
  const std::string& number = c.item(kSsNumber);
  if (number.empty() ||
      !std::all_of(number.begin(), number.end(), [](char d) { return d >= '0' && d <= '9'; }))
    return "Bad number";
  return nullptr;
}

void read_sent(ExportSettings* s) {
  MineEntry shown = mine;
  if (export_text_of(mine.my_call).empty()) {
    const RecordKept keep(mine_table);
    if (kf_step(&mine_file, 1, KF_STEP_FIRST) == 0 && kf_read(&mine_file, mine_table) == 0)
      shown = mine;
  }
  std::string call = export_text_of(shown.my_call);
  if (call.empty()) call = export_handed_over_call();
  const std::string precedence = export_text_of(shown.my_precedence);
  export_set_text(s->call, 12, call);
  export_set_text(s->sent[0], 1, precedence);
  export_set_text(s->sent[1], 2, export_text_of(shown.my_check));
  export_set_text(s->sent[2], 3, export_text_of(shown.my_section));
  // The precedence tells the power (Q, A, B) and a multi-operator entry (M).
  if (precedence == "Q") export_set_text(s->power, 4, "QRP");
  if (precedence == "A") export_set_text(s->power, 4, "LOW");
  if (precedence == "B") export_set_text(s->power, 4, "HIGH");
  if (precedence == "M") export_set_text(s->op_category, 9, "MULTI-OP");
  const std::string mode = export_mode_code(export_text_of(shown.my_mode));
  if (mode == "CW") export_set_text(s->mode, 4, "CW");
  if (mode == "PH" || mode == "FM") export_set_text(s->mode, 4, "SSB");
}

// Precedence U is the single operator with spotting assistance.
bool assisted(const ExportSettings& s) {
  return s.sent[0][0] == 'U';
}

// The score counted from the contacts themselves, as the QSO window counts it while the
// contest runs: contact points times the sections worked by counting contacts. (The figure on
// the screen is blank while the contest is stopped.)
long claimed_score(const std::vector<ExportContact>& contacts) {
  long points = 0;
  std::set<std::string> sections;
  for (const ExportContact& c : contacts) {
    if (c.item(kSsPoints) == "0") continue;
    points += static_cast<long>(kPointsPerContact);
    if (export_section_in_grid(c.item(kSsSection))) sections.insert(c.item(kSsSection));
  }
  return points * static_cast<long>(sections.size());
}

}  // namespace

const ExportRules sweepstakes_export = {
    .program_name = "Pellow-SS",
    .cabrillo_file = "sweep.log",
    .adif_file = "sweep.adi",
    .settings_file = "export.ss",
    .help_topic = "export  ",
    .cabrillo_contest = {"ARRL-SS-CW", "ARRL-SS-SSB"},
    .adif_contest = {"ARRL-SS-CW", "ARRL-SS-SSB"},
    .modes = kModes,
    .contact_modes = false,
    .order_by_time = true,
    .power_words = kPower,
    .sent_fields = kSent,
    .sent_count = 3,
    .section_item = 2,
    .columns = kColumns,
    .column_count = sizeof kColumns / sizeof kColumns[0],
    .adif_fields = kAdif,
    .adif_count = sizeof kAdif / sizeof kAdif[0],
    .read_contact = read_contact,
    .text_items = 0,
    .contact_problem = contact_problem,
    .derive_values = nullptr,
    .read_sent = read_sent,
    .assisted = assisted,
    .claimed_score = claimed_score,
    .source = nullptr,  // the running log
};

// The aids of the Field Day QSO window. A call counts as worked on the band typed in the form
// when the log or another station of the group holds it there, bands compared as the
// duplicate rule in force compares them (band and mode class, or the band text).
#include "fieldday/fd_aids.h"

#include <string>
#include <utility>
#include <vector>

#include "fieldday/fd_band.h"
#include "fieldday/fd_record.h"
#include "net/group_log.h"
#include "net/net_hooks.h"

namespace fieldday {
namespace {

const HistoryField kHistoryFields[] = {
    {qso.exchange, 3, 'A', "Class", "Exch1"},
    {qso.section, 25, 'A', "Sect"},
};

std::string trimmed(const char* text) {
  std::string s(text);
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// Changes with every contact the group's file takes in or lets go.
long group_changes() {
  return net::group_is_open() ? net::group_count() + net::net_received_count() : 0;
}

void group_calls(std::vector<std::pair<std::string, std::string>>* calls) {
  for (const net::NetContact& c : net::group_contacts())
    calls->emplace_back(trimmed(c.call), fd_group_rule_band(c));
}

void group_rows(std::vector<std::vector<std::string>>* rows) {
  for (const net::NetContact& c : net::group_contacts())
    rows->push_back({trimmed(c.call), trimmed(c.exchange), trimmed(c.section)});
}

// The contact read from the log keeps its class; the one being typed takes it as the add would
// (the band text's word, the rig, the station's mode).
std::string logged_band() {
  return fd_rule_band(qso);
}
std::string typed_band() {
  FieldDayQso typed = qso;
  fd_set_contact_mode(typed, false);
  return fd_rule_band(typed);
}

}  // namespace

const EntryAids entry_aids = {
    .call = qso.call,
    .band = qso.band,
    .logged_band = logged_band,
    .typed_band = typed_band,
    .history_fields = kHistoryFields,
    .history_field_count = sizeof kHistoryFields / sizeof kHistoryFields[0],
    .other_count = group_changes,
    .other_calls = group_calls,
    .other_rows = group_rows,
    .call_key = nullptr,
    .partial_legend = 12,
};

}  // namespace fieldday

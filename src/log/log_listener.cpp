// Telling the running contest's listener what the log acknowledged.
#include "log/log_listener.h"

#include "log/contest.h"
#include "log/entry_aids.h"
#include "log/rate_lines.h"

namespace {
const LogListener* listener() {
  return current_contest ? current_contest->listener : nullptr;
}
}  // namespace

void listener_start(const FieldDesc* record_table, KeyFile* log, const char* call) {
  if (const LogListener* l = listener(); l && l->start) l->start(record_table, log, call);
}

// The rates of the main screen hear of every step first.
void listener_added() {
  rate_book_added();
  entry_aids_contact_added();  // the check-partial list knows the call at once
  if (const LogListener* l = listener(); l && l->added) l->added(current_contest->files.qso_table);
}

void listener_changed(const char* old_id) {
  rate_book_changed(old_id);
  entry_aids_log_changed();
  if (const LogListener* l = listener(); l && l->changed)
    l->changed(old_id, current_contest->files.qso_table);
}

void listener_erased(const char* id) {
  rate_book_erased(id);
  entry_aids_log_changed();
  if (const LogListener* l = listener(); l && l->erased) l->erased(id);
}

void listener_cleared() {
  rate_book_cleared();
  entry_aids_log_changed();
  if (const LogListener* l = listener(); l && l->cleared) l->cleared();
}

int listener_vet(const char* call, const char* band, const char* key_name,
                 const std::string& typed) {
  const LogListener* l = listener();
  return l && l->vet ? l->vet(call, band, key_name, typed) : 0;
}

void listener_form_cleared() {
  if (const LogListener* l = listener(); l && l->form_cleared) l->form_cleared();
}

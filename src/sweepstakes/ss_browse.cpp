// How Pellow-SS identifies, adds, changes, erases and searches a contact: key 1 call, key 2
// section, key 3 the entry number (which also identifies a contact), the add's own steps, the
// change checked as an add is, and the points and sections kept right when a contact is
// changed or erased.
#include "sweepstakes/ss_browse.h"

#include <cstring>

#include "sweepstakes/qso_record.h"
#include "sweepstakes/score.h"
#include "sweepstakes/ss_entry.h"

namespace {

// The erased contact's section cell, and whether it loses its mark.
int erased_position = -1;
bool erased_unmarks = false;

void scored_change(int position) {
  update_score(3, position);
}

// Before the delete, with the stored contact in the variables: its section, and whether
// another counting contact of that section stays in the log. A lookup that could not read the
// log stops the erase (its code), so that no section loses its mark on a failing disk.
int prepare_erase() {
  erased_position = section_position(2);
  char sequence[kSequenceDigits + 1];
  std::memcpy(sequence, qso.sequence, kSequenceDigits);
  sequence[kSequenceDigits] = '\0';
  const int left = section_still_worked_besides(sequence);
  erased_unmarks = section_none_left(left);
  return left == 99 || erased_unmarks ? 0 : left;
}

void scored_erase() {
  if (erased_unmarks) mark_section(erased_position, 0);
  clear_entry();
  update_score(2, 0);
}

}  // namespace

const ContactIdentity sweepstakes_identity = {
    .shown_id = qso.sequence,
    .saved_id = saved_sequence,
    .id_length = kSequenceDigits,
    .id_key = 3,
    .order_value = {nullptr, qso.call, qso.section, qso.sequence, nullptr},
    .begin_end_key = 3,
    .date_time = qso.date_time,
};

const ContactRules sweepstakes_contact = {
    .validate = validate_qso,
    .stamp_new = stamp_new_contact,
    .duplicate = nullptr,  // the call is a unique key of the log
    .period_mark_always = false,
    .before_store = number_new_contact,
    .retry_store = retry_taken_number,
    .duplicate_refused = duplicate_call_refused,
    .add_failed = number_taken_back,
    .stored = keep_band_and_frequency,
    .added = contact_scored,
    .show_add_figure = write_next_serial_text,
    .keep_stored = sweepstakes::save_before_key,
    .change_check = validate_qso,
    .stamp = stamp_date_time,
    .changed = scored_change,
    .duplicate_text = "Duplicate CALL.",
    .change_failed = nullptr,
    .erase_prepare = prepare_erase,
    .erased = scored_erase,
};

const SearchRules sweepstakes_search = {
    .search_fields = {{2, qso.call, 12, 1}, {6, qso.section, 3, 2}},
    .hit_columns = {{qso.call, 12}, {qso.number_received, 4}, {qso.section, 3}, {qso.band, 3}},
};

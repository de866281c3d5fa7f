// Adding a contact, changing and erasing the contact shown. A contact is found again by its
// identity; the contest's own checks and bookkeeping come from its ContactRules.
#include "log/contact_flow.h"

#include <cstdio>
#include <cstring>

#include "log/contest.h"
#include "log/lifecycle.h"
#include "log/log_files.h"
#include "log/log_listener.h"
#include "log/qso_entry.h"
#include "log/shown_contact.h"
#include "platform/console.h"
#include "shell/file_error.h"
#include "shell/message.h"
#include "shell/startup.h"

namespace {

constexpr int kNormalBox = 0;
constexpr int kLowBeep = 0;
constexpr int kHighBeep = 1;
constexpr int kSilent = 2;
constexpr int kKeyValueBytes = 64;  // room for the value of any identity

const FieldDesc* qso_fields() {
  return current_contest->files.qso_table;
}

// Puts the log's position back on the contact with this identity; 0, or the engine's result.
// The variables are those of that contact afterwards. Of contacts sharing the identity (a log
// whose identities are not unique), the one whose every field equals `stored` is taken.
int find_contact(const char* id, const RecordShadow& stored) {
  const ContactIdentity& b = contact_identity();
  int rc = kf_find(&log_file, b.id_key, id, 'S', KF_FIND_EXACT);
  bool first = true;
  while (rc == 0) {
    rc = kf_read(&log_file, qso_fields());
    if (rc != 0) return rc;
    if (!same_identity(b.shown_id, id)) break;
    if (stored.matches()) return 0;
    first = false;
    rc = kf_step(&log_file, b.id_key, KF_STEP_NEXT);
  }
  if (first) return rc == 0 ? KF_NOT_FOUND : rc;
  // No contact equals it in every field: the first of that identity, as it always was.
  rc = kf_find(&log_file, b.id_key, id, 'S', KF_FIND_EXACT);
  return rc == 0 ? kf_read(&log_file, qso_fields()) : rc;
}

// A failed change or erase whose return to the contact could not read the log either (a disk
// that fails every read): the next change or erase finds the contact shown first.
bool position_lost = false;

// Before a change or an erase: the log's position back on the contact shown where a failure
// lost it; the form keeps what it shows. 0, or the engine's result.
int regain_position() {
  if (!position_lost) return 0;
  const ContactIdentity& b = contact_identity();
  const RecordShadow shown(qso_fields());
  char id[kKeyValueBytes];
  copy_identity(id, b.shown_id);
  const int rc = find_contact(id, shown);
  shown.restore();
  if (rc == 0) position_lost = false;
  return rc;
}

// Before a rewrite: the stored contact's values for the bookkeeping, and the fields the form
// does not edit kept as stored (the ON/OFF mark stays as the contest clock wrote it, whatever
// the variables hold).
void keep_stored_marks() {
  char* on_off = current_contest->files.on_off;
  const RecordShadow edited(qso_fields());
  char stored[4] = {};
  const bool read = kf_read(&log_file, qso_fields()) == 0;
  if (read) {
    if (on_off) std::snprintf(stored, sizeof stored, "%.3s", on_off);
    if (contact_rules().keep_stored) contact_rules().keep_stored();
  }
  edited.restore();
  if (read && on_off) std::memcpy(on_off, stored, std::strlen(stored) + 1);
}

}  // namespace

const ContactRules& contact_rules() {
  return *current_contest->contact;
}

void add_contact() {
  const ContactRules& r = contact_rules();
  const int position = r.validate();
  if (position < 0) return;
  r.stamp_new();
  if (r.duplicate && r.duplicate() < 0) {
    redraw_entry_fields();
    return;
  }
  if (period_first)
    std::memcpy(current_contest->files.on_off, "ON ", 4);
  else if (r.period_mark_always)
    std::memcpy(current_contest->files.on_off, "   ", 4);
  if (r.before_store) r.before_store();
  browse_order = 1;
  draw_order_pointer();

  int result = kf_add(&log_file, qso_fields());
  if (r.retry_store) result = r.retry_store(result);
  if (result == KF_DUPLICATE && r.duplicate_refused)
    r.duplicate_refused();
  else if (result != 0)
    show_file_error(current_contest->files.log_name, result, "The contact was NOT saved.");
  if (result != 0) {
    if (r.add_failed) r.add_failed();  // nothing was stored: what was counted for it goes
  } else {
    show_record();
    listener_added();  // the group network hears of it at once
    if (r.stored) r.stored();
    show_message("QSO Added.", kNormalBox, kSilent, kMessageShow);
    if (r.added) r.added(position);
    // The totals and the operating time on disk follow the log contact by contact.
    save_progress();
  }
  if (r.show_add_figure) r.show_add_figure();
  redraw_entry_fields();
  if (pc_timer_tick_high() < date_tick_mark) draw_title_line(1);
}

void change_qso(int stamp) {
  const ContactRules& b = contact_rules();
  const ContactIdentity& who = contact_identity();
  if (new_entry) {
    show_message("Use F3 to Add QSO.", kMessageError, kHighBeep, kMessageShow);
    return;
  }
  if (const int lost = regain_position(); lost != 0) {
    show_file_error(current_contest->files.log_name, lost, "The change was NOT saved.");
    return;
  }
  char old_id[kKeyValueBytes];  // the listener hears of the change under the old identity
  copy_identity(old_id, who.shown_id);
  const int check = b.change_check ? b.change_check() : 0;
  if (check < 0) return;
  if (stamp && b.stamp) b.stamp();
  keep_stored_marks();
  const RecordShadow edited(qso_fields());
  const int rc = kf_rewrite(&log_file, qso_fields());
  if (rc != 0 && rc != KF_DUPLICATE && rc != KF_NO_CURRENT) {
    // The failed operation was undone: the log's position goes back on the stored contact and
    // the form keeps the change as typed, so that F4 stores it once the fault is mended. The
    // contact keeps the identity it has in the log (a stamp may have given the form a new one,
    // which the stamped change gives again).
    char id[kKeyValueBytes];
    copy_identity(id, who.saved_id);
    position_lost = find_contact(id, edited) != 0;
    edited.restore();
    copy_identity(who.shown_id, id);
    redraw_entry_fields();
  } else {
    show_record();
  }
  remember_shown_qso();
  if (rc == 0) {
    show_message("QSO entry Changed.", kNormalBox, kLowBeep, kMessageShow);
    listener_changed(old_id);
    if (b.changed) b.changed(check);
    save_progress();
    return;
  }
  if (b.change_failed) b.change_failed(rc);
  if (rc == KF_NO_CURRENT) {
    show_message("Use F3 to Add QSO.", kMessageError, kHighBeep, kMessageShow);
  } else if (rc == KF_DUPLICATE && b.duplicate_text) {
    show_message(b.duplicate_text, kMessageError, kHighBeep, kMessageShow);
  } else {
    show_message(nullptr, kNormalBox, -1, kMessageShow);
    show_file_error(current_contest->files.log_name, rc, "The change was NOT saved.");
  }
}

void change_shown_qso() {
  change_qso(0);
}

void change_stamped_qso() {
  change_qso(1);
}

void erase_qso() {
  const ContactRules& b = contact_rules();
  const ContactIdentity& who = contact_identity();
  if (!stored_contact_shown()) {
    show_message("No QSO to Erase.", kNormalBox, kSilent, kMessageShow);
    return;
  }
  std::snprintf(prompt_text, sizeof prompt_text, "%s", "  Erase current QSO.");
  if (!confirm_action(1)) return;
  if (const int lost = regain_position(); lost != 0) {
    show_file_error(current_contest->files.log_name, lost, "The contact was NOT erased.");
    return;
  }

  // The contest's bookkeeping looks at the stored contact and at the other contacts while
  // this one is still in the log, so that the delete is the last thing to move the log's
  // position: afterwards PgDn goes on to the contact that followed the erased one and PgUp to
  // the one before it, in every order.
  const RecordShadow shown(qso_fields());
  char erased_id[kKeyValueBytes] = "";  // the stored contact's identity, for the listener
  int rc = kf_read(&log_file, qso_fields());
  if (rc == 0) {
    const RecordShadow stored(qso_fields());
    char id[kKeyValueBytes];
    copy_identity(id, who.shown_id);
    copy_identity(erased_id, who.shown_id);
    if (b.keep_stored) b.keep_stored();
    if (b.erase_prepare) {
      rc = b.erase_prepare();
      if (rc == 0) rc = find_contact(id, stored);
    }
  }
  shown.restore();
  if (rc == 0) rc = kf_delete(&log_file, qso_fields());
  if (rc != 0) {
    // A failed delete was undone: the log's position goes back on the contact shown, so that
    // F6 erases it once the fault is mended.
    shown.restore();
    char id[kKeyValueBytes];
    copy_identity(id, who.shown_id);
    position_lost = find_contact(id, shown) != 0;
    shown.restore();
    show_file_error(current_contest->files.log_name, rc, "The contact was NOT erased.");
    return;
  }
  show_message("QSO Erased.", kNormalBox, kSilent, kMessageShow);
  listener_erased(erased_id);  // the group network forgets it
  if (b.erased) b.erased();
  redraw_entry_fields();
  save_progress();
}

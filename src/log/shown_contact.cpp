// The contact the QSO entry form shows. A contact is found again by its identity (the entry
// number in Pellow-SS, the time stamp in Pellow-FD); where an older log holds several contacts
// of one identity, the copy of the variables show_record took tells them apart.
#include "log/shown_contact.h"

#include <cstring>

#include "log/contest.h"
#include "log/entry_state.h"
#include "log/log_files.h"

namespace {

constexpr int kKeyValueBytes = 64;  // room for the value of any browse key

std::optional<RecordShadow> last_shown;  // the variables after show_record read them

const FieldDesc* qso_fields() {
  return current_contest->files.qso_table;
}

// Copies at most n characters of src (to its terminator) into dst and terminates it.
void copy_text(char* dst, const char* src, int n) {
  int i = 0;
  for (; i < n && src[i] != '\0'; ++i) dst[i] = src[i];
  dst[i] = '\0';
}

}  // namespace

const ContactIdentity& contact_identity() {
  return *current_contest->identity;
}

void copy_identity(char* dst, const char* src) {
  copy_text(dst, src, contact_identity().id_length);
}

bool same_identity(const char* a, const char* b) {
  return std::strncmp(a, b, static_cast<std::size_t>(contact_identity().id_length)) == 0;
}

void show_record() {
  if (kf_read(&log_file, qso_fields()) == 0)
    last_shown.emplace(qso_fields());
  else
    last_shown.reset();
  redraw_entry_fields();
  new_entry = 0;
}

bool variables_hold_last_shown() {
  return last_shown && last_shown->matches();
}

bool stored_contact_shown() {
  const char c = contact_identity().date_time[0];
  return c != ' ' && c != '\0';
}

void remember_shown_qso() {
  const ContactIdentity& b = contact_identity();
  copy_identity(b.saved_id, b.shown_id);
}

int locate_saved_qso(int order) {
  const ContactIdentity& b = contact_identity();
  copy_identity(b.shown_id, b.saved_id);
  if (kf_find(&log_file, b.id_key, b.shown_id, 'S', KF_FIND_EXACT) != 0) return -1;
  kf_read(&log_file, qso_fields());
  // Of contacts sharing the identity (an older log's equal time stamps), the one the form
  // showed last, else the first.
  for (;;) {
    if (variables_hold_last_shown()) break;
    if (kf_step(&log_file, b.id_key, KF_STEP_NEXT) != 0 || kf_read(&log_file, qso_fields()) != 0 ||
        !same_identity(b.shown_id, b.saved_id)) {
      kf_find(&log_file, b.id_key, b.saved_id, 'S', KF_FIND_EXACT);
      kf_read(&log_file, qso_fields());
      break;
    }
  }
  const RecordShadow chosen(qso_fields());
  const char* key = order >= 1 && order <= 4 ? b.order_value[order] : nullptr;
  if (key) {
    char value[kKeyValueBytes];
    copy_text(value, key, kKeyValueBytes - 1);
    // A key with duplicates lands on the first contact of that value: step on to this one.
    if (kf_find(&log_file, order, value, 'S', KF_FIND_EXACT) == 0) {
      for (;;) {
        kf_read(&log_file, qso_fields());
        if (chosen.matches()) break;
        if (kf_step(&log_file, order, KF_STEP_NEXT) != 0) break;
      }
    }
  }
  show_record();
  return 0;
}

ShownContactKept::ShownContactKept() : new_entry_(new_entry), variables_(qso_fields()) {
  if (new_entry_ == 0) remember_shown_qso();
}

ShownContactKept::~ShownContactKept() {
  if (new_entry_ == 0) locate_saved_qso(browse_order);
  variables_.restore();
  new_entry = new_entry_;
  redraw_entry_fields();
}

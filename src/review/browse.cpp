// Browsing the log from the QSO entry screen. Paging follows the key of browse_order; a
// contact is found again by its identity (the entry number in Pellow-SS).
#include "review/browse.h"

#include "log/contest.h"
#include "log/log_files.h"
#include "log/qso_entry.h"
#include "platform/console.h"
#include "shell/message.h"
#include "shell/startup.h"

namespace {

constexpr int kNormalBox = 0;
constexpr int kLowBeep = 0;
constexpr int kHighBeep = 1;
constexpr int kPagingOperation = 5;  // ... of a failed step while paging

const FieldDesc* qso_fields() {
  return current_contest->files.qso_table;
}

// One step of paging: `way` in the key of browse_order; at the end of the log `back` puts the
// log on its last (first) contact again and `edge` is said.
void page(int way, int back, const char* edge, int edge_beep) {
  const int rc = kf_step(&log_file, browse_order, way);
  if (rc == 0) {
    show_record();
    return;
  }
  if (rc != KF_NOT_FOUND) {
    show_error_code(kPagingOperation);
    return;
  }
  if (kf_step(&log_file, browse_order, back) != 0)
    show_message("No QSOs in log.", kNormalBox, kLowBeep, kMessageShow);
  else
    show_message(edge, kNormalBox, edge_beep, kMessageShow);
  pc_key_discard();
  show_record();
}

}  // namespace

void next_contact() {
  page(KF_STEP_NEXT, KF_STEP_PREV, "End of log.", kLowBeep);
}

void previous_contact() {
  page(KF_STEP_PREV, KF_STEP_NEXT, "Start of log.", kHighBeep);
}

void begin_ending_qso(int /*title*/, int /*item*/) {
  const ContactIdentity& b = contact_identity();
  const int key = b.begin_end_key > 0 ? b.begin_end_key : browse_order;
  if (kf_step(&log_file, key, menu_result == 2 ? KF_STEP_FIRST : KF_STEP_LAST) != 0) {
    show_message("No QSOs in log.", kNormalBox, kLowBeep, kMessageShow);
    return;
  }
  kf_read(&log_file, qso_fields());
  remember_shown_qso();
  locate_saved_qso(browse_order);
}

void next_browse_order() {
  browse_order =
      current_contest->entry.next_order ? current_contest->entry.next_order(browse_order) : 1;
  if (stored_contact_shown()) locate_saved_qso(browse_order);
  draw_order_pointer();
  // Also when the form holds a new entry: the contact last shown comes back in the new order.
  locate_saved_qso(browse_order);
}

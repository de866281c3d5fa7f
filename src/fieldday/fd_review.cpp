// Field Day's identity, add, change, erase and search tables and the bookkeeping of the counts
// around the shared change and erase: the stored section kept before a rewrite, the duplicate rule
// and the count of the new text before it, the recount of the old text after it; the erased
// contact's text looked up before the delete and uncounted after it.
#include "fieldday/fd_review.h"

#include <cstring>

#include "fieldday/fd_counts.h"
#include "fieldday/fd_entry.h"
#include "log/log_files.h"
#include "log/qso_entry.h"
#include "shell/file_error.h"

namespace fieldday {

namespace {

// The erased contact's section text is still held by another contact of the log.
bool erased_text_stays = false;

void copy_chars(char* to, const char* from, std::size_t chars) {
  std::size_t i = 0;
  for (; i < chars && from[i] != '\0'; ++i) to[i] = from[i];
  to[i] = '\0';
}

// 1 when the log holds the section text `text` on more contacts than the one being erased
// (which is still stored), 0 when it is the only one (contacts that cannot be read are passed
// over), or the engine's code when a read of the log failed, so that it is not known. Contacts
// are counted, not told apart by their time stamps: two contacts may share a time text.
int text_logged_besides(const char* text) {
  int holders = 0;
  int result = kf_find(&log_file, 2, text, 'S', KF_FIND_EXACT);
  while (result == 0) {
    result = kf_read(&log_file, qso_table);
    if (result == 0) {
      if (std::strncmp(qso.section, text, kSectionChars) != 0) break;
      if (++holders > 1) return 1;
    } else if (!file_error_damaged_record(result)) {
      return result;
    }
    result = kf_step(&log_file, 2, KF_STEP_NEXT);
  }
  if (result != 0 && result != KF_NOT_FOUND) return result;
  return 0;
}

}  // namespace

void keep_stored_section() {
  copy_chars(saved_section, qso.section, kSectionChars);
}

int change_checks() {
  copy_chars(saved_date_time, qso.date_time, kDateTimeChars);
  if (validate_qso() < 0) return -1;
  return fd_duplicate_check(1);
}

void change_done(int result) {
  if (result == 0) {
    count_after_change();
  } else if (last_counted) {
    uncount_new_section();  // the new text was counted for nothing
  }
}

namespace {
// The stamp of the stamped change: a time text of its own, the contact still current.
void stamp_changed() {
  stamp_unique(true);
}
}  // namespace

int erase_prepare() {
  copy_but_on_off(record_shadow, qso);
  const int stays = text_logged_besides(record_shadow.section);
  erased_text_stays = stays == 1;
  return stays < 0 ? stays : 0;
}

void erase_done() {
  count_after_erase(erased_text_stays);
  clear_entry();
  write_qso_count_text();
}

const ContactIdentity fieldday_identity = {
    .shown_id = qso.date_time,
    .saved_id = saved_date_time,
    .id_length = kDateTimeChars,
    .id_key = 3,
    .order_value = {nullptr, qso.call, qso.section, nullptr, qso.day_key},
    .begin_end_key = 0,  // the first and last contact of the browse order's key
    .date_time = qso.date_time,
};

const ContactRules fieldday_contact = {
    .validate = validate_qso,
    .stamp_new = stamp_new_contact,
    .duplicate = new_contact_duplicate,
    .period_mark_always = true,
    .before_store = nullptr,
    .retry_store = nullptr,
    .duplicate_refused = nullptr,  // no unique key but the time text, which is kept unique
    .add_failed = uncount_new_section,
    .stored = keep_carried_values,
    .added = contact_counted,
    .show_add_figure = write_qso_count_text,
    .keep_stored = keep_stored_section,
    .change_check = change_checks,
    .stamp = stamp_changed,
    .changed = change_done,
    .duplicate_text = nullptr,  // no unique key: the duplicate rule is the program's own
    .change_failed = change_done,
    .erase_prepare = erase_prepare,
    .erased = erase_done,
};

const SearchRules fieldday_search = {
    .search_fields = {{2, qso.call, kCallChars, 1}, {4, qso.section, kSectionChars, 2}},
    .hit_columns = {{qso.call, kCallChars},
                    {qso.exchange, 3},
                    {qso.section, 3},
                    {qso.band, kBandChars}},
};

}  // namespace fieldday

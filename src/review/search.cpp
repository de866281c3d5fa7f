// The F5 search: the search characters of the field the cursor was in, a first-not-less find
// in that field's key and a scan of the contacts that begin with them, then the message, the
// single hit or the Find Results list.
#include "review/search.h"

#include <cstring>

#include "log/contest.h"
#include "log/log_files.h"
#include "log/qso_entry.h"
#include "log/shown_contact.h"
#include "platform/console.h"
#include "review/browse.h"
#include "screen/form.h"
#include "screen/hooks.h"
#include "screen/video.h"
#include "screen/window.h"
#include "shell/message.h"
#include "shell/options.h"

namespace {

constexpr int kNormalBox = 0;
constexpr int kLowBeep = 0;
constexpr int kHighBeep = 1;
constexpr int kSearchOperation = 4;  // show_error_code number of a failed positioning
constexpr int kHiddenRow = 26;
constexpr int kIdBytes = 64;
constexpr int kColumnBytes = 13;
constexpr int kFieldBytes = 64;  // room for the widest search field

struct Hit {
  char columns[4][kColumnBytes];
  char id[kIdBytes];
};

Hit hits[kMaxHits];
int hit_count = 0;

const SearchField* search_field_at(int row) {
  for (const SearchField& f : search_rules().search_fields)
    if (f.buffer && f.row == row) return &f;
  return nullptr;
}

void copy_text(char* dst, const char* src, int n) {
  int i = 0;
  for (; i < n && src[i] != '\0'; ++i) dst[i] = src[i];
  dst[i] = '\0';
}

// Length of the search characters: the text before its first pair of blanks, else all of it.
int search_length(const char* text) {
  const char* pair = std::strstr(text, "  ");
  return static_cast<int>(pair ? pair - text : std::strlen(text));
}

void add_hit() {
  const SearchRules& b = search_rules();
  Hit& h = hits[hit_count++];
  for (int c = 0; c < 4; ++c) {
    const HitColumn& col = b.hit_columns[c];
    h.columns[c][0] = '\0';
    if (col.value) copy_text(h.columns[c], col.value, col.width < 12 ? col.width : 12);
  }
  const ContactIdentity& who = contact_identity();
  copy_text(h.id, who.shown_id, who.id_length < kIdBytes - 1 ? who.id_length : kIdBytes - 1);
}

// The scan from the first key not less than the search text: the contacts whose field begins
// with the search characters, at most kMaxHits. False after a failed positioning.
bool collect_hits(const SearchField& f, const char* text, int length) {
  hit_count = 0;
  int last = kf_find(&log_file, f.order, text, 'S', KF_FIND_AT_OR_AFTER);
  if (last != 0 && last != KF_FOUND_GREATER && last != KF_NOT_FOUND) return false;
  for (;;) {
    kf_read(&log_file, current_contest->files.qso_table);
    if (last == KF_NOT_FOUND || hit_count == kMaxHits) break;
    // Exact characters over the shorter of the search and the field with its terminator.
    const int field = static_cast<int>(strnlen(f.buffer, static_cast<std::size_t>(f.width))) + 1;
    const int n = length < field ? length : field;
    if (std::strncmp(text, f.buffer, static_cast<std::size_t>(n)) != 0) break;
    add_hit();
    last = kf_step(&log_file, f.order, KF_STEP_NEXT);
  }
  return true;
}

void set_inverse_colours(Window* w) {
  win_set_color(w, kSlotAll, scheme_foreground, scheme_background, 8);
}

// The Find Results list: Enter brings a hit into the form and keeps the list open. True when
// at least one hit was picked before Esc.
bool find_results() {
  draw_key_legend(6);
  Window* w = win_create(38, 3, hit_count + 2, 38);
  if (!w) return false;
  set_inverse_colours(w);
  win_set_color(w, kSlotHighlight, scheme_background, scheme_foreground, 0);
  win_set_title(w, " Find Results ");
  win_show(w);
  for (int i = 0; i < hit_count; ++i) {
    const Hit& h = hits[i];
    win_printf(w, "%s %11.11s %c %4.4s %c %3.3s %c %4.4s", i ? "\n" : "", h.columns[0], 0xF9,
               h.columns[1], 0xF9, h.columns[2], 0xF9, h.columns[3]);
  }
  // Letters are no choice here: the menu bar's item letters stay out of this list.
  const char* (*const item_letters)() = menu_item_letters_hook;
  menu_item_letters_hook = nullptr;
  int picks = 0;
  int line = 1;
  for (;;) {
    const int choice = win_menu_select(w, line, nullptr, 0);
    if (choice == 0) break;
    if (choice < 1 || choice > hit_count) {
      line = 1;  // Left and Right: back to the first line
      continue;
    }
    std::memcpy(contact_identity().saved_id, hits[choice - 1].id,
                std::strlen(hits[choice - 1].id) + 1);
    locate_saved_qso(browse_order);
    cursor_goto(0, kHiddenRow);
    ++picks;
    line = choice;
  }
  menu_item_letters_hook = item_letters;
  win_close(w);
  return picks > 0;
}

}  // namespace

const SearchRules& search_rules() {
  return *current_contest->search;
}

void search_log() {
  const ContactIdentity& b = contact_identity();
  const SearchField* f = search_field_at(form_last_field ? form_last_field->row : -1);
  if (!f) {
    show_message("Not a search field.", kNormalBox, kLowBeep, kMessageShow);
    return;
  }
  remember_shown_qso();
  // A search from a form that shows no stored contact (a new contact being typed): closing the
  // list without a pick brings that form back exactly as it was.
  const bool from_new_contact = !stored_contact_shown();
  const RecordShadow form_before(current_contest->files.qso_table);
  const int new_entry_before = new_entry;
  hit_count = 0;
  browse_order = f->order;
  draw_order_pointer();

  // What the field holds, put back when the list is closed without a pick; the search text
  // is its start.
  char typed[kFieldBytes];
  copy_text(typed, f->buffer, f->width < kFieldBytes - 1 ? f->width : kFieldBytes - 1);
  char text[kSearchTextMax + 1];
  copy_text(text, typed, kSearchTextMax);
  const int length = search_length(text);
  if (length == 0) {
    show_message("Blank search character.", kNormalBox, kLowBeep, kMessageShow);
    return;
  }

  Window* busy = win_create(25, 9, 5, 28);
  if (busy) {
    set_inverse_colours(busy);
    win_show(busy);
    win_printf(busy, "\n       Searching...");
    cursor_goto(0, kHiddenRow);
    pc_present();  // on the terminal while the log is read
  }
  const bool positioned = collect_hits(*f, text, length);
  if (busy) win_close(busy);
  if (!positioned) {
    show_error_code(kSearchOperation);
    return;
  }

  if (hit_count == 0) {
    show_message("No QSOs found.", kNormalBox, kLowBeep, kMessageShow);
    if (current_contest->entry.clear_entry) current_contest->entry.clear_entry();
    // The scan may have left the log on the contact after the search text, whose other
    // fields the variables still hold: the cleared form must not be able to rewrite it.
    kf_find(&log_file, b.id_key, "", 'S', KF_FIND_EXACT);
    std::memset(f->buffer, ' ', static_cast<std::size_t>(f->width));
    std::memcpy(f->buffer, text, static_cast<std::size_t>(length));
    redraw_entry_fields();
  } else if (hit_count == 1) {
    show_message("QSO found.", kNormalBox, kHighBeep, kMessageShow);
    previous_contact();
  } else if (!find_results()) {
    locate_saved_qso(browse_order);
    if (from_new_contact) {
      form_before.restore();
      new_entry = new_entry_before;
      // A cleared form that is not a new entry can be changed: it must not rewrite the
      // contact the log was positioned on.
      if (!new_entry) kf_find(&log_file, b.id_key, "", 'S', KF_FIND_EXACT);
    } else {
      std::memcpy(f->buffer, typed, std::strlen(typed));
    }
    redraw_entry_fields();
  }
}

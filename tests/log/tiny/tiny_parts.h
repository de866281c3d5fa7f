// The parts of the zones contest its table is built from.
#pragma once

#include "log/contact_flow.h"
#include "log/contest.h"
#include "log/shown_contact.h"
#include "review/export.h"
#include "review/print.h"
#include "review/search.h"

struct Window;

namespace tiny {

// The QSO window (tiny_entry.cpp).
extern const EntryField entry_fields[];
extern const int entry_field_count;
void write_labels(Window* w);
int next_order(int order);
void save_before_key();

// The counts kept with the log (tiny_entry.cpp).
int start_from_log();
bool log_is_empty();
void new_log_reset();
bool cell_worked(const char* name, int* failed);
extern const ContactRules contact_rules;

// Review (tiny_review.cpp).
extern const ContactIdentity identity;
extern const SearchRules search;
extern const PrintRules print_rules;
extern const ExportRules export_rules;

}  // namespace tiny

// The zones contest's table: its texts and files, the QSO window with its grid of 4 x 10
// zones, the counts, the lifecycle texts, the mine screen, the options file and a listener that
// writes what the log told it to heard.txt.
#include "tiny_contest.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "log/lifecycle.h"
#include "log/log_listener.h"
#include "log/mine_entry.h"
#include "shell/message.h"
#include "shell/options.h"
#include "tiny_parts.h"

namespace tiny {

namespace {

// Both the store and the load take the place of the total from this one constant, as does the file
// size below. Changing it changes where the total is looked for in option files already written.
constexpr int kOpSecondsOffset = kOptionsHeadBytes;

// The buffer must reach eight bytes past the offset, the room that .size in the layout below
// allows.
void store_totals(std::uint8_t* file) {
  options_put_double(file + kOpSecondsOffset, op_seconds);
}

void load_totals(const std::uint8_t* file, int length) {
  // A file that ends before the whole double counts as having no total, so nothing is read past
  // its end. One that holds just the head is eight bytes short and gives 0.
  const double v = length >= kOpSecondsOffset + 8 ? options_get_double(file + kOpSecondsOffset) : 0;
  // NaN and negative values fail v >= 0.0, but infinity would pass it, hence the isfinite test.
  // The total is shown as hours by write_labels, so 5400 seconds reads as 1.50 hrs.
  op_seconds = std::isfinite(v) && v >= 0.0 ? v : 0.0;
}

// A further total needs a larger size and its own length test in load_totals. The file name is
// repeated in the contest's copy_options command, so both must change together.
const OptionsLayout options = {
    .file_name = "pelzt.opt",
    .size = kOpSecondsOffset + 8,
    .store_totals = store_totals,
    .load_totals = load_totals,
};

// Each pattern is one cell shorter than its array, which leaves room for the ending zero: 12 for
// my_call[13], 2 for my_zone[3], 10 for my_name[11].
const MineField mine_fields[] = {
    {7, 1, "____________", mine.my_call, 'A'},
    {7, 2, "__", mine.my_zone, 'N'},
    {7, 3, "__________", mine.my_name, 'A'},
};

// The labels name the fields in the order of mine_fields, one to a line, so a new field needs a
// new label line too.
const MineScreen mine_screen = {
    .col = 54,
    .row = 3,
    .height = 6,
    .width = 23,
    .title = " Mine Entry ",
    .labels = "Call:\n Zone:\n Name:",
    .fields = mine_fields,
    .field_count = sizeof mine_fields / sizeof mine_fields[0],
    .added = "Mine entry Added.",
    .saved = "Mine entry Saved.",
    .no_entry = "No entry to Save.",
    .erased = "Mine entry Erased.",
    .setup_first = "Setup Mine Entry first.",
};

// The listener: one line per event, "added 00001 K1AA", in heard.txt.
void heard(const std::string& line) {
  // Append mode keeps the lines of earlier events, and of earlier runs as long as the file is
  // there. When it cannot be opened, the line is dropped and the contest goes on.
  if (std::FILE* f = std::fopen("heard.txt", "a")) {
    std::fprintf(f, "%s\n", line.c_str());
    std::fclose(f);
  }
}

// Blanks inside the text stay; a field of blanks gives an empty string.
std::string trimmed(const char* s, std::size_t n) {
  // The length is bounded by n, so a field with no ending zero in its first n bytes is not read
  // beyond them.
  std::string t(s, strnlen(s, n));
  while (!t.empty() && t.back() == ' ') t.pop_back();
  return t;
}

void heard_start(const FieldDesc*, KeyFile*, const char*) {
  heard("start " + std::to_string(contacts));
}
// The number and call come from the form, so qso must still hold the contact just added.
void heard_added(const FieldDesc*) {
  heard("added " + trimmed(qso.number, 5) + " " + trimmed(qso.call, 12));
}
// The number is the one handed in, while the call and zone are those of the form after the change.
// Contact 00002 moved to zone 7 gives "changed 00002 K1AA 7".
void heard_changed(const char* old_id, const FieldDesc*) {
  heard("changed " + trimmed(old_id, 5) + " " + trimmed(qso.call, 12) + " " + trimmed(qso.zone, 2));
}
void heard_erased(const char* id) {
  heard("erased " + trimmed(id, 5));
}
void heard_cleared() {
  heard("cleared");
}

// Designated initializers must keep the order in which the struct declares its members.
const LogListener listener = {
    .start = heard_start,
    .added = heard_added,
    .changed = heard_changed,
    .erased = heard_erased,
    .cleared = heard_cleared,
    .vet = nullptr,
    .form_cleared = nullptr,
};

void no_network(int, int) {
  show_message("Network: Field Day only.", 0, 1, kMessageShow);
}

}  // namespace

// The tables and pointers here lead to the global qso and mine, so reading a record through them
// changes the form. Key 3 is the unique entry number in qso_table. The name zones.dat is repeated
// in the rename command and in several messages, and printzt.dat in print_rules, so a rename must
// reach them all. One function, write_figures, serves three hooks: it works out all three figures
// afresh from the counts, so calling it again does no harm.
const Contest contest = {
    .texts =
        {
            .program_name = "Pellow-ZT",
            .usage_text = " Use 'pelgo' to run Pellow-ZT.  ",
            .quit_question = "  Quit Pellow-ZT.",
            .help_file = "pelss.hlp",
            .key_file = "pelss.key",
            .error_code_pattern = "ERROR %i. See manual.",
            .key_file_error = "ERROR: PELSS.KEY",
            .close_error_pattern = "\nError closing data file: %d\n",
            .notepad_file = "note.zt",
            .utc_refused = "Incorrect UTC value.",
            .shell_hint = " Pellow:  Type 'exit' to return.",
            .results_file = "printzt.dat",
        },
    .files =
        {
            .log_name = "zones.dat",
            .mine_name = "rigzt.dat",
            .qso_table = qso_table,
            .mine_table = mine_table,
            .creating_log = "\n\n\n\n Creating ZONES.DAT...",
            .log_open_error = "\n\n Open ERROR ZONES.DAT: %d\n",
            .creating_mine = "\n\n\n\n Creating Mine data file...",
            .mine_open_error = "\n\n ERROR RIGZT.DAT: %i\n",
            .log_in_use = "\n\n ZONES.DAT is in use by another program.\n",
            .mine_in_use = "\n\n RIGZT.DAT is in use by another program.\n",
            .on_off = qso.on_off,
            .entry_order_key = 3,
            .step_to_last_contact = nullptr,  // the entry numbers go up with time
        },
    .entry =
        {
            .window_title = "Zones Contest",
            .fields = entry_fields,
            .field_count = entry_field_count,
            .call_leave = nullptr,  // the duplicate rule runs on F3 and F4
            .write_labels = write_labels,
            .pointer_rows = {0, 5, 6, 13, 0},
            .next_order = next_order,
            .load_data_files = nullptr,
            .show_figures = write_figures,
            .save_before_key = save_before_key,
            .clear_entry = clear_entry,
            .grid_lines = kGridLines,
            .grid_cols = kGridCols,
        },
    .counts =
        {
            .start_from_log = start_from_log,
            .options_read = nullptr,
            .screen_built = nullptr,
            .log_is_empty = log_is_empty,
            .reset_totals = nullptr,
            .new_log_reset = new_log_reset,
            .write_sections_figure = write_figures,
            .cell_worked = cell_worked,
            .write_counted_figures = write_figures,
            .count_failed_text = "The score could not be counted.",
        },
    .lifecycle =
        {
            .stop_question = "  Stop Contest.",
            .start_question = "  Start New Contest.",
            .continue_question = "  Continue Contest.",
            .erase_archive_question = "  Erase Previous ZONES.OLD",
            .log_archive = "zones.old",
            .del_archive = "del zones.old >NUL",
            .del_options_archive = "del optzt.old >NUL",
            .copy_options = "copy pelzt.opt optzt.old >NUL",
            .rename_log = "ren zones.dat zones.old >NUL",
            .log_created = "Creating ZONES.DAT",
            .log_create_error = "ERROR: ZONES.DAT",
            .log_lost = "DOS Error 2: ERROR ZONES.DAT",
        },
    .contact = &contact_rules,
    .identity = &identity,
    .search = &search,
    .print = &print_rules,
    .export_rules = &export_rules,
    .mine_screen = &mine_screen,
    .options = &options,
    .network_setting = no_network,
    .listener = &listener,
};

}  // namespace tiny

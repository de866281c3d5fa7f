// " Export QSOs ": the dialogue that writes the log as a Cabrillo 3.0 file for the sponsor and
// as an ADIF 3.1.6 file for other logging programs, the settings the operator typed (kept in
// export.ss / export.fd), and the table through which each program says what its contacts and
// its exchange are (ExportRules).
#pragma once

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "recfile/keyfile.h"
#include "review/export_format.h"

inline constexpr char kProgramVersion[] = "1.0";  // written as CREATED-BY and PROGRAMVERSION
inline constexpr int kExportLegend = 8;           // key-legend record of the export dialogue
inline constexpr int kExportSentItems = 3;        // exchange items sent after the call, at most
inline constexpr int kExportAddressLines = 6;     // ADDRESS lines

// One contact as read from the log record's variables (blanks cut by the exporter).
struct ExportContact {
  std::string call;
  std::string frequency;  // as typed
  std::string band;       // as typed
  std::string date_time;  // the stored time text
  std::string mode;       // the mode class the log keeps with it (CW, PH, DG), or empty
  // The contest's own items (what its exchange and its contacts hold), in its order.
  std::array<std::string, kExportContestItems> own;
  // The contest's item `item` (kItemContest + n).
  std::string& item(int item) { return own[static_cast<std::size_t>(item - kItemContest)]; }
  const std::string& item(int item) const {
    return own[static_cast<std::size_t>(item - kItemContest)];
  }
};

// One ADIF field of a contact's record after the fields every record has: the item and its
// ADIF name. A contest lists them in the order they are written.
struct ExportAdifField {
  int item;  // an ExportItem, or kItemContest + n
  const char* name;
};

// What the dialogue shows and edits. Each buffer holds exactly its field's width in
// characters (blank-padded) and a terminator.
struct ExportSettings {
  char files[2];                   // C Cabrillo, A ADIF, B both
  char mode[5];                    // the contest mode (Sweepstakes: CW or SSB), or the default mode
  char power[5];                   // QRP, LOW, HIGH
  char op_category[10];            // SINGLE-OP, MULTI-OP, CHECKLOG
  char transmitter[10];            // ONE, TWO, LIMITED, UNLIMITED, SWL (multi-operator entries)
  char call[13];                   // the station call
  char sent[kExportSentItems][4];  // the exchange items sent after the call
  char operators[51];
  char club[51];
  char name[51];
  char address[kExportAddressLines][46];
  char email[51];
};

// One exchange item sent after the call: its label in the dialogue and its width (1..3).
struct ExportSentField {
  const char* label;  // "Prec:"
  int width;
  int kind;  // 'A' text, 'N' digits
};

// Where an export takes its contacts from when it is not the running log (a Field Day group's
// one log), and what such an export writes besides the two files.
struct ExportSource {
  // The contacts to export, in their order: 0, or the engine's code of a read that failed.
  int (*read)(std::vector<ExportContact>* contacts);
  // After the settings file and the log's presets: the source's own presets (nullptr: none).
  void (*preset)(ExportSettings* settings);
  // Every operator's call for OPERATORS (blank-separated; those typed are added), written in
  // as many OPERATORS lines as it takes; nullptr: the typed ones only.
  std::string (*operators)(const ExportSettings& settings);
  // After the files were written: nullptr, or the message of what could not be written.
  const char* (*written)();
};

// What one program's export needs to know; Sweepstakes and Field Day each fill one.
struct ExportRules {
  const char* program_name;         // "Pellow-SS": CREATED-BY and PROGRAMID
  const char* cabrillo_file;        // "sweep.log"
  const char* adif_file;            // "sweep.adi"
  const char* settings_file;        // "export.ss"
  const char* help_topic;           // 8 characters, "export  "
  const char* cabrillo_contest[2];  // CONTEST: [0] for CW, [1] for every other mode
  const char* adif_contest[2];      // CONTEST_ID, the same way
  const char* const* modes;         // mode words the dialogue accepts, nullptr-ended
  bool contact_modes;               // a mode word in a contact's band text is its mode
  bool order_by_time;               // contacts go by their time stamps (the entry order may differ)
  const char* const* power_words;   // CATEGORY-POWER words accepted, nullptr-ended
  const ExportSentField* sent_fields;  // exchange items sent after the call
  int sent_count;
  int section_item;             // which of them is the own section (LOCATION)
  const ExportColumn* columns;  // the Cabrillo QSO line after "QSO:"
  int column_count;
  const ExportAdifField* adif_fields;  // the record's fields after those every record has
  int adif_count;
  // Reads the contact the log's record variables hold (after kf_read of the log table).
  void (*read_contact)(ExportContact* out);
  // The contest's own items of a contact that are texts with blanks in them (a country), one
  // bit per item (1 << n for kItemContest + n); the others are single tokens.
  unsigned text_items;
  // The contest's check of its own items: "Bad section", "Bad number", ... (the export names
  // the contact after it), or nullptr when they are sound.
  const char* (*contact_problem)(const ExportContact& contact);
  // Sets the values the contest derives from the others (nullptr: none).
  void (*derive_values)(ExportValues* values);
  // Fills the station call and the exchange sent, and presets the mode, power and operator
  // category where the log's own entries tell them (blank where they do not).
  void (*read_sent)(ExportSettings* settings);
  // CATEGORY-ASSISTED is ASSISTED (nullptr: never).
  bool (*assisted)(const ExportSettings& settings);
  // CLAIMED-SCORE of the contacts exported (nullptr: not written).
  long (*claimed_score)(const std::vector<ExportContact>& contacts);
  // The contacts come from here instead of the running log (nullptr: the log).
  const ExportSource* source = nullptr;
};

// The " Export QSOs " dialogue and export of the running program with `rules`.
void export_qsos(const ExportRules& rules);

// The fields of the dialogue, in cursor order (the exchange items follow the call, then the
// operators, club, name, address lines and email).
enum ExportField {
  kFieldFiles,
  kFieldMode,
  kFieldPower,
  kFieldOperator,
  kFieldTransmitter,
  kFieldCall,
  kFieldSent,  // + the item's number
};

// Puts `value` into a buffer of `width` characters: cut or blank-padded, then terminated.
void export_set_text(char* buffer, int width, const std::string& value);
// A record variable's text, trimmed and cleaned (it may lack its terminator in a damaged
// record).
template <std::size_t N>
std::string export_text_of(const char (&buffer)[N]) {
  return export_clean(std::string(buffer, strnlen(buffer, N)), false);
}
// A stored contact's text with the blanks (and NULs) at its ends cut, its bytes as stored:
// what a damaged record holds reaches the export's checks.
template <std::size_t N>
std::string export_stored_text_of(const char (&buffer)[N]) {
  std::string v(buffer, strnlen(buffer, N));
  const std::size_t a = v.find_first_not_of(' ');
  if (a == std::string::npos) return "";
  return v.substr(a, v.find_last_not_of(' ') - a + 1);
}
// The station call handed over by the launcher, without the blanks of its display form.
std::string export_handed_over_call();
// A buffer's text with blanks cut at both ends.
std::string export_text(const char* buffer);
// True when `text` is a section of the section grid (section.dat): at most 3 characters, the
// first not blank, equal to a cell of section_table. Anything else in a section field is a
// country.
bool export_section_in_grid(const std::string& text);

// --- The parts of an export, for the dialogue and for tests ---

// The settings before the dialogue opens: the defaults, what the settings file kept, then the
// station call, the exchange sent and the presets of the log.
void export_initial_settings(const ExportRules& rules, ExportSettings* settings);
// Reads / writes the settings file (what the operator typed, the exchange sent left out).
// Reading keeps the buffers as they are for every key the file lacks; a damaged file gives
// blanks at worst. Writing: false when it cannot be written.
void export_read_settings(const char* name, ExportSettings* settings);
bool export_write_settings(const char* name, const ExportSettings& settings);
// Blanks every buffer to its width.
void export_blank_settings(ExportSettings* settings);
// Checks the settings before writing: nullptr when they can be written, else the message
// (at most 28 characters) and in *field the number of the dialogue field to correct.
const char* export_check_settings(const ExportRules& rules, const ExportSettings& s, int* field);

// The values of one contact for its QSO line and ADIF record; nullptr, or the problem (a
// message of at most 28 characters) that keeps it from being written.
const char* export_contact_values(const ExportRules& rules, const ExportSettings& s,
                                  const ExportContact& c, ExportValues* values);
// What keeps a contact's stored values out of the files (nullptr when nothing does): a call
// of other characters than A-Z, 0-9 and '/' ("Bad call: CALL"); what the contest's own check
// of its items finds ("Bad section: CALL", "Bad number: CALL"); control bytes, '<' or '>' in
// any value ("Bad text: CALL"); a contact whose mode is only "digital" with no mode named, which
// ADIF cannot file ("Mode in BAND: CALL").
const char* export_contact_problem(const ExportRules& rules, const ExportSettings& s,
                                   const ExportContact& c);
// The mode word of a contact: the one in its band text where the program logs modes there,
// else the mode class the log keeps with it, else the dialogue's mode.
std::string export_contact_mode_word(const ExportRules& rules, const ExportSettings& s,
                                     const ExportContact& c);
// The whole Cabrillo file and ADIF file of the contacts (CR LF line ends); `created` is the
// UTC time written in the ADIF header, `score` the claimed score (negative: not written).
// nullptr, or the problem with the first contact that cannot be written.
const char* export_cabrillo_text(const ExportRules& rules, const ExportSettings& s,
                                 const std::vector<ExportContact>& contacts, long score,
                                 std::string* out);
const char* export_adif_text(const ExportRules& rules, const ExportSettings& s,
                             const std::vector<ExportContact>& contacts, const ExportTime& created,
                             std::string* out);
// Puts the contacts in the order of their time stamps, keeping the order of equal ones;
// stamps that cannot be read go first (they stop the export).
void export_order_by_time(std::vector<ExportContact>* contacts);
// Writes `bytes` to `name` through a temporary file in the same directory that is flushed to
// the disk and renamed over the old file: the old file stays whole when anything fails.
bool export_write_file(const char* name, const std::string& bytes);
// Reads every contact of the log in order of entry through the log's field table; 0, or the
// engine's code when a record cannot be read. The record variables are put back afterwards.
int export_read_log(const ExportRules& rules, std::vector<ExportContact>* contacts);

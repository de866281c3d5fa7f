// The two export formats as pure functions on values: reading the typed frequency and band
// text into a band, the mode words, the stored time text, the Cabrillo QSO line built from a
// column table, and ADIF fields. Nothing here touches a file or the screen.
#pragma once

#include <array>
#include <string>
#include <vector>

// One amateur band a contact can be written on.
struct ExportBand {
  const char* adif;        // ADIF band name ("20m", "70cm"); nullptr where ADIF has none
  const char* designator;  // Cabrillo designator from 50 MHz up ("144", "1.2G"); nullptr below
  long long low_hz;        // band edges
  long long high_hz;
  long edge_khz;             // below 50 MHz: the frequency written for a band-only contact
  const char* const* names;  // band texts an operator types for it (upper case), nullptr-ended
};

// Where a contact was made, as the export writes it.
struct ExportFrequency {
  const ExportBand* band = nullptr;  // nullptr: neither the frequency nor the band text tells
  long long hz = 0;                  // the typed frequency when it lies in `band`, else 0
};

// The bands known to the export, lowest first (light last); their count.
const ExportBand* export_bands();
int export_band_count();
// The band of a typed band text ("20", "20M", "2M", "70CM", "432", "1.2G", "LIGHT"; a mode
// word may follow, "2M FM"), or nullptr.
const ExportBand* export_band_of_text(const std::string& text);
// The band holding a frequency in Hz, or nullptr.
const ExportBand* export_band_of_hz(long long hz);
// The typed frequency in Hz, or 0 when the text holds no number. Below 1000 the number is MHz
// ("14.025"), from 1000 on kHz ("14025"); a number that lies in no band as kHz but in one as
// MHz ("1296", "10368") is MHz.
long long export_frequency_hz(const std::string& text);
// The band and frequency of a contact from its typed frequency and band texts: the frequency
// decides when it lies in a band, else the band text.
ExportFrequency export_frequency(const std::string& frequency, const std::string& band);
// True when a frequency typed as a number lies outside the band its band text names. A blank
// or unknown band text, or a frequency that is no number, tells nothing and gives false.
bool export_frequency_off_band(const std::string& frequency, const std::string& band);
// The Cabrillo frequency field: kHz below 50 MHz (the band edge when no frequency in the band
// was typed), the band designator from 50 MHz up. Empty when the band is unknown.
std::string export_cabrillo_frequency(const ExportFrequency& f);
// A frequency in Hz as ADIF MHz: "14.025", "144.2", "7".
std::string export_adif_mhz(long long hz);

// The QSO-line mode of a mode word ("CW", "PH", "FM", "RY", "DG"), or "" when it is none:
// CW; PH, SSB, USB, LSB, AM, PHONE; FM; RY, RTTY; DG, DIG, DIGI, DATA and the named digital
// modes (FT8, FT4, JS8, FST4, Q65, JT65, JT9, MSK144, PSK, PSK31, PSK63, PSK125, OLIVIA,
// MFSK16, PKT, PACKET).
std::string export_mode_code(const std::string& word);
// The mode word that follows the band in a band text ("2M FM" gives FM), or "".
std::string export_band_text_mode(const std::string& text);
// That mode word itself, upper case ("20 ft8" gives FT8), or "".
std::string export_band_text_word(const std::string& text);

// An ADIF MODE and, where ADIF files the mode under another, its SUBMODE.
struct ExportAdifMode {
  std::string mode;     // "" when the word names no single ADIF mode (DG, DATA)
  std::string submode;  // "" when the mode stands alone
};
// The ADIF mode of a mode word: CW; SSB (USB, LSB as its submodes); AM; FM; RTTY; FT8; FT4,
// JS8, FST4, Q65, MFSK16 as MFSK; PSK31, PSK63, PSK125 as PSK; PSK, JT65, JT9, MSK144,
// OLIVIA, PKT. DG, DIG, DIGI and DATA (and a word that is no mode) give an empty mode.
ExportAdifMode export_adif_mode_of_word(const std::string& word);
// Cabrillo CATEGORY-MODE word of a QSO-line mode: CW, SSB, FM, RTTY, DIGI.
std::string export_category_mode(const std::string& code);
// ADIF MODE of a QSO-line mode: CW, SSB, FM, RTTY; "" for DG (no single ADIF mode).
std::string export_adif_mode(const std::string& code);

// The parts of a stored time text ("Sat Nov 05 21:00:02 1994\n").
struct ExportTime {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};
// Reads a stored time text; false when it is not one.
bool export_parse_time(const std::string& text, ExportTime* out);

inline constexpr int kExportContestItems = 8;  // items of its own a contest's contact has, at most

// What a value of a QSO line or an ADIF record is: what every contact of every contest has,
// then the contest's own items (its exchange received and what else its contacts hold).
enum ExportItem {
  kItemFrequency,     // Cabrillo frequency field
  kItemMode,          // QSO-line mode
  kItemDate,          // yyyy-mm-dd
  kItemTime,          // hhmm
  kItemMyCall,        // the station call
  kItemSent1,         // exchange items sent after the call, in the dialogue's order
  kItemSent2,         //
  kItemSent3,         //
  kItemSentExchange,  // the exchange items sent, joined by blanks
  kItemCall,          // the worked station
  kItemContest,       // the contest's first own item; kItemContest + n its n-th
  kItemCount = kItemContest + kExportContestItems
};
using ExportValues = std::array<std::string, kItemCount>;

// One column of the Cabrillo QSO line: the item, the width it is padded to, its side.
struct ExportColumn {
  int item;    // an ExportItem, or kItemContest + n
  int width;   // 0: not padded
  bool right;  // right-justified
};

// "QSO:" and each column after one blank, padded to its width; a longer value is written
// whole and moves the rest of the line right. Trailing blanks are cut.
std::string export_qso_line(const ExportColumn* columns, int count, const ExportValues& values);
// One ADIF field: "<NAME:length>value".
std::string export_adif_field(const char* name, const std::string& value);
// A value made safe for a file line: blanks cut at both ends, every byte outside printable
// ASCII becomes '?'; with `token`, inner blanks too (a Cabrillo item holds none).
std::string export_clean(const std::string& value, bool token);

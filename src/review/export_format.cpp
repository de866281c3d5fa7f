// The export formats on values: the band table with the texts operators type for each band,
// reading a typed frequency, mode words, the stored time text, the Cabrillo QSO line by its
// column table and ADIF fields.
#include "review/export_format.h"

#include <cctype>
#include <cstdio>
#include <cstring>

namespace {

// Turns the texts a log holds into the words that Cabrillo and ADIF lines need. Two constant
// tables carry the knowledge, kBands and kModeWords, and the functions hand out pointers into
// kBands that nobody has to free. A typed frequency or band text becomes an ExportBand, from which
// the Cabrillo field is taken; a mode word becomes a QSO-line code or an ADIF mode and submode.
// The tables meet in match_band_text, which asks the mode table whether what follows a band name
// is a mode. Nothing is remembered between calls, so their order is free.
constexpr long long kKHz = 1000;
constexpr long long kMHz = 1000 * kKHz;
constexpr long long kGHz = 1000 * kMHz;

// Band texts per band; bare numbers are metres on HF and 6/2 m, MHz designators above
// ("432"), and "70" is the 70 cm band (the 4 m band is typed 4 or 4M).
const char* const k160[] = {"160", "160M", nullptr};
const char* const k80[] = {"80", "80M", "75", "75M", nullptr};
const char* const k40[] = {"40", "40M", nullptr};
const char* const k30[] = {"30", "30M", nullptr};
const char* const k20[] = {"20", "20M", nullptr};
const char* const k17[] = {"17", "17M", nullptr};
const char* const k15[] = {"15", "15M", nullptr};
const char* const k12[] = {"12", "12M", nullptr};
const char* const k10[] = {"10", "10M", nullptr};
const char* const k6[] = {"6", "6M", "50", nullptr};
const char* const k4[] = {"4", "4M", nullptr};
const char* const k2[] = {"2", "2M", "144", "146", nullptr};
const char* const k125[] = {"1.25", "1.25M", "222", "220", nullptr};
const char* const k70cm[] = {"70", "70CM", "432", "440", "420", nullptr};
const char* const k33cm[] = {"33CM", "902", "903", "900", nullptr};
const char* const k23cm[] = {"23CM", "1296", "1.2G", "1.2", nullptr};
const char* const k13cm[] = {"13CM", "2304", "2.3G", "2.3", nullptr};
const char* const k9cm[] = {"9CM", "3456", "3.4G", "3.4", nullptr};
const char* const k6cm[] = {"6CM", "5760", "5.7G", "5.7", nullptr};
const char* const k3cm[] = {"3CM", "10368", "10G", nullptr};
const char* const k125cm[] = {"1.25CM", "1.2CM", "24G", nullptr};
const char* const k6mm[] = {"6MM", "47G", nullptr};
const char* const k4mm[] = {"4MM", "75G", "76G", nullptr};
const char* const k25mm[] = {"2.5MM", "122G", nullptr};
const char* const k2mm[] = {"2MM", "134G", nullptr};
const char* const k1mm[] = {"1MM", "241G", nullptr};
const char* const kLight[] = {"LIGHT", "LASER", nullptr};

// Each row fills either the designator or edge_khz, and export_cabrillo_frequency relies on that:
// rows below 50 MHz have no designator and need an edge, the later ones carry 0 there. The ranges
// don't overlap, so a frequency falls in one row at most.
const ExportBand kBands[] = {
    {"160m", nullptr, 1800 * kKHz, 2000 * kKHz, 1800, k160},
    {"80m", nullptr, 3500 * kKHz, 4000 * kKHz, 3500, k80},
    {"40m", nullptr, 7000 * kKHz, 7300 * kKHz, 7000, k40},
    {"30m", nullptr, 10100 * kKHz, 10150 * kKHz, 10100, k30},
    {"20m", nullptr, 14000 * kKHz, 14350 * kKHz, 14000, k20},
    {"17m", nullptr, 18068 * kKHz, 18168 * kKHz, 18068, k17},
    {"15m", nullptr, 21000 * kKHz, 21450 * kKHz, 21000, k15},
    {"12m", nullptr, 24890 * kKHz, 24990 * kKHz, 24890, k12},
    {"10m", nullptr, 28000 * kKHz, 29700 * kKHz, 28000, k10},
    {"6m", "50", 50 * kMHz, 54 * kMHz, 0, k6},
    {"4m", "70", 70 * kMHz, 71 * kMHz, 0, k4},
    {"2m", "144", 144 * kMHz, 148 * kMHz, 0, k2},
    {"1.25m", "222", 222 * kMHz, 225 * kMHz, 0, k125},
    {"70cm", "432", 420 * kMHz, 450 * kMHz, 0, k70cm},
    {"33cm", "902", 902 * kMHz, 928 * kMHz, 0, k33cm},
    {"23cm", "1.2G", 1240 * kMHz, 1300 * kMHz, 0, k23cm},
    {"13cm", "2.3G", 2300 * kMHz, 2450 * kMHz, 0, k13cm},
    {"9cm", "3.4G", 3300 * kMHz, 3500 * kMHz, 0, k9cm},
    {"6cm", "5.7G", 5650 * kMHz, 5925 * kMHz, 0, k6cm},
    {"3cm", "10G", 10 * kGHz, 10500 * kMHz, 0, k3cm},
    {"1.25cm", "24G", 24 * kGHz, 24250 * kMHz, 0, k125cm},
    {"6mm", "47G", 47 * kGHz, 47200 * kMHz, 0, k6mm},
    {"4mm", "75G", 75500 * kMHz, 81 * kGHz, 0, k4mm},
    {"2.5mm", "122G", 119980 * kMHz, 123 * kGHz, 0, k25mm},
    {"2mm", "134G", 134 * kGHz, 149 * kGHz, 0, k2mm},
    {"1mm", "241G", 241 * kGHz, 250 * kGHz, 0, k1mm},
    {nullptr, "LIGHT", 300000 * kGHz, 3000000 * kGHz, 0, kLight},
};
constexpr int kBandCount = sizeof kBands / sizeof kBands[0];

std::string upper_trimmed(const std::string& text) {
  std::size_t a = 0, b = text.size();
  while (a < b && (text[a] == ' ' || text[a] == '\0')) ++a;
  while (b > a && (text[b - 1] == ' ' || text[b - 1] == '\0')) --b;
  std::string out = text.substr(a, b - a);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

// The band whose typed name begins `text` with nothing or a mode word after it, the longest
// name winning ("2MM" is 2 mm, "2MFM" is 2 m and FM); the rest goes into *rest.
const ExportBand* match_band_text(const std::string& text, std::string* rest) {
  const ExportBand* best = nullptr;
  std::size_t best_length = 0;
  for (const ExportBand& band : kBands) {
    for (const char* const* name = band.names; *name; ++name) {
      const std::size_t n = std::strlen(*name);
      // A name no longer than the best so far can't win, so of two equally long names the first in
      // the table stays. compare stops at the end of a short text, which then simply differs.
      if (n <= best_length || text.compare(0, n, *name) != 0) continue;
      const std::string after = upper_trimmed(text.substr(n));
      // What follows must be blank or a known mode word. For "2MFM" the name "2" leaves "MFM" and
      // is refused, while "2M" leaves "FM" and is taken; "20X" matches no band.
      if (!after.empty() && export_mode_code(after).empty()) continue;
      best = &band;
      best_length = n;
      if (rest) *rest = after;
    }
  }
  return best;
}

// The number in `text` as whole units and millionths; false when it is not a plain number.
bool parse_number(const std::string& text, long long* whole, long long* millionths) {
  *whole = 0;
  *millionths = 0;
  int digits = 0, fraction_digits = 0;
  bool point = false;
  for (char c : text) {
    if (c == '.' && !point) {
      point = true;
    } else if (c >= '0' && c <= '9') {
      if (!point) {
        // At most nine digits before the point keep whole * kMHz below 10 to the 15th, well inside
        // long long. Leading zeros count too.
        if (++digits > 9) return false;
        *whole = *whole * 10 + (c - '0');
      } else if (fraction_digits < 6) {
        *millionths = *millionths * 10 + (c - '0');
        ++fraction_digits;
      }
    } else {
      return false;
    }
  }
  if (digits == 0 && fraction_digits == 0) return false;
  // Scales a short fraction to six places: "14.025" arrives with 25 after three digits and leaves
  // as 25000. Digits past the sixth were dropped above, not rounded.
  for (; fraction_digits < 6; ++fraction_digits) *millionths *= 10;
  return true;
}

// Reads two characters as a number, taking a blank in the first place as 0, so " 5" gives 5; -1
// stands for anything else. The caller must make sure that at + 1 lies inside the text.
int two_digits(const std::string& s, std::size_t at) {
  const char a = s[at] == ' ' ? '0' : s[at];
  const char b = s[at + 1];
  if (!std::isdigit(static_cast<unsigned char>(a)) || !std::isdigit(static_cast<unsigned char>(b)))
    return -1;
  return (a - '0') * 10 + (b - '0');
}

}  // namespace

const ExportBand* export_bands() {
  return kBands;
}

int export_band_count() {
  return kBandCount;
}

const ExportBand* export_band_of_text(const std::string& text) {
  const std::string t = upper_trimmed(text);
  if (t.empty()) return nullptr;
  return match_band_text(t, nullptr);
}

// The word is reduced to its QSO-line code here, so "20 FT8" gives DG; export_band_text_word keeps
// the word.
std::string export_band_text_mode(const std::string& text) {
  std::string rest;
  if (!match_band_text(upper_trimmed(text), &rest)) return "";
  return export_mode_code(rest);
}

const ExportBand* export_band_of_hz(long long hz) {
  for (const ExportBand& band : kBands)
    if (hz >= band.low_hz && hz <= band.high_hz) return &band;
  return nullptr;
}

long long export_frequency_hz(const std::string& text) {
  long long whole = 0, millionths = 0;
  if (!parse_number(upper_trimmed(text), &whole, &millionths)) return 0;
  const long long as_mhz = whole * kMHz + millionths;
  // Under 1000 the MHz reading stands without a look at the bands. A typed 0 ends here too and
  // can't be told from a text with no number.
  if (whole < 1000) return as_mhz;
  // Here the millionths are of a kHz, so dividing by 1000 gives Hz: "14025.5" becomes 14025000 +
  // 500.
  const long long as_khz = whole * kKHz + millionths / 1000;
  // The kHz reading wins when both fit: "3500" is the 80m edge, though 3500 MHz also lies in 9cm.
  // "1296" fits no band as kHz and becomes 1296 MHz. When neither fits, the kHz value is returned,
  // so export_frequency_off_band can still compare it.
  if (!export_band_of_hz(as_khz) && export_band_of_hz(as_mhz)) return as_mhz;
  return as_khz;
}

ExportFrequency export_frequency(const std::string& frequency, const std::string& band) {
  ExportFrequency f;
  const long long hz = export_frequency_hz(frequency);
  if (const ExportBand* b = hz ? export_band_of_hz(hz) : nullptr) {
    f.band = b;
    f.hz = hz;
    return f;
  }
  // hz stays 0 here even when a number was typed, so below 50 MHz export_cabrillo_frequency falls
  // back to the band edge.
  f.band = export_band_of_text(band);
  return f;
}

bool export_frequency_off_band(const std::string& frequency, const std::string& band) {
  const long long hz = export_frequency_hz(frequency);
  const ExportBand* named = hz ? export_band_of_text(band) : nullptr;
  return named && (hz < named->low_hz || hz > named->high_hz);
}

std::string export_cabrillo_frequency(const ExportFrequency& f) {
  if (!f.band) return "";
  if (f.band->designator) return f.band->designator;
  // Rounds to the nearest kHz, halves upward: 14025500 Hz gives 14026. With hz 0 the band's edge
  // is written, 14000 for 20m.
  const long long khz = f.hz ? (f.hz + kKHz / 2) / kKHz : f.band->edge_khz;
  return std::to_string(khz);
}

std::string export_adif_mhz(long long hz) {
  std::string text = std::to_string(hz / kMHz);
  const long long rest = hz % kMHz;
  if (rest == 0) return text;
  char fraction[8];
  // Leading zeros must be kept: 14025000 Hz leaves 25000, printed as 025000 and then cut to give
  // "14.025".
  std::snprintf(fraction, sizeof fraction, "%06lld", rest);
  std::string digits = fraction;
  while (!digits.empty() && digits.back() == '0') digits.pop_back();
  return text + "." + digits;
}

namespace {
// Mode words: the QSO-line mode each stands for and its ADIF mode and submode.
struct ModeWord {
  const char* text;
  const char* code;
  const char* adif;     // "": no single ADIF mode
  const char* submode;  // "": none
};
// Rows with an empty ADIF mode are known to the QSO line but refused by export_contact_problem,
// which needs a single ADIF mode. A mode added here is at once accepted after a band text as well.
const ModeWord kModeWords[] = {
    {"CW", "CW", "CW", ""},
    {"PH", "PH", "SSB", ""},
    {"SSB", "PH", "SSB", ""},
    {"USB", "PH", "SSB", "USB"},
    {"LSB", "PH", "SSB", "LSB"},
    {"AM", "PH", "AM", ""},
    {"PHONE", "PH", "SSB", ""},
    {"FM", "FM", "FM", ""},
    {"RY", "RY", "RTTY", ""},
    {"RTTY", "RY", "RTTY", ""},
    {"DG", "DG", "", ""},
    {"DIG", "DG", "", ""},
    {"DIGI", "DG", "", ""},
    {"DATA", "DG", "", ""},
    {"FT8", "DG", "FT8", ""},
    {"FT4", "DG", "MFSK", "FT4"},
    {"JS8", "DG", "MFSK", "JS8"},
    {"FST4", "DG", "MFSK", "FST4"},
    {"Q65", "DG", "MFSK", "Q65"},
    {"MFSK16", "DG", "MFSK", "MFSK16"},
    {"JT65", "DG", "JT65", ""},
    {"JT9", "DG", "JT9", ""},
    {"MSK144", "DG", "MSK144", ""},
    {"PSK", "DG", "PSK", ""},
    {"PSK31", "DG", "PSK", "PSK31"},
    {"PSK63", "DG", "PSK", "PSK63"},
    {"PSK125", "DG", "PSK", "PSK125"},
    {"OLIVIA", "DG", "OLIVIA", ""},
    {"PKT", "DG", "PKT", ""},
    {"PACKET", "DG", "PKT", ""},
};

const ModeWord* mode_word(const std::string& word) {
  const std::string w = upper_trimmed(word);
  for (const ModeWord& entry : kModeWords)
    if (w == entry.text) return &entry;
  return nullptr;
}
}  // namespace

std::string export_mode_code(const std::string& word) {
  const ModeWord* m = mode_word(word);
  return m ? m->code : "";
}

ExportAdifMode export_adif_mode_of_word(const std::string& word) {
  const ModeWord* m = mode_word(word);
  if (!m) return {};
  return {m->adif, m->submode};
}

std::string export_band_text_word(const std::string& text) {
  std::string rest;
  if (!match_band_text(upper_trimmed(text), &rest)) return "";
  return export_mode_code(rest).empty() ? "" : rest;
}

// CW and FM read the same in both places and pass through unchanged, as does any code not named
// here.
std::string export_category_mode(const std::string& code) {
  if (code == "PH") return "SSB";
  if (code == "RY") return "RTTY";
  if (code == "DG") return "DIGI";
  return code;
}

std::string export_adif_mode(const std::string& code) {
  if (code == "PH") return "SSB";
  if (code == "RY") return "RTTY";
  if (code == "DG") return "";
  return code;
}

bool export_parse_time(const std::string& text, ExportTime* out) {
  static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  // The length is tested first, since the fixed positions below reach up to character 23. The
  // weekday and anything after the year aren't looked at.
  if (text.size() < 24 || text[3] != ' ' || text[7] != ' ' || text[10] != ' ' || text[13] != ':' ||
      text[16] != ':' || text[19] != ' ')
    return false;
  ExportTime t;
  for (int m = 0; m < 12; ++m)
    if (text.compare(4, 3, kMonths[m]) == 0) t.month = m + 1;
  t.day = two_digits(text, 8);
  t.hour = two_digits(text, 11);
  t.minute = two_digits(text, 14);
  t.second = two_digits(text, 17);
  const int high = two_digits(text, 20), low = two_digits(text, 22);
  // two_digits takes a leading blank as 0, which suits a day but not a century, hence the extra
  // test on character 20. Second 60 is allowed for a leap second, and the day is held to 31
  // whatever the month. *out is written only after all tests pass.
  if (t.month == 0 || t.day < 1 || t.day > 31 || t.hour < 0 || t.hour > 23 || t.minute < 0 ||
      t.minute > 59 || t.second < 0 || t.second > 60 || high < 0 || low < 0 || text[20] == ' ')
    return false;
  t.year = high * 100 + low;
  *out = t;
  return true;
}

std::string export_qso_line(const ExportColumn* columns, int count, const ExportValues& values) {
  std::string line = "QSO:";
  for (int i = 0; i < count; ++i) {
    const ExportColumn& c = columns[i];
    const std::string& v = values[static_cast<std::size_t>(c.item)];
    // The sizes are unsigned, so the difference is taken only when the value is shorter; otherwise
    // it would wrap to a huge pad. Width 5 and "7000" give a pad of 1.
    const std::size_t pad = v.size() < static_cast<std::size_t>(c.width)
                                ? static_cast<std::size_t>(c.width) - v.size()
                                : 0;
    line += ' ';
    if (c.right) line.append(pad, ' ');
    line += v;
    if (!c.right) line.append(pad, ' ');
  }
  while (!line.empty() && line.back() == ' ') line.pop_back();
  return line;
}

std::string export_adif_field(const char* name, const std::string& value) {
  // Appended piece by piece: GCC 12 at -O3 warns falsely (-Wrestrict) on "<" + std::string.
  std::string field = "<";
  field += name;
  field += ':';
  field += std::to_string(value.size());
  field += '>';
  field += value;
  return field;
}

std::string export_clean(const std::string& value, bool token) {
  std::size_t a = 0, b = value.size();
  while (a < b && (value[a] == ' ' || value[a] == '\0')) ++a;
  while (b > a && (value[b - 1] == ' ' || value[b - 1] == '\0')) --b;
  std::string out = value.substr(a, b - a);
  for (char& c : out) {
    const unsigned char u = static_cast<unsigned char>(c);
    // A line break inside a value becomes '?' too, so a value can't start a new line. The length
    // stays as it was: with token, "A B" becomes "A?B".
    if (u < 0x20 || u > 0x7E || (token && u == ' ')) c = '?';
  }
  return out;
}

// The export formats on values: band and frequency reading, the Sweepstakes QSO line against
// the sponsor's column template, and the Field Day files (its record joins the table later,
// so its contacts are given as values here) against golden files written by hand.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>

#include "export_support.h"
#include "fieldday/fd_export.h"
#include "log/log_files.h"
#include "review/export.h"
#include "scenario.h"
#include "sweepstakes/ss_export.h"

namespace {

// The section list, which tells a section from a country and a section that is none.
class SectionList : public ::testing::Environment {
 public:
  // GoogleTest calls this once, before the first test runs. The list goes into state shared by the
  // whole test program, so the section checks further down rely on it without loading it
  // themselves. A fatal failure here keeps the tests from running at all, rather than failing each
  // of them with a misleading "Bad section".
  void SetUp() override { ASSERT_TRUE(read_section_file(data_path("section.dat").c_str())); }
};
// The pointer is kept only so that the call can stand at namespace scope and register the
// environment during static initialization. GoogleTest owns the object from then on and deletes
// it, so nothing here may delete it.
const ::testing::Environment* const kSectionList =
    ::testing::AddGlobalTestEnvironment(new SectionList);

// Each row is read once by export_frequency, and the one result is then written in both formats.
// For example "14025.5" is 14.0255 MHz: ADIF keeps the fraction, while the Cabrillo column takes
// whole kHz and rounds up to 14026. A frequency found in a band settles the band; otherwise the
// band text does, and only the lower edge or designator can be written.
TEST(ExportBands, FrequencyAndBandTextGiveTheBandAndTheFrequencyWritten) {
  struct Case {
    const char* frequency;
    const char* band;
    const char* cabrillo;  // "" when the band is unknown
    const char* adif_band;
    const char* adif_freq;  // "" when no frequency in the band was typed
  };
  const Case cases[] = {
      {"14025", "", "14025", "20m", "14.025"},     // kHz
      {"14.025", "", "14025", "20m", "14.025"},    // MHz
      {"14025.5", "", "14026", "20m", "14.0255"},  // kHz with a fraction, rounded
      {"", "20", "14000", "20m", ""},              // band only: its lower edge
      {"", "20M", "14000", "20m", ""},
      {"1425", "20", "14000", "20m", ""},          // a frequency in no band: the band decides
      {"7040", "20", "7040", "40m", "7.04"},       // the frequency wins over the band text
      {"3.5", "", "3500", "80m", "3.5"},           // a band edge itself
      {"", "75", "3500", "80m", ""},               // 75 m phone is the 80 m band
      {"50.125", "", "50", "6m", "50.125"},        // from 50 MHz up: the designator
      {"146.52", "2M FM", "144", "2m", "146.52"},  // a mode word after the band
      {"", "2", "144", "2m", ""},
      {"", "222", "222", "1.25m", ""},
      {"", "70CM", "432", "70cm", ""},
      {"", "70", "432", "70cm", ""},
      {"", "4M", "70", "4m", ""},
      {"1296", "", "1.2G", "23cm", "1296"},  // no band as kHz: MHz
      {"10368", "", "10G", "3cm", "10368"},
      {"", "2MM", "134G", "2mm", ""},  // the longest band text wins
      {"", "LIGHT", "LIGHT", nullptr, ""},
      {"", "", "", nullptr, ""},
      {"ABC", "XX", "", nullptr, ""},
      {"99999999999", "", "", nullptr, ""},  // too long for a number
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.frequency) + " / " + c.band);
    const ExportFrequency f = export_frequency(c.frequency, c.band);
    EXPECT_EQ(export_cabrillo_frequency(f), c.cabrillo);
    // EXPECT_STREQ takes two null pointers as equal, so a nullptr in the table demands that no
    // ADIF band is known. LIGHT shows why this is apart from the Cabrillo text: it has a
    // designator there but no ADIF band.
    EXPECT_STREQ(f.band ? f.band->adif : nullptr, c.adif_band);
    // A zero hz means that no usable frequency was typed, and nothing is formatted then. A contact
    // with only a band therefore gets no ADIF frequency, although its Cabrillo text shows the band
    // edge.
    EXPECT_EQ(f.hz ? export_adif_mhz(f.hz) : "", c.adif_freq);
  }
}

// A disagreement needs both a readable frequency and a known band, so a blank or unreadable text
// on either side gives false. Band edges belong to the band: 14350 is still in 20 m and 14351 is
// not. The pair 1425 and "20" counts as a disagreement here, even though export_frequency on its
// own reads it as the 20 m band.
TEST(ExportBands, AFrequencyOutsideTheBandTypedDisagreesWithIt) {
  struct Case {
    const char* frequency;
    const char* band;
    bool off;
  };
  const Case cases[] = {
      {"14040", "15", true},   {"14.250", "40", true},   {"1425", "20", true},     // in no band
      {"144", "20", true},     {"14040", "20", false},   {"14350", "20M", false},  // edge
      {"14351", "20", true},   {"14040", "20CW", false}, {"144.200", "2M FM", false},
      {"146520", "2M", false}, {"432.1", "70", false},   {"3800", "75", false},
      {"1296", "23CM", false}, {"", "20", false},        {"14040", "", false},
      {"14040", "XX", false},  {"VFO A", "20", false},   {"7040", "20 PH", true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(export_frequency_off_band(c.frequency, c.band), c.off)
        << c.frequency << " / " << c.band;
}

TEST(ExportBands, BandOnlyContactsGetTheEdgesAndDesignatorsOfTheFormat) {
  const std::pair<const char*, const char*> hf[] = {
      {"160", "1800"}, {"80", "3500"},  {"40", "7000"},  {"30", "10100"}, {"20", "14000"},
      {"17", "18068"}, {"15", "21000"}, {"12", "24890"}, {"10", "28000"},
  };
  // The empty frequency leaves the band text as the only source, so what comes back is the lower
  // edge in kHz and not a frequency somebody typed.
  for (const auto& [band, edge] : hf)
    EXPECT_EQ(export_cabrillo_frequency(export_frequency("", band)), edge) << band;
  // From 50 MHz up every band has its designator, in this order.
  const std::vector<std::string> designators = {"50",   "70",   "144",  "222",  "432",  "902",
                                                "1.2G", "2.3G", "3.4G", "5.7G", "10G",  "24G",
                                                "47G",  "75G",  "122G", "134G", "241G", "LIGHT"};
  std::vector<std::string> seen;
  // Bands written in kHz have a null designator and are passed over. The vectors compare equal
  // only with the same length and order, so a band with a designator that is added, dropped or
  // moved in the table shows up here.
  for (int i = 0; i < export_band_count(); ++i)
    if (export_bands()[i].designator) seen.push_back(export_bands()[i].designator);
  EXPECT_EQ(seen, designators);
  // Each designator typed as a band reads back as its own band; but 70 typed alone is the
  // 70 cm band (there is no 4 m band in the sections), which is typed 4M.
  for (const std::string& d : designators)
    EXPECT_EQ(export_cabrillo_frequency(export_frequency("", d)), d == "70" ? "432" : d);
}

// The word is turned into a two-letter code first, and the category and ADIF name are looked up
// from that code, not from the word. Both "ssb" and "PH" become PH and so give SSB. FT8 becomes
// DG, which has the category DIGI but no ADIF name, because the code no longer tells which digital
// mode it was. An unknown word gives an empty code, and empty texts follow from it.
TEST(ExportModes, ModeWordsAndTheirCategoryAndAdifNames) {
  struct Case {
    const char* word;
    const char* code;
    const char* category;
    const char* adif;
  };
  const Case cases[] = {
      {"CW", "CW", "CW", "CW"}, {"ssb", "PH", "SSB", "SSB"},    {"PH", "PH", "SSB", "SSB"},
      {"FM", "FM", "FM", "FM"}, {"RTTY", "RY", "RTTY", "RTTY"}, {"FT8", "DG", "DIGI", ""},
      {"XYZ", "", "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(export_mode_code(c.word), c.code) << c.word;
    EXPECT_EQ(export_category_mode(c.code), c.category) << c.word;
    EXPECT_EQ(export_adif_mode(c.code), c.adif) << c.word;
  }
  // The mode word is found after the band with or without a blank between them, and the M of "2M"
  // is not mistaken for part of a mode. A band text without a mode word gives an empty text, which
  // leaves the choice to the dialogue's mode.
  EXPECT_EQ(export_band_text_mode("2M FM"), "FM");
  EXPECT_EQ(export_band_text_mode("20CW"), "CW");
  EXPECT_EQ(export_band_text_mode("20"), "");
}

TEST(ExportModes, FieldDayBandTextsGiveModesAnAdifReaderAccepts) {
  struct Case {
    const char* band;  // as typed in the 6-character band field
    const char* code;  // the QSO-line mode
    const char* mode;  // ADIF MODE
    const char* submode;
  };
  const Case cases[] = {
      {"20 FT8", "DG", "FT8", ""},      {"20ft4", "DG", "MFSK", "FT4"},
      {"6PSK31", "DG", "PSK", "PSK31"}, {"20 PSK", "DG", "PSK", ""},
      {"40RTTY", "RY", "RTTY", ""},     {"20 RY", "RY", "RTTY", ""},
      {"20 JS8", "DG", "MFSK", "JS8"},  {"6 JT65", "DG", "JT65", ""},
      {"20 USB", "PH", "SSB", "USB"},   {"2M FM", "FM", "FM", ""},
      {"20CW", "CW", "CW", ""},         {"40 PH", "PH", "SSB", ""},
  };
  const ExportRules& r = fieldday_export;
  for (const Case& c : cases) {
    ExportContact contact = fd_contacts()[0];
    // The sample contact carries a 20 m frequency. Left in place, it would stop rows such as
    // "6PSK31" or "40RTTY" as off their band before any mode was looked at.
    contact.frequency = "";
    contact.band = c.band;
    ExportValues v;
    ASSERT_EQ(export_contact_values(r, fd_settings(), contact, &v), nullptr) << c.band;
    EXPECT_EQ(v[kItemMode], c.code) << c.band;
    std::string adif;
    ASSERT_EQ(
        export_adif_text(r, fd_settings(), {contact}, ExportTime{2025, 6, 29, 2, 0, 0}, &adif),
        nullptr);
    // The blank added to the wanted field proves that the value ends there. Without it a text that
    // ran on past its stated length, such as PSK31 behind a length of 3, would still match.
    EXPECT_NE(adif.find(export_adif_field("MODE", c.mode) + " "), std::string::npos) << adif;
    // An empty submode must leave the tag out altogether; a SUBMODE field of length zero would
    // count as present and fail the comparison.
    const bool has_submode = adif.find("<SUBMODE:") != std::string::npos;
    EXPECT_EQ(has_submode, *c.submode != '\0') << adif;
    if (*c.submode) {
      EXPECT_NE(adif.find(export_adif_field("SUBMODE", c.submode) + " "), std::string::npos)
          << adif;
    }
  }
}

TEST(ExportModes, AContactMarkedOnlyDigitalStopsTheExport) {
  // DG or DATA in the band text, or the dialogue's DG for a band text without a mode word:
  // no ADIF mode can be told, and the export asks for the mode in the band text.
  struct Case {
    const char* band;
    const char* dialogue_mode;
  };
  for (const Case& c : {Case{"20 DG", "CW"}, Case{"20DATA", "CW"}, Case{"20", "DG"}}) {
    ExportSettings s = fd_settings();
    export_set_text(s.mode, 4, c.dialogue_mode);
    std::vector<ExportContact> contacts = fd_contacts();
    contacts[1].band = c.band;
    // Both texts start with a known value, so the checks at the end of the loop can tell that a
    // refused export leaves its output string alone instead of emptying it or leaving half a file
    // in it.
    std::string cabrillo = "untouched", adif = "untouched";
    ExportTime created{2025, 6, 29, 2, 0, 0};
    // The third character is the terminator only for the bare "20". In that case the dialogue's DG
    // applies to every contact without a mode word, so the export already stops at the first one,
    // K1ABC. In the other cases only the second contact, G4XYZ, was given a bad band text.
    const char* want = c.band[2] == '\0' ? "Mode in BAND: K1ABC" : "Mode in BAND: G4XYZ";
    EXPECT_STREQ(export_cabrillo_text(fieldday_export, s, contacts, -1, &cabrillo), want) << c.band;
    EXPECT_STREQ(export_adif_text(fieldday_export, s, contacts, created, &adif), want) << c.band;
    EXPECT_EQ(cabrillo, "untouched");
    EXPECT_EQ(adif, "untouched");
  }
}

// The writer's output goes to a file and is read back by a parser that shares no code with it, so
// a wrong length or tag cannot cancel itself out. The frequencies are cleared, which is why the
// expected records have no freq entry.
TEST(ExportModes, DigitalModesParseBackWithAnIndependentAdifParser) {
  std::vector<ExportContact> contacts = fd_contacts();
  const char* const bands[] = {"20 FT8", "15 FT4", "6PSK31", "40RTTY"};
  // The tables in this test are indexed by the contact's position, so each needs an entry for
  // every contact that fd_contacts returns. A contact added there needs a new entry in all of
  // them.
  for (std::size_t i = 0; i < contacts.size(); ++i) {
    contacts[i].frequency = "";
    contacts[i].band = bands[i];
  }
  std::string adif;
  ASSERT_EQ(export_adif_text(fieldday_export, fd_settings(), contacts,
                             ExportTime{2025, 6, 29, 2, 0, 0}, &adif),
            nullptr);
  TempDir dir;
  dir.write("field.adi", adif);
  const char* const adif_bands[] = {"20m", "15m", "6m", "40m"};
  const char* const modes[] = {"FT8", "MFSK", "PSK", "RTTY"};
  const char* const submodes[] = {"", "FT4", "PSK31", ""};
  std::vector<AdifRecord> expected;
  for (std::size_t i = 0; i < contacts.size(); ++i) {
    const ExportContact& c = contacts[i];
    const std::string& t = c.date_time;
    // The stored time has fixed columns, with the hour at offset 11, the minute at 14 and the
    // second at 17: "Sat Jun 28 18:05:10 2025" gives 180510. The contact at index 3 was made after
    // midnight, hence its later date.
    AdifRecord rec = {{"call", c.call},
                      {"qso_date", i == 3 ? "20250629" : "20250628"},
                      {"time_on", t.substr(11, 2) + t.substr(14, 2) + t.substr(17, 2)},
                      {"band", adif_bands[i]},
                      {"mode", modes[i]},
                      {"contest_id", "ARRL-FIELD-DAY"},
                      {"station_callsign", "W1AW"},
                      {"stx_string", "2A CT"},
                      {"class", c.item(kFdClass)},
                      {"operator", c.item(kFdOperator)}};
    if (*submodes[i]) rec["submode"] = submodes[i];
    // A contact holds either a section or a country. The country, when there is one, goes into the
    // general received-exchange field, and arrl_sect is then absent, since a country is no
    // section.
    const std::string& country = c.item(kFdCountry);
    rec[country.empty() ? "arrl_sect" : "srx_string"] =
        country.empty() ? c.item(kFdSection) : country;
    expected.push_back(rec);
  }
  expect_adif_parses_to(dir.file("field.adi"),
                        {{"adif_ver", "3.1.6"},
                         {"programid", "Pellow-FD"},
                         {"programversion", "1.0"},
                         {"created_timestamp", "20250629 020000"}},
                        expected);
}

// Field Day's first contact as a Sweepstakes contact: number 12, precedence A, check 74, NH.
ExportContact ss_contact() {
  // Only the members that both contests share are taken over. The received items are set one by
  // one, because the Field Day contact holds a class, section and operator where a Sweepstakes
  // contact needs number, precedence, check and section.
  const ExportContact fd = fd_contacts()[0];
  ExportContact c;
  c.call = fd.call;
  c.frequency = fd.frequency;
  c.band = fd.band;
  c.date_time = fd.date_time;
  c.item(kSsNumber) = "12";
  c.item(kSsPrecedence) = "A";
  c.item(kSsCheck) = "74";
  c.item(kSsSection) = "NH";
  return c;
}

// Each row damages one thing in a contact that otherwise passes, so the message can only come from
// that damage. In the bad number "1O" the second character is the letter O. Both the value step
// and the whole ADIF export must give the same message, and the two undamaged contacts at the end
// show that the checks do not refuse everything.
TEST(ExportValuesTest, ValuesTheFormatsForbidStopTheExportNamingTheContact) {
  // Only a damaged or hand-edited record holds these: the export names it and writes nothing.
  struct Case {
    const char* what;
    const ExportRules* rules;
    std::function<void(ExportContact*)> spoil;
    const char* message;
  };
  const Case cases[] = {
      {"a lower-case call", &fieldday_export, [](ExportContact* c) { c->call = "k1abc"; },
       "Bad call: k1abc"},
      {"a call with a dash", &fieldday_export, [](ExportContact* c) { c->call = "K1-ABC"; },
       "Bad call: K1-ABC"},
      {"a blank call", &fieldday_export, [](ExportContact* c) { c->call = ""; }, "Bad call: "},
      {"neither section nor country", &fieldday_export,
       [](ExportContact* c) { c->item(kFdSection) = c->item(kFdCountry) = ""; },
       "Bad section: K1ABC"},
      {"a section not in the list", &sweepstakes_export,
       [](ExportContact* c) { c->item(kSsSection) = "XX"; }, "Bad section: K1ABC"},
      {"a number received that is none", &sweepstakes_export,
       [](ExportContact* c) { c->item(kSsNumber) = "1O"; }, "Bad number: K1ABC"},
      {"a blank number received", &sweepstakes_export,
       [](ExportContact* c) { c->item(kSsNumber) = ""; }, "Bad number: K1ABC"},
      {"a control byte in a country", &fieldday_export,
       [](ExportContact* c) {
         // With the section blanked the contact counts as one with a country, so the country text
         // is a value that would really be written.
         c->item(kFdSection) = "";
         // A hex escape in a C++ string runs on for as long as hex digits follow. It ends here
         // because P is not one; a letter from A to F in its place would be swallowed into the
         // byte.
         c->item(kFdCountry) = "JA\x07PAN";
       },
       "Bad text: K1ABC"},
      {"an ADIF tag in a class", &fieldday_export,
       [](ExportContact* c) { c->item(kFdClass) = "<EOR>"; }, "Bad text: K1ABC"},
      {"a byte above ASCII in an operator", &fieldday_export,
       [](ExportContact* c) { c->item(kFdOperator) = "W1\xC4W"; }, "Bad text: K1ABC"},
      {"'>' in a check", &sweepstakes_export, [](ExportContact* c) { c->item(kSsCheck) = "7>"; },
       "Bad text: K1ABC"},
  };
  for (const Case& c : cases) {
    ExportContact contact = c.rules == &sweepstakes_export ? ss_contact() : fd_contacts()[0];
    ExportSettings s = fd_settings();
    if (c.rules == &sweepstakes_export) export_set_text(s.mode, 4, "CW");
    c.spoil(&contact);
    ExportValues v;
    EXPECT_STREQ(export_contact_values(*c.rules, s, contact, &v), c.message) << c.what;
    std::string adif = "untouched";
    // A zeroed creation time is enough, because the contact is refused and no header comes out.
    EXPECT_STREQ(export_adif_text(*c.rules, s, {contact}, ExportTime{}, &adif), c.message)
        << c.what;
    EXPECT_EQ(adif, "untouched") << c.what;
  }
  // The contacts as logged pass, each in its program.
  ExportValues v;
  EXPECT_EQ(export_contact_values(sweepstakes_export, fd_settings(), ss_contact(), &v), nullptr);
  EXPECT_EQ(export_contact_values(fieldday_export, fd_settings(), fd_contacts()[0], &v), nullptr);
}

// The text has fixed columns and ends in a newline. The refused samples are an empty text, a blank
// one, an unknown month name, an hour past 23 and a day with a letter in it, so both the form and
// the range of the parts are checked.
TEST(ExportTimes, OnlyTheStoredTimeTextIsRead) {
  ExportTime t;
  ASSERT_TRUE(export_parse_time("Sat Nov 05 21:00:02 1994\n", &t));
  EXPECT_EQ(t.year, 1994);
  EXPECT_EQ(t.month, 11);
  EXPECT_EQ(t.day, 5);
  EXPECT_EQ(t.hour, 21);
  EXPECT_EQ(t.minute, 0);
  EXPECT_EQ(t.second, 2);
  for (const char* bad : {"", "                         ", "Sat Xyz 05 21:00:02 1994\n",
                          "Sat Nov 05 25:00:02 1994\n", "Sat Nov 0x 21:00:02 1994\n"})
    EXPECT_FALSE(export_parse_time(bad, &t)) << bad;
}

// The sponsor's template: each item's first and last column (1-based).
struct TemplateColumn {
  int item;
  // Both ends are inclusive, so an item is last - first + 1 characters wide: 6 to 10 is the
  // five-character frequency.
  int first, last;
};
const TemplateColumn kTemplate[] = {
    {kItemFrequency, 6, 10}, {kItemMode, 12, 13},     {kItemDate, 15, 24},  {kItemTime, 26, 29},
    {kItemMyCall, 31, 40},   {kSsSentNumber, 42, 45}, {kItemSent1, 47, 47}, {kItemSent2, 49, 50},
    {kItemSent3, 52, 54},    {kItemCall, 56, 65},     {kSsNumber, 67, 70},  {kSsPrecedence, 72, 72},
    {kSsCheck, 74, 75},      {kSsSection, 77, 79},
};

// The values are filled in directly, without export_contact_values, so the tests using them depend
// on the column layout alone and not on how a contact is read or checked.
ExportValues template_example() {
  ExportValues v;
  v[kItemFrequency] = "21042";
  v[kItemMode] = "CW";
  v[kItemDate] = "1997-11-01";
  v[kItemTime] = "2102";
  v[kItemMyCall] = "N5KO";
  v[kSsSentNumber] = "3";
  v[kItemSent1] = "B";
  v[kItemSent2] = "74";
  v[kItemSent3] = "STX";
  v[kItemCall] = "K9ZO";
  v[kSsNumber] = "2";
  v[kSsPrecedence] = "A";
  v[kSsCheck] = "69";
  v[kSsSection] = "IL";
  return v;
}

TEST(SweepstakesLine, EveryItemStandsInTheColumnsOfTheTemplate) {
  const ExportRules& r = sweepstakes_export;
  const ExportValues v = template_example();
  const std::string line = export_qso_line(r.columns, r.column_count, v);
  EXPECT_EQ(line, "QSO: 21042 CW 1997-11-01 2102 N5KO          3 B 74 STX K9ZO          2 A 69 IL");
  // The line is not padded after its last item: "IL" ends in column 78, while the section's
  // columns run to 79. Filling up to 80 lets every cell be cut at its full width.
  const std::string padded = line + std::string(80 - line.size(), ' ');
  EXPECT_EQ(padded.substr(0, 4), "QSO:");
  for (const TemplateColumn& c : kTemplate) {
    // The template counts columns from 1 and substr from 0, hence the - 1. The call at 56 to 65 is
    // cut from offset 55 with a width of 10.
    const std::string cell = padded.substr(static_cast<std::size_t>(c.first - 1),
                                           static_cast<std::size_t>(c.last - c.first + 1));
    const std::string value = v[c.item];
    // The frequency and the two contact numbers stand at the right of their columns and everything
    // else at the left. The sent number 3 in columns 42 to 45 must therefore read as three blanks
    // and the digit.
    const bool right = c.item == kItemFrequency || c.item == kSsSentNumber || c.item == kSsNumber;
    const std::string want = right ? std::string(cell.size() - value.size(), ' ') + value
                                   : value + std::string(cell.size() - value.size(), ' ');
    EXPECT_EQ(cell, want) << "item " << c.item << " at columns " << c.first << "-" << c.last;
    // Zero-based, first - 2 is the column just before the item. For the frequency, which starts in
    // column 6, that is index 4, the blank after "QSO:".
    EXPECT_EQ(padded[static_cast<std::size_t>(c.first - 2)], ' ') << "blank before " << c.first;
  }
  // The table has exactly the template's items, in its order.
  ASSERT_EQ(r.column_count, static_cast<int>(std::size(kTemplate)));
  for (int i = 0; i < r.column_count; ++i) EXPECT_EQ(r.columns[i].item, kTemplate[i].item);
}

TEST(SweepstakesLine, ALongCallIsWrittenWholeAndMovesTheRestRight) {
  const ExportRules& r = sweepstakes_export;
  for (ExportItem item : {kItemMyCall, kItemCall}) {
    ExportValues v = template_example();
    v[item] = "KP4/N2ABCDE";  // 11 characters in a 10-column item
    const std::string line = export_qso_line(r.columns, r.column_count, v);
    const std::string normal = export_qso_line(r.columns, r.column_count, template_example());
    EXPECT_NE(line.find(" KP4/N2ABCDE "), std::string::npos) << line;
    // The call is one character too long for its column, so the line grows by exactly one and the
    // call is not cut.
    EXPECT_EQ(line.size(), normal.size() + 1) << line;
    // The last 12 characters are the received number, precedence, check and section, "   2 A 69
    // IL". They must come out unchanged, only one column further right, whichever of the two calls
    // is the long one.
    EXPECT_EQ(line.substr(line.size() - 12), normal.substr(normal.size() - 12)) << line;
  }
}

// A contest of other items than the two programs': a zone (one token), a name (a text with
// blanks) and a value derived from both.
constexpr int kZone = kItemContest;
constexpr int kName = kItemContest + 1;
constexpr int kZoneName = kItemContest + 2;

TEST(ContestItems, AContestsOwnItemsGoWhereItsTableSays) {
  // A column is given by its item, its width and whether it is set to the right. A width of 0
  // means the value is written as it is. K1ABC filled to 10, a blank and the zone in 3 columns
  // give the eight blanks before the 5 in the line expected below.
  static const ExportColumn columns[] = {
      {kItemCall, 10, false}, {kZone, 3, true}, {kZoneName, 0, false}};
  static const ExportAdifField fields[] = {
      {kName, "NAME"}, {kZone, "CQZ"}, {kItemSentExchange, "STX_STRING"}};
  // The rules are copied, so the changes below stay in this test and leave the shared Field Day
  // rules alone. Whatever is not replaced, such as the settings' sent exchange, still works as in
  // Field Day.
  ExportRules rules = fieldday_export;
  rules.columns = columns;
  rules.column_count = 3;
  rules.adif_fields = fields;
  rules.adif_count = 3;
  // Bit n stands for the item kItemContest + n. The name is item 1 of this contest, so the mask is
  // 2; that bit is what lets the name keep its blanks while the zone stays a single token.
  rules.text_items = 1u << (kName - kItemContest);
  // The check returns only the words of the problem, or null when there is none. The export adds
  // the colon and the call, giving "Bad zone: K1ABC".
  rules.contact_problem = [](const ExportContact& c) -> const char* {
    return c.item(kZone).empty() ? "Bad zone" : nullptr;
  };
  // The derived value is built from other values, so it needs the zone and the name to be in place
  // already. Here "5" and "Ann  Lee" give "5/Ann  Lee".
  rules.derive_values = [](ExportValues* v) { (*v)[kZoneName] = (*v)[kZone] + "/" + (*v)[kName]; };
  ExportContact c;
  c.call = "K1ABC";
  c.frequency = "14025";
  c.band = "20";
  c.date_time = "Sat Jun 28 18:05:10 2025\n";
  c.item(kZone) = "5";
  c.item(kName) = "Ann  Lee";
  ExportValues v;
  ASSERT_EQ(export_contact_values(rules, fd_settings(), c, &v), nullptr);
  EXPECT_EQ(v[kName], "Ann  Lee") << "a text keeps its inner blanks";
  EXPECT_EQ(export_qso_line(rules.columns, rules.column_count, v),
            "QSO: K1ABC        5 5/Ann  Lee");
  std::string adif;
  ASSERT_EQ(export_adif_text(rules, fd_settings(), {c}, ExportTime{2025, 6, 29, 2, 0, 0}, &adif),
            nullptr);
  // The contest's fields follow the shared ones in the order of its table. The length counts the
  // bytes of the value, both inner blanks included, so "Ann  Lee" is 8.
  EXPECT_NE(adif.find("<STATION_CALLSIGN:4>W1AW <NAME:8>Ann  Lee <CQZ:1>5 <STX_STRING:5>2A CT "
                      "<EOR>"),
            std::string::npos)
      << adif;
  // The contest's own check names the contact; a byte no file may hold in its item too.
  c.item(kZone) = "";
  EXPECT_STREQ(export_contact_values(rules, fd_settings(), c, &v), "Bad zone: K1ABC");
  // The zone is put right again first, so that the tag in the name is the only thing left to
  // object to.
  c.item(kZone) = "5";
  c.item(kName) = "Ann<EOR>";
  EXPECT_STREQ(export_contact_values(rules, fd_settings(), c, &v), "Bad text: K1ABC");
}

TEST(FieldDayLine, CallsClassAndSectionArePaddedAndACountryIsDx) {
  const ExportRules& r = fieldday_export;
  ExportSettings s = fd_settings();
  const std::vector<ExportContact> contacts = fd_contacts();
  std::vector<std::string> lines;
  for (const ExportContact& c : contacts) {
    ExportValues v;
    ASSERT_EQ(export_contact_values(r, s, c, &v), nullptr) << c.call;
    lines.push_back(export_qso_line(r.columns, r.column_count, v));
  }
  // Calls are filled to 13 characters and followed by a blank, which puts nine blanks between
  // K1ABC and its class.
  EXPECT_EQ(lines[0], "QSO: 14025 CW 2025-06-28 1805 W1AW          2A  CT  K1ABC         3F  NH");
  EXPECT_EQ(lines[1].substr(lines[1].size() - 2), "DX") << "a country";
  EXPECT_EQ(lines[2].substr(0, 14), "QSO: 144 FM 20") << "2 m by its designator, FM by its band";
  EXPECT_EQ(lines[3].substr(0, 14), "QSO: 7000 CW 2") << "a band only: its lower edge";
  // A call longer than 13 characters keeps one blank after it.
  ExportContact long_call = contacts[0];
  long_call.call = "VE3/KP4ABCDEFG";
  ExportValues v;
  ASSERT_EQ(export_contact_values(r, s, long_call, &v), nullptr);
  EXPECT_NE(export_qso_line(r.columns, r.column_count, v).find("VE3/KP4ABCDEFG 3F  NH"),
            std::string::npos);
}

TEST(FieldDayFiles, MatchTheGoldenFilesByte_for_byte) {
  const ExportRules& r = fieldday_export;
  std::string cabrillo, adif;
  ASSERT_EQ(export_cabrillo_text(r, fd_settings(), fd_contacts(), -1, &cabrillo), nullptr);
  // The creation time is passed in and not taken from the clock, so the ADIF header is the same on
  // every run and can be compared byte for byte.
  ExportTime created{2025, 6, 29, 2, 0, 0};
  ASSERT_EQ(export_adif_text(r, fd_settings(), fd_contacts(), created, &adif), nullptr);
  EXPECT_EQ(cabrillo, read_fixture("export/field.log"));
  EXPECT_EQ(adif, read_fixture("export/field.adi"));
}

TEST(FieldDayFiles, ParseBackWithAnIndependentAdifParser) {
  std::string adif;
  ASSERT_EQ(export_adif_text(fieldday_export, fd_settings(), fd_contacts(),
                             ExportTime{2025, 6, 29, 2, 0, 0}, &adif),
            nullptr);
  TempDir dir;
  dir.write("field.adi", adif);
  // Every field of every record, from the contacts as the log holds them.
  const char* const dates[] = {"20250628", "20250628", "20250628", "20250629"};
  const char* const bands[] = {"20m", "15m", "2m", "40m"};  // what the band texts stand for
  // An empty entry means that the log has no frequency for the contact. The freq key is then left
  // out of the expected record, even though the band is known.
  const char* const freqs[] = {"14.025", "", "146.52", ""};
  const char* const modes[] = {"CW", "CW", "FM", "CW"};
  std::vector<AdifRecord> expected;
  const std::vector<ExportContact> contacts = fd_contacts();
  for (std::size_t i = 0; i < contacts.size(); ++i) {
    const ExportContact& c = contacts[i];
    const std::string& t = c.date_time;
    AdifRecord rec = {{"call", c.call},
                      {"qso_date", dates[i]},
                      {"time_on", t.substr(11, 2) + t.substr(14, 2) + t.substr(17, 2)},
                      {"band", bands[i]},
                      {"mode", modes[i]},
                      {"contest_id", "ARRL-FIELD-DAY"},
                      {"station_callsign", "W1AW"},
                      {"stx_string", "2A CT"},
                      {"class", c.item(kFdClass)},
                      {"operator", c.item(kFdOperator)}};
    if (*freqs[i]) rec["freq"] = freqs[i];
    const std::string& country = c.item(kFdCountry);
    rec[country.empty() ? "arrl_sect" : "srx_string"] =
        country.empty() ? c.item(kFdSection) : country;
    expected.push_back(rec);
  }
  expect_adif_parses_to(dir.file("field.adi"),
                        {{"adif_ver", "3.1.6"},
                         {"programid", "Pellow-FD"},
                         {"programversion", "1.0"},
                         {"created_timestamp", "20250629 020000"}},
                        expected);
}

// The two swaps turn the four contacts round, so the sort has real work to do. N1ABC at 01:15 must
// come last because the date counts before the hour. K2SAME was appended at the end with the stamp
// of G4XYZ and must stay behind it, which only a stable sort ensures.
TEST(FieldDayOrder, ContactsGoByTheirTimeStampsEqualOnesAsTheyCame) {
  std::vector<ExportContact> contacts = fd_contacts();  // 18:05, 19:30, 20:00, 01:15 next day
  std::swap(contacts[0], contacts[3]);
  std::swap(contacts[1], contacts[2]);
  ExportContact same = contacts[2];  // a second contact stamped 19:30:00
  same.call = "K2SAME";
  contacts.push_back(same);
  export_order_by_time(&contacts);
  std::vector<std::string> calls;
  for (const ExportContact& c : contacts) calls.push_back(c.call);
  EXPECT_EQ(calls, (std::vector<std::string>{"K1ABC", "G4XYZ", "K2SAME", "W1XYZ", "N1ABC"}));
}

TEST(ExportValuesTest, AContactWithoutBandOrWithABadStampIsNotWritten) {
  ExportContact c = fd_contacts()[0];
  ExportValues v;
  // Both texts have to be blank for this message, since either one alone could give the band.
  c.frequency = "";
  c.band = "";
  EXPECT_STREQ(export_contact_values(fieldday_export, fd_settings(), c, &v), "No band: K1ABC");
  c = fd_contacts()[0];
  c.date_time = "Xyz";
  EXPECT_STREQ(export_contact_values(fieldday_export, fd_settings(), c, &v), "Bad date: K1ABC");
  // A frequency and a band that disagree: neither is chosen.
  c = fd_contacts()[0];
  c.frequency = "14040";
  c.band = "15";
  EXPECT_STREQ(export_contact_values(fieldday_export, fd_settings(), c, &v),
               "Freq off band: K1ABC");
  // Bytes a file line cannot hold stop the export; the message shows them as '?'.
  c = fd_contacts()[0];
  // The newline and the blank are each replaced by one '?', so the message stays on one line and
  // still shows where the bad characters stand.
  c.call = "K1\nA B";
  EXPECT_STREQ(export_contact_values(fieldday_export, fd_settings(), c, &v), "Bad call: K1?A?B");
}

TEST(ExportSections, OnlyACellOfTheSectionGridIsASection) {
  ASSERT_TRUE(read_section_file(data_path("section.dat").c_str()));
  // The text must match a cell exactly. Nothing is trimmed and no beginning of a name is enough,
  // so " CT" and "C" are refused below.
  for (const char* s : {"CT", "EMA", "NH", "ONS"}) EXPECT_TRUE(export_section_in_grid(s)) << s;
  for (const char* s : {"ENGLAND", "XYZ", "", " CT", "C"})
    EXPECT_FALSE(export_section_in_grid(s)) << s;
}

TEST(ExportChecks, EachSettingIsCheckedAndNamesItsField) {
  struct Case {
    int field;
    const char* value;
    int want_field;
    const char* message;
  };
  const Case cases[] = {
      {kFieldFiles, "X", kFieldFiles, "Files: C, A or B."},
      {kFieldMode, "SSX", kFieldMode, "Mode: CW PH FM RY DG"},
      {kFieldPower, "", kFieldPower, "Power: QRP LOW HIGH"},
      {kFieldOperator, "SINGLE", kFieldOperator, "SINGLE-OP MULTI-OP CHECKLOG"},
      {kFieldTransmitter, "", kFieldTransmitter, "ONE TWO LIMITED UNLIMITED"},
      {kFieldCall, "", kFieldCall, "Type the station CALL."},
      {kFieldSent + 1, "", kFieldSent + 1, "Type the exchange sent."},
  };
  for (const Case& c : cases) {
    ExportSettings s = fd_settings();
    // The pointers stand in the order of the kField numbers, because the case's field is used as
    // the index. The two parts of the sent exchange come last, so kFieldSent + 1 reaches
    // s.sent[1].
    char* buffers[] = {s.files,       s.mode, s.power,   s.op_category,
                       s.transmitter, s.call, s.sent[0], s.sent[1]};
    // The length of the present text is taken as the width of the field, which relies on
    // fd_settings filling each field to its full width.
    const int width = static_cast<int>(std::strlen(buffers[c.field]));
    export_set_text(buffers[c.field], width, c.value);
    // Starting from -1, which is no field, shows whether the check really reported one.
    int field = -1;
    EXPECT_STREQ(export_check_settings(fieldday_export, s, &field), c.message) << c.value;
    EXPECT_EQ(field, c.want_field) << c.value;
  }
  int field = 0;
  EXPECT_EQ(export_check_settings(fieldday_export, fd_settings(), &field), nullptr);
}

}  // namespace

// The Field Day log sheet and dupe sheet: headers, underline, contact lines and footers, built
// as byte strings from the patterns of the printed forms.
#include "fieldday/fd_print.h"

#include <cstdio>
#include <cstring>

#include "shell/options.h"
#include "shell/startup.h"

namespace fieldday {

namespace {

constexpr char kEsc = 0x1B;
constexpr char kLine = static_cast<char>(0xC4);  // a horizontal line in CP437
constexpr char kFormFeed = 0x0C;
constexpr const char* kColumnTitles =
    "Band   Date    On/Off  Time    Station     Exch    Section or Country\n";
constexpr int kUnderlineGroups[] = {4, 7, 6, 5, 11, 4, 26};

// snprintf into a string of any length.
template <typename... Args>
std::string format(const char* pattern, Args... args) {
  const int n = std::snprintf(nullptr, 0, pattern, args...);
  std::string out(static_cast<std::size_t>(n > 0 ? n : 0), '\0');
  std::snprintf(out.data(), out.size() + 1, pattern, args...);
  return out;
}

std::string sequence(int code) {
  return std::string{kEsc, printer_codes[code][0]};
}

// "Page %i" with emphasis on and off, the codes written with ESC as the footers do.
std::string page_number(int page) {
  return sequence(2) + format("Page %i", page) + sequence(3);
}

}  // namespace

PrintCodes print_codes(bool to_file) {
  if (to_file) return {};
  return {sequence(2), sequence(3), sequence(0), sequence(1)};
}

std::string underline(const PrintCodes& codes) {
  std::string out = "\r";
  bool first = true;
  for (int length : kUnderlineGroups) {
    if (!first) out += "  ";
    out.append(static_cast<std::size_t>(length), kLine);
    first = false;
  }
  return out + format("%s\n\n", codes.emphasis_off.c_str());
}

std::string log_header(int page, bool to_printer, const PrintCodes& codes) {
  std::string out;
  if (page == 1 && to_printer) {
    out += format("\r%sPellow-FD Software%s\n\n\n", codes.condensed_on.c_str(),
                  codes.condensed_off.c_str());
    out += format("\r\t\t\t %sA R R L   F I E L D   D A Y\n\n\n\rCALL USED: %s",
                  codes.emphasis_on.c_str(), call_used);
    out += "\n\n\rSENT:   EXCHANGE   SECTION\t\t\t\t  CW [ ]  PHONE [ ]\n\r\t";
    out.append(8, kLine);
    out += "   ";
    out.append(8, kLine);
    out += format("\n\r\t  %.3s\t     %s\n", mine.my_exchange, mine.my_section);
    out += std::string("\r\n\n\r") + kColumnTitles;
  } else {
    out += format("\r%s\r", codes.emphasis_on.c_str()) + kColumnTitles;
  }
  return out + underline(codes);
}

std::string dupe_header(int page, const PrintCodes& codes) {
  std::string out;
  if (page == 1) out += kFormFeed;
  out += format("\n\r\t\t    %sD U P  S H E E T  -  Sorted by Station", codes.emphasis_on.c_str());
  out += std::string("\n\n\r") + kColumnTitles;
  return out + underline(codes);
}

void print_date_parts(const char* date_time, std::string* date, std::string* hhmm) {
  // Day name, month, day, time and year, separated by blanks.
  char text[32] = {};
  std::snprintf(text, sizeof text, "%.25s", date_time);
  char* parts[5] = {};
  int n = 0;
  char* save = nullptr;
  for (char* p = strtok_r(text, " \n", &save); p && n < 5; p = strtok_r(nullptr, " \n", &save))
    parts[n++] = p;
  if (n < 5) {
    *date = "       ";
    *hhmm = "     ";
    return;
  }
  const std::size_t year_length = std::strlen(parts[4]);
  const char* year = year_length >= 2 ? parts[4] + year_length - 2 : parts[4];
  *date = format("%s%s%s", parts[2], parts[1], year);
  *hhmm = format("%.5s", parts[3]);
}

std::string qso_line(const FieldDayQso& q, bool dupe) {
  std::string date, hhmm;
  print_date_parts(q.date_time, &date, &hhmm);
  const char* on_off = dupe ? "   " : q.on_off;
  std::string out =
      format("\r %.3s  %.7s   %3.3s    %.5s", q.band, date.c_str(), on_off, hhmm.c_str());
  out += format("  %.11s  %.3s   %s\n", q.call, q.exchange, q.section);
  if (!dupe) out += "\n";
  return out;
}

std::string log_page_footer(int page) {
  return "\r\t\t\t\t   " + page_number(page) + kFormFeed;
}

std::string dupe_page_footer(int page) {
  return end_footer(page) + kFormFeed;
}

std::string end_footer(int page) {
  return "\r\t\t\t\t   \n" + page_number(page);
}

}  // namespace fieldday

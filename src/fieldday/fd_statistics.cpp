// Field Day as the rates and the Statistics window see it.
#include "fieldday/fd_statistics.h"

#include <cstring>
#include <string>

#include "fieldday/fd_record.h"
#include "fieldday/fd_score.h"

namespace fieldday {

namespace {

template <std::size_t N>
std::string text_of(const char (&buffer)[N]) {
  std::string v(buffer, strnlen(buffer, N));
  const std::size_t a = v.find_first_not_of(' ');
  if (a == std::string::npos) return "";
  return v.substr(a, v.find_last_not_of(' ') - a + 1);
}

// The band and mode class as the score counts them; a band the score does not know is named
// as typed.
void read_contact(aids::StatContact* out) {
  const std::string band = text_of(qso.band);
  const ContactClass c = fd_classify(text_of(qso.frequency), band, text_of(mine.my_mode));
  out->band = fd_band_name(c);
  if (out->band.empty()) out->band = band;
  out->mode = fd_mode_name(c.mode);
  out->points = fd_qso_points(c.mode);
}

const char* const kLimitLines[] = {
    "Field Day lasts 27 hours; a group that began to set up before the",
    "start may operate 24 of them, from its first QSO on. Pellow-FD",
    "assumes it did: 24 hours from the first QSO, time off included.",
    nullptr,
};

}  // namespace

const StatisticsRules statistics = {
    .rate_row = 13,
    .limit = {.consecutive = true,
              .allowed_seconds = 24 * 3600,
              .off_seconds = 30 * 60,
              .warn_seconds = 23 * 3600 + 30 * 60},
    .limit_lines = kLimitLines,
    .by_mode = true,
    .read_contact = read_contact,
    // The claimed score (power, bonuses) joins here.
    .score_lines = nullptr,
};

}  // namespace fieldday

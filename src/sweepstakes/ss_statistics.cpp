// The Sweepstakes as the rates and the Statistics window see it.
#include "sweepstakes/ss_statistics.h"

#include <cstring>
#include <string>

#include "sweepstakes/qso_record.h"
#include "sweepstakes/score.h"

namespace {

// The band as typed, without its blanks.
std::string band_of(const char* text, std::size_t size) {
  std::string band(text, strnlen(text, size));
  const std::size_t a = band.find_first_not_of(' ');
  if (a == std::string::npos) return "";
  return band.substr(a, band.find_last_not_of(' ') - a + 1);
}

void read_contact(aids::StatContact* out) {
  out->band = band_of(qso.band, sizeof qso.band);
  out->mode.clear();  // one mode for the whole contest
  out->points = qso.points[0] == '0' ? 0 : static_cast<int>(kPointsPerContact);
}

const char* const kLimitLines[] = {
    "The Sweepstakes lasts 30 hours; a station may operate 24 of them.",
    "Time off: stretches of 30 minutes or more without a QSO.",
    nullptr,
};

}  // namespace

const StatisticsRules sweepstakes_statistics = {
    .rate_row = 14,
    .limit = {.consecutive = false,
              .allowed_seconds = 24 * 3600,
              .off_seconds = 30 * 60,
              .warn_seconds = 23 * 3600 + 30 * 60},
    .limit_lines = kLimitLines,
    .by_mode = false,
    .read_contact = read_contact,
    .score_lines = nullptr,
    .read_back_in_time = nullptr,  // the entry numbers go up with time
};

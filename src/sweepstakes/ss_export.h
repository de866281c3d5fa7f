// The Sweepstakes export table: contest names per mode, the Cabrillo QSO-line columns of the
// sponsor's template, the ADIF fields, and how a contact and the exchange sent are read from
// the Sweepstakes record and the mine entry.
#pragma once

#include "review/export.h"

// The items of a Sweepstakes contact after those every contact has.
inline constexpr int kSsSentNumber = kItemContest;      // the serial number sent to this station
inline constexpr int kSsNumber = kItemContest + 1;      // its serial number
inline constexpr int kSsPrecedence = kItemContest + 2;  //
inline constexpr int kSsCheck = kItemContest + 3;       //
inline constexpr int kSsSection = kItemContest + 4;     // its section
inline constexpr int kSsPoints =
    kItemContest + 5;  // "0" when the contact does not count for the score

extern const ExportRules sweepstakes_export;  // what " Export QSOs " writes for Pellow-SS

// The Field Day export table: contest names, the QSO-line columns (one blank between items,
// calls padded to 13, class and section to 3), the ADIF fields of the exchange, the contact
// read from the Field Day record and the exchange sent from its mine entry.
#pragma once

#include "review/export.h"

// The items of a Field Day contact after those every contact has.
inline constexpr int kFdClass = kItemContest;            // its class
inline constexpr int kFdSection = kItemContest + 1;      // its section ("" for a country)
inline constexpr int kFdCountry = kItemContest + 2;      // its country ("" for a section)
inline constexpr int kFdOperator = kItemContest + 3;     // the operator who made the contact
inline constexpr int kFdSectionOrDx = kItemContest + 4;  // its section, or DX for a country

extern const ExportRules fieldday_export;  // what " Export QSOs " writes for Pellow-FD

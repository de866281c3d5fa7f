// The Sweepstakes export table: contest names per mode, the Cabrillo QSO-line columns of the
// sponsor's template, the ADIF fields, and how a contact and the exchange sent are read from
// the Sweepstakes record and the mine entry.
#pragma once

#include "review/export.h"

extern const ExportRules sweepstakes_export;  // what " Export QSOs " writes for Pellow-SS

// The Field Day export table: contest names, the QSO-line columns (one blank between items,
// calls padded to 13, class and section to 3), the ADIF fields of the exchange, the contact
// read from the Field Day record and the exchange sent from its mine entry.
#pragma once

#include "review/export.h"

extern const ExportRules fieldday_export;  // what " Export QSOs " writes for Pellow-FD

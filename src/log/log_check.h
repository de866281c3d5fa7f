// The start-up check of the record files: a file the program did not close cleanly, or whose
// first reads fail, is walked in full; a damaged one is offered for rebuilding in a box the
// operator answers, and the count of what was kept is shown until a key is pressed.
#pragma once

#include "recfile/keyfile.h"

// Checks the open record file `file` (named `name`, records of `table`; `noun` names its records
// in the boxes, "contacts"). Sound: returns at once. Damaged: the operator is told how many
// records can be read and how many cannot, and asked to rebuild it (the damaged file kept as
// the name with ".bad"). Rebuilt: the file is open again and the counts are shown until a key.
// Refused or impossible: the program ends with a message, the file left as it is.
void check_record_file(KeyFile* file, const char* name, const FieldDesc* table, const char* noun);
// True when the start-up found the log not closed cleanly or damaged: figures kept in its
// indexes (the last entry number) are then taken from every readable contact instead.
bool log_check_suspect();

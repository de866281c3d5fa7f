// The start-up check of the record files: each is walked in full (a large one only after an
// unclean close or when its first reads fail); a damaged one is offered for rebuilding in a box
// the operator answers, and the count of what was kept is shown until a key is pressed.
#pragma once

#include "recfile/keyfile.h"

// Checks the open record file `file` (named `name`, records of `table`; `noun` names its records
// in the boxes, "contacts"). Sound: returns. Damaged: the operator is told how many records
// can be read and how many cannot, and asked to rebuild it (the damaged file kept as the name
// with ".bad"); n goes on with the file as it is. Rebuilt: the file is open again and the
// counts are shown until a key. A rebuild that cannot be done ends the program with a
// message, the file left as it is.
void check_record_file(KeyFile* file, const char* name, const FieldDesc* table, const char* noun);
// True when the start-up found the log not closed cleanly or damaged: figures kept in its
// indexes (the last entry number) are then taken from every readable contact instead.
bool log_check_suspect();

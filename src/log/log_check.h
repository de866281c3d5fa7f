// The start-up check of the record files: each is walked in full (a large one only after an
// unclean close or when its first reads fail); a damaged one is offered for rebuilding in a box
// the operator answers, and the count of what was kept is shown until a key is pressed. The
// start-up's reads of the log go through here too: a read that fails is tried again, and one
// that keeps failing is told as a read error or as damage, never taken for an empty log.
#pragma once

#include "recfile/keyfile.h"

// Opens the record file `name` at start-up after kf_open failed although the file is there:
// an open that failed on a read is tried again; a file that does not open is shown as damaged
// in the box with the rebuild offered (a file under 28 bytes too); a file that is not a record
// file at all, one that cannot be opened and one that cannot be read end the program with a
// sentence naming it, the file left as it is. Returns only with the file open.
void open_damaged_record_file(KeyFile* file, const char* name, const FieldDesc* table,
                              const char* noun);
// Checks the open record file `file` (named `name`, records of `table`; `noun` names its records
// in the boxes, "contacts"). Sound: returns. Damaged: the operator is told how many records
// can be read and how many cannot, and asked to rebuild it (the damaged file kept as the name
// with ".bad"); n goes on with the file as it is, unless one of its indexes cannot be read
// (it would pass for a log with fewer contacts, or none). Rebuilt: the file is open again and
// the counts are shown until a key. A rebuild that cannot be done ends the program with a
// message, the file left as it is. A journal found damaged when the file was opened is told
// in the box too: how many of its records could not be replayed, and the name it is kept under.
void check_record_file(KeyFile* file, const char* name, const FieldDesc* table, const char* noun);
// True when the start-up found the log not closed cleanly or damaged: figures kept in its
// indexes (the last entry number) are then taken from every readable contact instead.
bool log_check_suspect();
// True when the start-up found `file` damaged and the operator chose to go on with it: its
// records that cannot be read are then passed over by the counts.
bool log_damage_kept(const KeyFile* file);
// A pass of the start-up over the checked record file `file` through its indexes (reading the
// last contact, counting the score): `pass` returns 0, or the code of a read that failed (not
// -1, which is the end of an index). A pass that fails is run again; one that keeps failing
// makes the file be checked in full when it was not yet: damage shows the box, and a rebuilt
// file is passed over again. Otherwise the program ends with a sentence naming the file and
// `what` could not be read ("the last contact"): a read error, or damage the operator chose to
// keep. Returns once the pass has succeeded.
void log_startup_pass(KeyFile* file, const char* name, const FieldDesc* table, const char* noun,
                      const char* what, int (*pass)());

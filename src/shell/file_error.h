// Record-file failures told in words: which file, what happened, what was not done and what
// the operator can do, in a red box that waits for a key (F1 there lists every error code).
#pragma once

// What a record-file result code means, in a few words ("Disk full", "Write error", ...).
const char* file_error_words(int code);
// What the operator can do about it, in one line of at most 52 characters.
const char* file_error_advice(int code);
// True when a record could not be read because its own bytes are damaged (its body missing,
// out of order, too long, of another table or failing its checksum), not because the disk
// failed: it stays unreadable, and a search of the log passes over it.
bool file_error_damaged_record(int code);
// Shows the box for a failed operation on `file`: the error, `consequence` (for example
// "The contact was NOT saved.") and the advice, with the high beep; waits for a key. The
// screen under it (the form the operator filled in) is left as it was.
void show_file_error(const char* file, int code, const char* consequence);

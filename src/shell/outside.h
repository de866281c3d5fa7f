// Leaving the program's screen for an outside program and coming back to it: the DOS shell and
// the document viewer for the manual and the print results.
#pragma once

// Closes the operating-time account, tells the companion program, keeps a copy of the whole
// screen and hides the cursor.
void screen_leave();
// Tells the companion program (which restarts the operating period while the contest runs)
// and puts the screen kept by screen_leave back cell for cell.
void screen_back();
// True between screen_leave and screen_back: the screen is not the program's windows.
bool screen_away();
// The " DOS Shell " item: the command interpreter on a cleared screen until the operator types
// "exit"; then the start-up directory, the screen and the title line come back.
void dos_shell(int title, int item);
// The " Manual " (title 2) and " View Results " items: the outside viewer on manual.doc or on
// the program's print results (printss.dat); a missing document gives a message instead.
void view_document(int title, int item);

// The settings that reach into the log's own screen: the working windows rebuilt in a new
// colour scheme, and the Alt+F4 dialogue that gives the shown contact another date and time.
#pragma once

#include <ctime>

// Closes the QSO, sections-worked and notepad windows and builds them anew in the colour
// scheme now set, keeping what the form shows (the contact, the figures, the next number).
void rebuild_main_screen();
// Alt+F4 in QSO entry: asks for a date (MM-DD-YY) and a time (HH:MM); F2 sets the clock to
// that moment, runs the stamped change of the shown contact (change_stamped_qso) and
// puts the clock back. Years 80-99 are 1980-1999, 00-79 are 2000-2079.
void change_date_time();
// The moment the dialogue's buffers name (date "MMDDYY", time "HHMM"), one second past the
// minute, as the clock's broken-down time; hours up to 24 and minutes up to 60 carry over.
void date_time_moment(const char* date, const char* time, std::tm* out);

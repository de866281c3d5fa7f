// The QSO entry activity of the main loop and of the menu bar.
#pragma once

// Runs QSO entry until it sets screen_mode: 0 on Esc, 'C' on F10.
void run_qso_entry();

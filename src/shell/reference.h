// The reference screens of the Facts menu: full-screen pages kept as 4000-byte video images in
// screens.scr, shown by a page viewer (PgUp, PgDn, Esc) from four subject lists and the About
// item.
#pragma once

#include <cstdint>

inline constexpr int kScreenImageBytes = 4000;  // one image: 25 rows x 80 cells x 2 bytes
inline constexpr int kScreenImages = 70;        // images 0..69 in use
inline constexpr int kAboutImage = 69;

extern std::int32_t screens_image;  // the image shown (first image of the subject's page 1..)
extern std::int32_t screens_pages;  // pages of the subject shown
extern std::int16_t screens_page;   // the page shown, from 1

// Opens screens.scr for the viewer (read-only); false when it is missing. A file that is not a
// whole number of images, or too short to hold all 70, is kept closed and reported as damaged.
bool screens_open();
// Closes screens.scr.
void screens_close();
// The page viewer: shows screens_image as page `first_page` of screens_pages, PgUp and PgDn
// move through the subject (a beep at either end), any other key but Esc beeps; Esc gives the
// screen back. Returns the last page shown (1 after a message when the file cannot be used).
int show_screens(int first_page);

// The Facts items: " Band Layout ", " Dist/Prefix ", " Reference ", " Component " open their
// subject lists; " About " shows its page.
void band_layout(int title, int item);
void dist_prefix(int title, int item);
void reference_list(int title, int item);
void component_list(int title, int item);
void about_page(int title, int item);

// The reference screens: the subject lists of the Facts menu, the About page and the page
// viewer over screens.scr. Each page is a verbatim copy of the text page; the viewer leaves
// the program's screen the way the outside programs do, so the time spent reading is not
// counted as operating time.
#include "shell/reference.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "screen/help.h"
#include "screen/video.h"
#include "screen/window.h"
#include "shell/menu.h"
#include "shell/message.h"
#include "shell/outside.h"
#include "shell/settings.h"

std::int32_t screens_image = 0;
std::int32_t screens_pages = 1;
std::int16_t screens_page = 1;

namespace {

constexpr int kBandPages = 18;

int screens_fd = -1;           // screens.scr while a list or the About page is open
bool screens_damaged = false;  // the file is there but not a set of 70 images

// One subject of a list: its line and its images.
struct Subject {
  const char* line;
  int first_image;
  int pages;
};

struct SubjectList {
  int height;       // of the window
  int title_col;    // first title cell painted
  int title_cells;  // cells painted
  const Subject* subjects;
  int count;
  bool band_set;  // every line is one page of a single subject of all the images
};

constexpr Subject kBands[] = {
    {" Type of Emission", 0, kBandPages},  {" 160 Meters", 1, kBandPages},
    {"  80 Meters", 2, kBandPages},        {"  40 Meters", 3, kBandPages},
    {"  30 Meters", 4, kBandPages},        {"  20 Meters", 5, kBandPages},
    {"  17 Meters", 6, kBandPages},        {"  15 Meters", 7, kBandPages},
    {"  12 Meters", 8, kBandPages},        {"  10 Meters", 9, kBandPages},
    {"   6 Meters", 10, kBandPages},       {"   2 Meters", 11, kBandPages},
    {"   1.25 Meters", 12, kBandPages},    {"  70 Centimeters", 13, kBandPages},
    {"  33 Centimeters", 14, kBandPages},  {"  23 Centimeters", 15, kBandPages},
    {"  23+ Centimeters", 16, kBandPages}, {"  Canadian", 17, kBandPages},
};
constexpr Subject kDistPrefix[] = {
    {"  Prefix", 18, 7}, {"  Continents", 25, 1}, {"  Time", 26, 2}, {"  Distance", 28, 1}};
constexpr Subject kReference[] = {
    {"  Q-Signals", 29, 3},        {"  3rd Party", 32, 1}, {"  Bureaus", 33, 4},
    {"  Contests", 37, 1},         {"  RST", 38, 1},       {"  SWR", 39, 1},
    {"  Packet/RTTY/SSTV", 40, 2}, {"  Nets", 42, 13},
};
constexpr Subject kComponent[] = {
    {"  Transistor", 55, 6}, {"  Xmit Tubes", 61, 3}, {"  Coax", 64, 1},
    {"  Wire", 65, 2},       {"  Resistor", 67, 1},   {"  Conversion", 68, 1},
};

template <int N>
constexpr SubjectList list_of(int height, int col, int cells, const Subject (&s)[N], bool band) {
  return {height, col, cells, s, N, band};
}
constexpr SubjectList kBandList = list_of(20, 5, 11, kBands, true);
constexpr SubjectList kDistList = list_of(6, 5, 11, kDistPrefix, false);
constexpr SubjectList kReferenceList = list_of(10, 6, 9, kReference, false);
constexpr SubjectList kComponentList = list_of(8, 6, 9, kComponent, false);

const char* item_text(int title, int item, const char* fallback) {
  if (title >= 1 && title <= kMenuTitles && item >= 1 && item <= menu_item_count(title))
    return MenuBar[title - 1].items[item - 1];
  return fallback;
}

void beep_high() {
  show_message(nullptr, 0, -2, kMessageShow);
}
void beep_low() {
  show_message(nullptr, 0, -1, kMessageShow);
}

// Copies image screens_image to the text page; false when it cannot be read whole.
bool show_image() {
  std::uint8_t image[kScreenImageBytes];
  const off_t at = static_cast<off_t>(screens_image) * kScreenImageBytes;
  std::size_t got = 0;
  while (got < sizeof image) {
    const ssize_t n =
        ::pread(screens_fd, image + got, sizeof image - got, at + static_cast<off_t>(got));
    if (n <= 0) return false;
    got += static_cast<std::size_t>(n);
  }
  for (unsigned offset = 0; offset < sizeof image; offset += 2)
    vid_put_cell(video_segment, offset,
                 static_cast<std::uint16_t>(image[offset] | image[offset + 1] << 8));
  return true;
}

void run_list(const SubjectList& list, int title, int item, const char* fallback) {
  help_select("freq    ", 38, 8);
  draw_key_legend(6);
  Window* w = dialogue_window(34, 3, list.height, 22, item_text(title, item, fallback),
                              list.title_col, list.title_cells);
  if (!w) return;
  win_goto(w, 0, 0);
  for (int i = 0; i < list.count; ++i) {
    if (i > 0) win_putc(w, '\n');
    win_printf(w, "%s", list.subjects[i].line);
  }
  screens_open();
  int line = 1;
  for (;;) {
    const int chosen = list_select(w, line);
    if (chosen < 1 || chosen > list.count) break;
    const Subject& s = list.subjects[chosen - 1];
    line = chosen;
    if (list.band_set) {
      // The whole band set pages as one subject, shown from the chosen band's page.
      screens_image = s.first_image;
      screens_pages = s.pages;
      line = show_screens(chosen);
    } else {
      screens_image = s.first_image;
      screens_pages = s.pages;
      show_screens(1);
    }
  }
  win_close(w);
  screens_close();
}

}  // namespace

bool screens_open() {
  screens_close();
  screens_damaged = false;
  // Non-blocking, so that a special file in its place (a FIFO) cannot hang the open.
  const int fd = ::open("screens.scr", O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size % kScreenImageBytes != 0 ||
      st.st_size < static_cast<off_t>(kScreenImages) * kScreenImageBytes) {
    ::close(fd);
    screens_damaged = true;
    return false;
  }
  screens_fd = fd;
  return true;
}

void screens_close() {
  if (screens_fd >= 0) ::close(screens_fd);
  screens_fd = -1;
}

int show_screens(int first_page) {
  if (screens_fd < 0) {
    std::snprintf(prompt_text, sizeof prompt_text, "%s",
                  screens_damaged ? "SCREENS.SCR is damaged." : "ERROR: SCREENS.SCR.");
    show_message(prompt_text, kMessageError, 0, kMessageShow);
    return 1;
  }
  screens_page = static_cast<std::int16_t>(first_page);
  screen_leave();
  for (;;) {
    if (!show_image()) {
      // The file changed under the viewer: the screen comes back whole, with a message.
      screen_back();
      show_message("SCREENS.SCR is damaged.", kMessageError, 0, kMessageShow);
      return screens_page;
    }
    for (bool moved = false; !moved;) {
      const int key = get_key();
      if (key == KEY_ESC) {
        screen_back();
        return screens_page;
      }
      if (key == KEY_PGUP) {
        if (screens_pages > 1 && screens_page > 1) {
          --screens_image;
          --screens_page;
          moved = true;
        } else {
          beep_high();
        }
      } else if (key == KEY_PGDN) {
        if (screens_pages > 1 && screens_page < screens_pages) {
          ++screens_image;
          ++screens_page;
          moved = true;
        } else {
          beep_low();
        }
      } else {
        beep_low();
      }
    }
  }
}

void band_layout(int title, int item) {
  run_list(kBandList, title, item, " Band Layout ");
}
void dist_prefix(int title, int item) {
  run_list(kDistList, title, item, " Dist/Prefix ");
}
void reference_list(int title, int item) {
  run_list(kReferenceList, title, item, " Reference ");
}
void component_list(int title, int item) {
  run_list(kComponentList, title, item, " Component ");
}

void about_page(int, int) {
  screens_image = kAboutImage;
  screens_pages = 1;
  screens_open();
  show_screens(1);
  screens_close();
}

// Shared pieces of the window, form and help tests: a fixture with a fresh headless console and
// recording stand-ins for the services the shell installs, a probe key that notes the cursor
// while a key loop waits, and a readable rendering of a screen region for golden pictures.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/headless.h"
#include "screen/form.h"
#include "screen/hooks.h"
#include "screen/video.h"
#include "screen/window.h"

// One call of the message box service.
struct MessageCall {
  std::string text;
  int kind, beep, mode;
  bool operator==(const MessageCall&) const = default;
};

// What the stand-in services saw and how they answer.
struct Services {
  static inline std::vector<MessageCall> messages;
  static inline std::vector<std::string> questions;
  static inline std::vector<int> question_kinds;
  static inline int confirm_answer = 0;
  static inline bool verify = true;
  static inline bool running = false;
  static inline int quits = 0;
  static inline const char* item_letters = "";

  static void install() {
    messages.clear();
    questions.clear();
    question_kinds.clear();
    confirm_answer = 0;
    verify = true;
    running = false;
    quits = 0;
    item_letters = "";
    message_hook = [](const char* text, int kind, int beep, int mode) {
      messages.push_back({text ? text : "", kind, beep, mode});
    };
    confirm_hook = [](const char* q, int kind) {
      questions.push_back(q);
      question_kinds.push_back(kind);
      return confirm_answer;
    };
    verify_hook = [] { return verify; };
    contest_running_hook = [] { return running; };
    quit_hook = [] { ++quits; };
    menu_item_letters_hook = [] { return item_letters; };
  }
  static void uninstall() {
    message_hook = nullptr;
    confirm_hook = nullptr;
    verify_hook = nullptr;
    contest_running_hook = nullptr;
    quit_hook = nullptr;
    menu_item_letters_hook = nullptr;
  }
};

// The probe key: pressed in a key script, it records the cursor (position and shape) at that
// moment and is consumed by get_key.
inline constexpr const char* kProbe = "#250";
struct Probe {
  int col, row;
  std::uint16_t shape;
};
inline std::vector<Probe> probes;
inline void install_probe() {
  probes.clear();
  hot_key = 250;
  hot_key_handler = [] {
    Probe p{};
    cursor_where(&p.col, &p.row);
    p.shape = pc_cursor_get_shape();
    probes.push_back(p);
  };
}

// Fresh console, toolkit globals at their start values, no services installed.
class ScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    pc_install_console(&con);
    video_segment = kColourSegment;
    hot_key = 0;
    hot_key_handler = nullptr;
    hot_key_busy = false;
    insert_mode = false;
    record_changed = false;
    form_resume = 0;
    form_last_field = nullptr;
    Services::uninstall();
  }
  void TearDown() override {
    while (Window* w = win_top()) win_close(w);
    Services::uninstall();
  }
  // Fills the whole screen with a pattern: letters by position, attribute by row.
  void fill_pattern() {
    for (int r = 0; r < kScreenRows; ++r)
      for (int c = 0; c < kScreenCols; ++c)
        vid_put_cell(video_segment, r * 160 + c * 2,
                     static_cast<std::uint16_t>(('a' + (r + c) % 26) | ((r % 7 + 1) << 8)));
  }
  std::string page() const {
    return std::string(reinterpret_cast<const char*>(pc_video_page()), kVideoBytes);
  }
  HeadlessConsole con;
};

// UTF-8 rendering of one cell's character: box drawing characters as their glyphs, printable
// ASCII as itself, anything else as '?'.
inline std::string glyph(std::uint8_t ch) {
  switch (ch) {
    case 0xDA:
      return "┌";
    case 0xBF:
      return "┐";
    case 0xC0:
      return "└";
    case 0xD9:
      return "┘";
    case 0xB3:
      return "│";
    case 0xC4:
      return "─";
    default:
      return (ch >= 32 && ch < 127) ? std::string(1, static_cast<char>(ch)) : std::string("?");
  }
}

// The characters of a screen region of a video page, one line per row.
inline std::string region_text(const std::uint8_t* page, int col, int row, int width, int height) {
  std::string s;
  for (int r = row; r < row + height; ++r) {
    for (int c = col; c < col + width; ++c) s += glyph(page[r * 160 + c * 2]);
    s += '\n';
  }
  return s;
}
inline std::string region_text(const HeadlessConsole&, int col, int row, int width, int height) {
  return region_text(pc_video_page(), col, row, width, height);
}

// The attributes of a screen region, one letter per cell from `legend` (pairs of letter and
// attribute); an attribute missing from the legend shows as '?'.
struct AttrName {
  char letter;
  std::uint8_t attr;
};
inline std::string region_attrs(const std::uint8_t* page, int col, int row, int width, int height,
                                const std::vector<AttrName>& legend) {
  std::string s;
  for (int r = row; r < row + height; ++r) {
    for (int c = col; c < col + width; ++c) {
      char letter = '?';
      for (const auto& a : legend)
        if (a.attr == page[r * 160 + c * 2 + 1]) letter = a.letter;
      s += letter;
    }
    s += '\n';
  }
  return s;
}
inline std::string region_attrs(const HeadlessConsole&, int col, int row, int width, int height,
                                const std::vector<AttrName>& legend) {
  return region_attrs(pc_video_page(), col, row, width, height, legend);
}

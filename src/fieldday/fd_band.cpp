// The mode class kept with each Field Day contact, the duplicate rule in force and its
// Options item, and the band and mode the printouts show.
#include "fieldday/fd_band.h"

#include <cstring>

#include "fieldday/fd_score.h"
#include "net/net_hooks.h"
#include "radio/rig_link.h"
#include "shell/menu.h"
#include "shell/options.h"

namespace fieldday {

const char* (*rig_mode_now)() = radio_mode_now;
DupeRule dupe_rule = DupeRule::band_and_mode;

namespace {

// A record variable's text without the blanks (and what follows a zero) at its end.
template <std::size_t N>
std::string text_of(const char (&buffer)[N]) {
  std::string s(buffer, strnlen(buffer, N));
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// The band text's mode class ("20CW", "2M FM", "SATFM"); none when it names no mode.
ModeClass band_text_mode(const FieldDayQso& q) {
  return fd_classify("", text_of(q.band), "").mode;
}

void put_mode(FieldDayQso& q, ModeClass mode) {
  std::memset(q.mode, 0, sizeof q.mode);
  const char* name = fd_mode_name(mode);
  std::memcpy(q.mode, name, strnlen(name, kModeChars));
}

}  // namespace

ContactClass fd_contact_class(const FieldDayQso& q) {
  const std::string kept = text_of(q.mode);
  return fd_classify(text_of(q.frequency), text_of(q.band),
                     kept.empty() ? text_of(mine.my_mode) : kept);
}

void fd_set_contact_mode(FieldDayQso& q, bool changing) {
  ModeClass mode = band_text_mode(q);
  if (mode == ModeClass::none && changing) mode = fd_mode_of_word(text_of(q.mode));
  // The rig tells the mode of a contact being made, never of one being corrected: a contact
  // of an older log keeps the class it counted in (the station's mode).
  if (mode == ModeClass::none && !changing && rig_mode_now) {
    const char* rig = rig_mode_now();
    if (rig) mode = fd_mode_of_word(rig);
  }
  if (mode == ModeClass::none) mode = fd_mode_of_word(text_of(mine.my_mode));
  put_mode(q, mode);
}

std::string fd_rule_band(const FieldDayQso& q) {
  if (dupe_rule == DupeRule::band_and_mode) {
    const ContactClass c = fd_contact_class(q);
    const std::string band = fd_band_name(c);
    if (!band.empty() && c.mode != ModeClass::none) return band + " " + fd_mode_name(c.mode);
  }
  return text_of(q.band);
}

std::string fd_printed_band(const FieldDayQso& q) {
  const std::string band = fd_band_name(fd_contact_class(q));
  return band.empty() ? text_of(q.band) : band;
}

std::string fd_printed_mode(const FieldDayQso& q) {
  return fd_mode_name(fd_contact_class(q).mode);
}

std::string fd_group_rule_band(const net::NetContact& c) {
  FieldDayQso q{};
  std::memcpy(q.frequency, c.frequency, strnlen(c.frequency, sizeof q.frequency - 1));
  std::memcpy(q.band, c.band, strnlen(c.band, sizeof q.band - 1));
  std::memcpy(q.mode, c.mode, strnlen(c.mode, sizeof q.mode - 1));
  return fd_rule_band(q);
}

void show_dupe_rule_item() {
  const char* text = dupe_rule == DupeRule::band_text ? " Dupes By Band " : " Dupes By Mode ";
  std::memcpy(dupe_rule_item_text, text, std::strlen(text) + 1);
}

void toggle_dupe_rule(int, int) {
  dupe_rule = dupe_rule == DupeRule::band_text ? DupeRule::band_and_mode : DupeRule::band_text;
  show_dupe_rule_item();
  options_file(1);  // pelfd.opt, the running contest's options file
}

}  // namespace fieldday

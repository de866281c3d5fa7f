// The band and mode class each Field Day contact keeps: the mode class a contact is logged
// in (the mode word of its band text, else the rig's mode, else the station's mode), the
// duplicate rule in force (the same call on the same band and mode class, or the earlier rule
// of the same band text) with its Options item, and the band and mode the printouts show.
#pragma once

#include <string>

#include "fieldday/fd_record.h"
#include "net/contact_text.h"

namespace fieldday {

// The rig's present mode ("CW", "PH", "DG", or "" when it tells none): the rig link's, or
// nullptr while no rig part is joined to the program.
extern const char* (*rig_mode_now)();

// Which contacts the duplicate rule takes for the same one.
enum class DupeRule {
  band_and_mode,  // the same call on the same band and mode class (20, 20M and 20m are one)
  band_text,      // the same call on the same band text, whatever the mode
};
extern DupeRule dupe_rule;  // kept in pelfd.opt (byte kDupeRuleOffset)

inline constexpr int kDupeRuleOffset = 19;  // pelfd.opt: 0 band and mode, 1 band text

// Sets q.mode for a contact about to be stored: the mode word of its band text; else, when
// `changing`, the class the contact keeps; else (adding) the rig's mode; else the station's
// mode (mine.my_mode); empty when none of them names a mode.
void fd_set_contact_mode(FieldDayQso& q, bool changing);

// The band as the duplicate rule in force compares it: "20m CW" (the canonical band and mode
// class); the band text as stored under the band-text rule, and for a contact whose band or
// mode is not known. Two contacts with the same call and the same text are duplicates.
std::string fd_rule_band(const FieldDayQso& q);

// The same for a contact of another station of the group (the group's duplicate check).
std::string fd_group_rule_band(const net::NetContact& c);

// The band column of the printouts ("20m", "70cm", "SAT"; the band text where the band is not
// known) and the mode class ("CW", "PH", "DG" or "").
std::string fd_printed_band(const FieldDayQso& q);
std::string fd_printed_mode(const FieldDayQso& q);

// The Options menu's duplicate-rule item: its text shows the rule in force.
void show_dupe_rule_item();
// The item's handler: the other rule, its text, and pelfd.opt written.
void toggle_dupe_rule(int title, int item);

}  // namespace fieldday

// The group's one log: this station's contacts and those of the other stations of its group
// (fieldnet.dat), each contact once in time order, the duplicates across stations left out
// and listed with both stations; the export source that writes it as one Cabrillo and one
// ADIF file, and the figures of the group's entry (transmitters, operators).
#pragma once

#include <string>
#include <vector>

#include "fieldday/fd_record.h"
#include "fieldday/fd_score.h"
#include "review/export.h"

namespace fieldday {

inline constexpr const char* kGroupCabrillo = "group.log";
inline constexpr const char* kGroupAdif = "group.adi";
inline constexpr const char* kGroupSettings = "exportgr.fd";
inline constexpr const char* kGroupDuplicates = "groupdup.txt";

// One contact of the group with the station that logged it.
struct FdStationContact {
  FieldDayQso q{};
  std::string station;
};

// The group's log built from the stations' contacts: `contacts` as given, `log` the contacts
// kept and the duplicates (GroupContact::source is the index into `contacts`).
struct FdGroup {
  std::vector<FdStationContact> contacts;
  GroupLog log;
};

// Seconds since 1970 (UTC) of a stored time text; 0 when it cannot be read.
std::int64_t fd_time_of(const char* date_time);
// The group's log of these contacts.
FdGroup fd_group_of(std::vector<FdStationContact> contacts);
// This station's log (under `own_station`) and fieldnet.dat's contacts: 0, or the engine's
// code of a read of the own log that failed. Damaged contacts are passed over.
int fd_read_group(const std::string& own_station, std::vector<FdStationContact>* out);
// The group read now (own log and fieldnet.dat); *failed the engine's code, or 0.
FdGroup fd_group_now(int* failed);

// The number of transmitters of a Field Day class ("3A" -> 3; 0 when it begins with no number).
int fd_class_transmitters(const std::string& cls);
// CATEGORY-TRANSMITTER of that many transmitters: ONE, TWO, or UNLIMITED for more.
const char* fd_transmitter_word(int transmitters);
// The operators of the group's log (each once, in the order first met, upper case).
std::vector<std::string> fd_group_operators(const FdGroup& g);
// The stations of the group's log (each once, in the order first met).
std::vector<std::string> fd_group_stations(const FdGroup& g);
// The text of the duplicates file: one line per contact left out, with the station and time
// of the one kept (CR LF line ends).
std::string fd_duplicates_text(const FdGroup& g);

// " Export QSOs " of Pellow-FD: the group's export rules (group.log, group.adi, exportgr.fd).
const ExportRules& fd_group_export_rules();

// " Export QSOs " of Pellow-FD: "this station" (fieldday_export) or "the whole group".
void fd_export_qsos(int title, int item);

}  // namespace fieldday

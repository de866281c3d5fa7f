// Helpers of the Field Day tests.
#include "fd_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>

#include "app/app.h"
#include "fieldday/contest.h"
#include "fieldday/fd_record.h"
#include "log/log_files.h"
#include "platform/pcfile.h"
#include "shell/options.h"
#include "shell/startup.h"

void prepare_fd_contest(const TempDir& dir, const std::string& call) {
  prepare_program_dir(dir, call, {"section.dat", "pelfd.key", "pelfd.hlp"});
}

// The arguments take band before freq, but the form has Freq before Band, so the list below puts
// each value back in cursor order with its field's width.
FdKeys& FdKeys::contact(const std::string& call, const std::string& exch, const std::string& sect,
                        const std::string& band, const std::string& freq, const std::string& oper,
                        const std::string& then) {
  // Field widths in cursor order: Call, Exch, Sect, Freq, Band, Oper.
  return contact_fields({{call, 12}, {exch, 3}, {sect, 25}, {freq, 8}, {band, 6}, {oper, 12}},
                        then);
}

// The argument strings are writable static arrays because argv holds plain char pointers; the
// count of 2 leaves out the closing null.
void fd_program() {
  static char arg0[] = "pellow-fd";
  static char arg1[] = "/@";
  char* argv[] = {arg0, arg1, nullptr};
  app_main(fieldday::contest, 2, argv);
}

ScenarioResult run_fd(const TempDir& dir, const FdKeys& keys,
                      const std::function<void(HeadlessConsole&)>& setup) {
  return run_scenario(
      dir.path(),
      [&](HeadlessConsole& con) {
        // An omitted setup is an empty std::function, which would throw if called. It runs before
        // the keys are fed, so a clock set there holds from the first key.
        if (setup) setup(con);
        keys.feed(con);
      },
      fd_program);
}

std::vector<FdRow> dump_fd_log(const TempDir& dir) {
  std::vector<FdRow> rows;
  // The 10 matches the fields that FdRow reads by position, fields[0] to fields[9].
  for (DumpedRecord& r : dump_records(dir, "field.dat", "fd", 10))
    rows.push_back(FdRow{std::move(r)});
  return rows;
}

namespace {
// Writes `text` blank-padded to `width` characters.
void padded(char* field, std::string text, std::size_t width) {
  // Longer text is cut to the width, and "CT" at width 25 gets 23 blanks.
  text.resize(width, ' ');
  // The terminating null is copied too, so the field needs width + 1 bytes.
  std::memcpy(field, text.c_str(), width + 1);
}
}  // namespace

void write_fd_contacts(const TempDir& dir, const std::vector<FdContact>& contacts) {
  using fieldday::qso;
  pc_file_set_durable(false);  // the bytes are the same; only the flushes are spared
  KeyFile f;
  ASSERT_EQ(kf_create(&f, dir.file("field.dat").c_str(), record_buffer, kRecordBufferBytes), 0);
  for (const FdContact& c : contacts) {
    // Clearing the shared record keeps the previous contact's bytes out of this one and leaves
    // members not set below at zero.
    qso = {};
    padded(qso.call, c.call, fieldday::kCallChars);
    padded(qso.section, c.section, fieldday::kSectionChars);
    padded(qso.date_time, c.date_time + "\n", fieldday::kDateTimeChars);
    // The key is derived from the stored time text, so date_time must be filled first.
    fieldday::day_key_text(qso.date_time, qso.day_key);
    padded(qso.exchange, c.exchange, 3);
    padded(qso.frequency, c.frequency, 8);
    padded(qso.band, c.band, fieldday::kBandChars);
    padded(qso.operator_, c.oper, 12);
    padded(qso.on_off, "", 3);
    // The call gets the table rather than the contact, which is why the values go into the global
    // qso.
    ASSERT_EQ(kf_add(&f, fieldday::qso_table), 0);
  }
  EXPECT_EQ(kf_close(&f), 0);
  qso = {};
  pc_file_set_durable(true);
}

void write_fd_log(const TempDir& dir, int count) {
  const char* sections[] = {"CT", "EMA", "NLI", "WWA", "STX", "OR", "SDG", "MDC", "JAPAN"};
  std::vector<FdContact> contacts;
  for (int i = 0; i < count; i++) {
    char stamp[40];
    // For i = 3725 this gives 19:02:05. The date stays the same, so hours remain within 23 up to
    // 21600 contacts.
    std::snprintf(stamp, sizeof stamp, "Sat Jun 27 %02d:%02d:%02d 2026", 18 + i / 3600, i / 60 % 60,
                  i % 60);
    // The multiplier scatters the calls, so they don't follow log order: K0ZZ, K7919ZZ, K15838ZZ.
    // They stay distinct because 100003 is prime and larger than any practical count.
    contacts.push_back(
        {"K" + std::to_string((i * 7919) % 100003) + "ZZ", sections[i % 9], "20", stamp});
  }
  write_fd_contacts(dir, contacts);
}

void keep_fd_messages(const TempDir& dir) {
  dir.write("pelfd.opt", fd_options_bytes(5, 0, 0, 0.0));
}

std::string fd_options_bytes(int message_time, int qsos, int countries, double op_seconds) {
  // The two totals take one byte each, so they must lie within 0 to 255. The last eight bytes
  // start at zero and make room for op_seconds at offset 11.
  std::uint8_t b[19] = {0,
                        7,
                        0,
                        static_cast<std::uint8_t>(message_time),
                        0,
                        15,
                        18,
                        'E',
                        'F',
                        static_cast<std::uint8_t>(qsos),
                        static_cast<std::uint8_t>(countries)};
  options_put_double(b + 11, op_seconds);
  // The length is passed because the first byte is zero, and a plain C string would end there.
  return std::string(reinterpret_cast<char*>(b), sizeof b);
}

std::int64_t jun2026(int day, int hour, int minute, int second) {
  std::tm t{};
  // tm counts years from 1900 and months from 0, so 126 and 5 mean June 2026.
  t.tm_year = 126;
  t.tm_mon = 5;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  t.tm_sec = second;
  // timegm reads the fields as UTC, so the result does not depend on the machine's time zone.
  return static_cast<std::int64_t>(timegm(&t));
}

std::string fd_figure(const ScenarioResult& r, int row) {
  // The row text must reach at least to kFdFigureCol, or substr throws; a blank figure comes back
  // as an empty string.
  std::string s = r.row_text(row).substr(kFdFigureCol, 16);
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

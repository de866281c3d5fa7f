// Call history files: both header forms, the round trip through the writer, hostile files.
#include "aids/history.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Checks the call history by loading texts from memory and asking for values by call and column
// name. Good files must give back their values, and damaged ones an error or a count of skipped
// rows, with the readable rows kept.
TEST(CallHistory, ReadsTheColumnsTheHeaderNames) {
  aids::CallHistory h;
  const aids::HistoryLoad load = h.load(
      "# from last year\r\n"
      "Call,Check,Sect,Prec,Name\r\n"
      "W1AW,74,CT,A,Hiram\r\n"
      "k9zo, 69 ,IL,B\r\n"  // lower case, blanks, the last value missing
      "N1ABC,81,NH,U,\"Smith, Jr.\"\r\n"
      "W1AW,75,CT,B,Hiram Percy\r\n"  // a later row of a call replaces the earlier one
      "\r\n");
  EXPECT_EQ(load.error, aids::HistoryError::none);
  // Counts calls, not lines: four contact rows give 3 because W1AW stands twice.
  EXPECT_EQ(load.rows, 3u);
  EXPECT_EQ(load.skipped, 0u);
  EXPECT_EQ(h.value("W1AW", "check"), "75");
  EXPECT_EQ(h.value("W1AW  ", "NAME"), "Hiram Percy");
  EXPECT_EQ(h.value("K9ZO", "Check"), "69");
  // A value left out, an unknown column and an unknown call all give an empty text; has() tells
  // whether the call is listed.
  EXPECT_EQ(h.value("K9ZO", "Name"), "");
  EXPECT_EQ(h.value("N1ABC", "Name"), "Smith, Jr.");
  EXPECT_EQ(h.value("N1ABC", "Class"), "");
  EXPECT_EQ(h.value("W2XYZ", "Sect"), "");
  EXPECT_TRUE(h.has("k9zo"));
  EXPECT_FALSE(h.has("W2XYZ"));
}

// The "!!Order!!" mark must not become a column, or each value would shift by one place.
TEST(CallHistory, TheOrderFormNamesTheColumnsAfterItsFirstItem) {
  aids::CallHistory h;
  const aids::HistoryLoad load = h.load("!!Order!!,Call,Class,Sect\nW1AW,2A,CT\nK1ABC,3F,NH\n");
  EXPECT_EQ(load.error, aids::HistoryError::none);
  EXPECT_EQ(load.rows, 2u);
  EXPECT_EQ(h.columns(), (std::vector<std::string>{"Call", "Class", "Sect"}));
  EXPECT_EQ(h.value("K1ABC", "class"), "3F");
  EXPECT_EQ(h.value("W1AW", "Sect"), "CT");
}

TEST(CallHistory, WhatTheWriterWritesReadsBackTheSame) {
  const std::vector<std::string> columns = {"Call", "Check", "Sect", "Name"};
  const std::vector<aids::HistoryRow> rows = {
      {"W1AW", "74", "CT", "Hiram \"Old Man\" Maxim"},
      {"K9ZO", "69", "IL", "Smith, Jr."},
      {"VE3/W1AW", "", "ON", ""},
  };
  const std::string text = aids::write_call_history(columns, rows);
  // The header is 20 characters plus CR and LF, hence 22.
  EXPECT_EQ(text.substr(0, 22), "Call,Check,Sect,Name\r\n");
  aids::CallHistory h;
  const aids::HistoryLoad load = h.load(text);
  // Stops here on a failed load, as the lookups below would only repeat the failure.
  ASSERT_EQ(load.error, aids::HistoryError::none);
  ASSERT_EQ(load.rows, rows.size());
  for (const aids::HistoryRow& r : rows) {
    // Rows are found again by their call, so the calls in rows must differ: a later duplicate
    // would replace the earlier row.
    for (std::size_t i = 0; i < columns.size(); ++i) EXPECT_EQ(h.value(r[0], columns[i]), r[i]);
  }
}

TEST(CallHistory, HostileFilesAreToldOrSkippedNeverTrusted) {
  const std::string long_line = "W2LONG," + std::string(600, 'X') + ",CT\n";
  const std::string long_value = "W3LONG," + std::string(60, '9') + ",CT\n";
  // Each case gives the expected error, rows kept and rows skipped. The NUL case passes its
  // length, 11 + 4 + 8 = 23 bytes, because a plain literal would end at the first NUL. The open
  // quote costs only its own line: K9ZO is still read.
  const struct {
    const char* name;
    std::string text;
    aids::HistoryError error;
    std::size_t rows, skipped;
  } cases[] = {
      {"empty", "", aids::HistoryError::empty, 0, 0},
      {"comments only", "# nothing\n#\n", aids::HistoryError::empty, 0, 0},
      {"no call column", "Name,Sect\nBob,CT\n", aids::HistoryError::no_call, 0, 0},
      {"rows only", "W1AW,74,CT\n", aids::HistoryError::no_call, 0, 0},
      {"long line", "Call,Check,Sect\n" + long_line + "W1AW,74,CT\n", aids::HistoryError::none, 1,
       1},
      {"long value", "Call,Check,Sect\n" + long_value + "W1AW,74,CT\n", aids::HistoryError::none, 1,
       1},
      {"binary row",
       std::string("Call,Check\nW1\x01"
                   "AW,74\nK9ZO,6\xff\nW1AW,74\n"),
       aids::HistoryError::none, 1, 2},
      {"no call in row", "Call,Check\n,74\nW 1AW,75\n!!,76\nW1AW,77\n", aids::HistoryError::none, 1,
       3},
      {"open quote", "Call,Name\nW1AW,\"Bob\nK9ZO,Al\n", aids::HistoryError::none, 1, 1},
      {"nul bytes", std::string("Call,Check\n\0\0\0\nW1AW,74\n", 23), aids::HistoryError::none, 1,
       1},
      {"too large", std::string(aids::kHistoryFileBytes + 1, 'A'), aids::HistoryError::too_large, 0,
       0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    aids::CallHistory h;
    const aids::HistoryLoad load = h.load(c.text);
    EXPECT_EQ(load.error, c.error);
    EXPECT_EQ(load.rows, c.rows);
    EXPECT_EQ(load.skipped, c.skipped);
    EXPECT_EQ(h.size(), c.rows);
  }
}

TEST(CallHistory, BinaryJunkOfAnyKindReadsWithoutHarm) {
  std::string junk = "Call,Sect\n";
  unsigned x = 12345;
  for (int i = 0; i < 200000; ++i) {
    // Unsigned arithmetic wraps, so the fixed start value gives the same junk on each run and a
    // failure can be repeated.
    x = x * 1103515245u + 12345u;
    // Takes the top byte, as the low bits of such a generator repeat after short periods.
    junk += static_cast<char>(x >> 24);
  }
  aids::CallHistory h;
  const aids::HistoryLoad load = h.load(junk);
  // The sound header before the junk keeps the error at none, however many rows are dropped.
  EXPECT_EQ(load.error, aids::HistoryError::none);
  EXPECT_EQ(h.size(), load.rows);
  for (const std::string& c : h.columns()) EXPECT_LE(c.size(), aids::kHistoryValueBytes + 600);
}

}  // namespace

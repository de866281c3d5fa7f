// Call history: what stations sent in earlier contests, read from a CSV file of the contest
// directory, to fill the empty exchange fields when a call is left. The first line that is not
// blank or a comment ('#') names the columns, for example "Call,Check,Sect,Prec,Name" or
// "Call,Class,Sect"; in the other widely used form it begins with "!!Order!!," and the names that
// follow it are the columns of the rows. Names are matched without regard to case; one column
// must be Call. Values are separated by ',' and may be quoted ("a,b", "" for a quote).
//
// The file may be damaged or hostile: lines longer than kHistoryLineBytes, rows whose call is no
// call, rows with bytes other than printable ASCII and values longer than kHistoryValueBytes are
// skipped and counted; a missing value is empty; a later row of a call replaces an earlier one.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace aids {

inline constexpr std::size_t kHistoryLineBytes = 512;        // longer lines are skipped
inline constexpr std::size_t kHistoryValueBytes = 40;        // longer values skip their row
inline constexpr std::size_t kHistoryFileBytes = 32u << 20;  // larger files are not read

// Why a file could not be used.
enum class HistoryError {
  none,
  empty,      // no line names the columns
  no_call,    // no column is named Call
  too_large,  // over kHistoryFileBytes
};

struct HistoryLoad {
  HistoryError error = HistoryError::none;
  std::size_t rows = 0;     // distinct calls taken
  std::size_t skipped = 0;  // rows left out
};

class CallHistory {
 public:
  // Reads a file's text, replacing what was held; on an error nothing is held.
  HistoryLoad load(std::string_view text);
  // The value of `column` (any case) for `call` (upper case, trailing blanks ignored); empty
  // when the call or the column is unknown.
  std::string_view value(std::string_view call, std::string_view column) const;
  bool has(std::string_view call) const;
  // The column names as the file gave them (Call among them).
  const std::vector<std::string>& columns() const { return columns_; }
  std::size_t size() const { return rows_.size(); }

 private:
  int column_index(std::string_view column) const;

  std::vector<std::string> columns_;
  std::vector<std::string> upper_columns_;
  int call_column_ = -1;
  std::unordered_map<std::string, std::vector<std::string>> rows_;
};

// One row of a history file to be written: the call and its values in the columns' order
// (the call's own column included).
using HistoryRow = std::vector<std::string>;

// The text of a history file: the header line of `columns`, then the rows in the order given,
// values quoted where they hold ',' or '"'; lines end with CR LF.
std::string write_call_history(const std::vector<std::string>& columns,
                               const std::vector<HistoryRow>& rows);

}  // namespace aids

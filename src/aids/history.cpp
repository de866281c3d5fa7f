// Call history files: the tolerant CSV reader and the writer.
#include "aids/history.h"

#include <cctype>

#include "aids/partial.h"

namespace aids {

namespace {

std::string upper(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  // A carriage return is dropped at the end only, where CR LF lines leave one; elsewhere split_csv
  // refuses the line for it.
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
    s.remove_suffix(1);
  return s;
}

// Splits one line into values; false when a byte is not printable ASCII or a quote is left
// open.
bool split_csv(std::string_view line, std::vector<std::string>& values) {
  values.clear();
  std::string value;
  bool quoted = false, in_value_quotes = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    const unsigned char u = static_cast<unsigned char>(c);
    if (u < 32 || u > 126) {
      // A tab outside quotes becomes a blank, so trim removes it at the ends of a value. Inside
      // quotes it refuses the line like other control bytes.
      if (c == '\t' && !in_value_quotes) {
        value += ' ';
        continue;
      }
      return false;
    }
    if (in_value_quotes) {
      if (c == '"') {
        // Two quotes in a row inside a quoted value stand for one; the second is skipped so that
        // it does not close the value.
        if (i + 1 < line.size() && line[i + 1] == '"') {
          value += '"';
          ++i;
        } else {
          in_value_quotes = false;
        }
      } else {
        value += c;
      }
      continue;
    }
    // A quote opens a quoted value only when nothing but blanks came before it in that value. In
    // ab"c it is kept as an ordinary character.
    if (c == '"' && trim(value).empty() && !quoted) {
      value.clear();
      in_value_quotes = quoted = true;
    } else if (c == ',') {
      values.emplace_back(quoted ? value : std::string(trim(value)));
      value.clear();
      quoted = false;
    } else {
      value += c;
    }
  }
  if (in_value_quotes) return false;
  // The last value has no comma after it, so it is added here; "W1AW," therefore gives two values,
  // the second empty.
  values.emplace_back(quoted ? value : std::string(trim(value)));
  return true;
}

bool needs_quotes(const std::string& v) {
  // Blanks at either end need quotes too, because split_csv trims unquoted values and would lose
  // them on reading back.
  return v.find_first_of(",\"") != std::string::npos ||
         (!v.empty() && (v.front() == ' ' || v.back() == ' '));
}

}  // namespace

HistoryLoad CallHistory::load(std::string_view text) {
  HistoryLoad result;
  // Old contents go before the first check, so that each error return leaves nothing held.
  columns_.clear();
  upper_columns_.clear();
  rows_.clear();
  call_column_ = -1;
  if (text.size() > kHistoryFileBytes) {
    result.error = HistoryError::too_large;
    return result;
  }
  std::vector<std::string> values;
  bool header = false;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view raw = text.substr(pos, end - pos);
    pos = end + 1;
    const std::string_view line = trim(raw);
    if (line.empty() || line.front() == '#') continue;
    // The size limit applies to the raw line, blanks and carriage return included. Before the
    // header a refused line is passed over uncounted, and the next usable line names the columns.
    if (raw.size() > kHistoryLineBytes || !split_csv(line, values)) {
      if (header) ++result.skipped;
      continue;
    }
    if (!header) {
      header = true;
      std::size_t first = 0;
      // Only the marker is dropped, as rows have no value for it: after "!!Order!!,Call,Sect"
      // column 0 is Call and the row "W1AW,CT" lines up.
      if (!values.empty() && upper(values[0]) == "!!ORDER!!") first = 1;
      for (std::size_t i = first; i < values.size(); ++i) {
        columns_.push_back(values[i]);
        upper_columns_.push_back(upper(values[i]));
        // If several columns are named Call, the first one holds the key.
        if (call_column_ < 0 && upper_columns_.back() == "CALL")
          call_column_ = static_cast<int>(upper_columns_.size()) - 1;
      }
      if (call_column_ < 0) {
        columns_.clear();
        upper_columns_.clear();
        result.error = HistoryError::no_call;
        return result;
      }
      continue;
    }
    const std::size_t call_at = static_cast<std::size_t>(call_column_);
    std::string call = call_at < values.size() ? partial_call(values[call_at]) : std::string();
    bool fits = !call.empty();
    // All values are measured before the resize below, so an overlong value beyond the named
    // columns also skips the row.
    for (const std::string& v : values) fits = fits && v.size() <= kHistoryValueBytes;
    if (!fits) {
      ++result.skipped;
      continue;
    }
    // Short rows are padded with empty values and extra values dropped. Each stored row thus has
    // as many values as there are columns, and value() relies on this to index without a check.
    values.resize(columns_.size());
    values[call_at] = call;
    // The call was copied into the row above, before it is moved from here as the key.
    rows_[std::move(call)] = values;
  }
  if (!header) result.error = HistoryError::empty;
  result.rows = rows_.size();
  return result;
}

int CallHistory::column_index(std::string_view column) const {
  const std::string u = upper(column);
  for (std::size_t i = 0; i < upper_columns_.size(); ++i) {
    if (upper_columns_[i] == u) return static_cast<int>(i);
  }
  return -1;
}

// The returned view points into the stored row, so it must not be used after the next load. An
// empty result can also mean an empty value; has() tells whether the call is known.
std::string_view CallHistory::value(std::string_view call, std::string_view column) const {
  const int c = column_index(column);
  if (c < 0) return {};
  // The same normalising as in load, so "w1aw " finds W1AW. Text that is no call becomes an empty
  // key, which load does not store.
  auto it = rows_.find(partial_call(call));
  if (it == rows_.end()) return {};
  return it->second[static_cast<std::size_t>(c)];
}

bool CallHistory::has(std::string_view call) const {
  return rows_.count(partial_call(call)) != 0;
}

std::string write_call_history(const std::vector<std::string>& columns,
                               const std::vector<HistoryRow>& rows) {
  std::string out;
  auto line = [&out](const std::vector<std::string>& values) {
    for (std::size_t i = 0; i < values.size(); ++i) {
      if (i) out += ',';
      const std::string& v = values[i];
      if (!needs_quotes(v)) {
        out += v;
        continue;
      }
      // The value a"b is written as "a""b", which split_csv turns back into a"b.
      out += '"';
      for (char c : v) {
        if (c == '"') out += '"';
        out += c;
      }
      out += '"';
    }
    out += "\r\n";
  };
  line(columns);
  for (const HistoryRow& r : rows) line(r);
  return out;
}

}  // namespace aids

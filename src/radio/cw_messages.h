// The eight CW messages of the function keys (Ctrl+F1 ... Ctrl+F8, or Shift+F1 ... Shift+F8),
// kept in a text file of the contest directory, one "Fn=text" line each, with fields filled at
// the moment of sending: a '$' and a field name ("$MYCALL", "$CALL", "$NR" ...) is replaced by
// what the contest gives for that name; a name it does not know is dropped.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <string_view>

namespace radio {

inline constexpr int kMessages = 8;
inline constexpr int kMessageChars = 60;  // characters of one message's text

using CwMessages = std::array<std::string, kMessages>;

// Reads `file` into `m`, which holds the defaults on entry: lines "F1=..." to "F8=...";
// damaged lines are named in `problem` and keep the default. False when the file is missing.
bool cw_messages_read(const char* file, CwMessages* m, std::string* problem);
// The file's text for `m`.
std::string cw_messages_text(const CwMessages& m);
// Writes `m` whole (a new file renamed over the old one). False when it failed.
bool cw_messages_write(const char* file, const CwMessages& m);

// The value of one field by its upper-case name, or nullopt-like empty with `known` false.
using CwField = std::function<bool(std::string_view name, std::string* value)>;

// `text` with each "$NAME" (letters after '$') replaced by its field's value (trailing blanks
// cut); "$$" is one '$'; unknown names are dropped and, when `unknown` is given, listed there.
std::string cw_expand(std::string_view text, const CwField& field, std::string* unknown = nullptr);

}  // namespace radio

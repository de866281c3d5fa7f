// bonus.fd: the power category of the entry and the count of each bonus the group earned. The file
// is a few "key=value" lines; whatever else it holds is named as damage and left out, never
// trusted.
#include "fieldday/fd_bonus.h"

#include <array>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "log/qso_entry.h"
#include "platform/pcfile.h"
#include "screen/form.h"
#include "screen/help.h"
#include "screen/video.h"
#include "screen/window.h"
#include "shell/message.h"

namespace fieldday {

// Holds the one entry in use, which passes between memory and the bonus file as text. Loading
// reads a bounded number of bytes, parses them line by line into the entry and gathers the names
// of damaged parts in one string; writing builds the whole text first and then replaces the file.
// The score functions work on whichever entry they are given, so they need no load beforehand.
FdEntry fd_entry;

namespace {

constexpr std::size_t kFileLimit = 4096;  // a bonus file is read up to this size

// Joins the names with ", " so that one string can report several faults; a null `problem` means
// the caller doesn't want them.
void note(std::string* problem, const std::string& what) {
  if (!problem) return;
  if (!problem->empty()) *problem += ", ";
  *problem += what;
}

}  // namespace

std::string fd_trimmed_upper(const std::string& s) {
  std::size_t a = 0, b = s.size();
  while (a < b && s[a] == ' ') ++a;
  while (b > a && s[b - 1] == ' ') --b;
  std::string out = s.substr(a, b - a);
  // The cast to unsigned char is needed because toupper is undefined for negative char values.
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

bool fd_parse_count(const std::string& text, int* count) {
  // At most three digits keeps the result within 0 to 999, so the sum below can't overflow. "042"
  // gives 42; an empty text, a sign or a blank fails and leaves `*count` as it was.
  if (text.empty() || text.size() > 3) return false;
  int v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  *count = v;
  return true;
}

const char* fd_power_word(PowerCategory power) {
  switch (power) {
    case PowerCategory::qrp:
      return "QRP";
    case PowerCategory::low:
      return "LOW";
    default:
      return "HIGH";
  }
}

bool fd_power_of_word(const std::string& word, PowerCategory* power) {
  const std::string w = fd_trimmed_upper(word);
  for (PowerCategory p : {PowerCategory::qrp, PowerCategory::low, PowerCategory::high})
    if (w == fd_power_word(p)) {
      *power = p;
      return true;
    }
  return false;
}

int fd_entry_multiplier(const FdEntry& e) {
  // An entry with no power category chosen counts its contacts once, whatever `power` holds.
  return e.power_set ? fd_power_multiplier(e.power) : 1;
}

std::int64_t fd_entry_bonus(const FdEntry& e) {
  std::int64_t total = 0;
  const BonusKind* kinds = fd_bonus_kinds();
  // Bounded by both the kinds and the counts, so neither array is read past its end.
  for (int i = 0; i < fd_bonus_kind_count() && i < static_cast<int>(e.counts.size()); ++i)
    total += fd_bonus_points(kinds[i], e.counts[static_cast<std::size_t>(i)]);
  return total;
}

std::int64_t fd_entry_score(const FdEntry& e, std::int64_t qso_points) {
  // The multiplier applies to contact points only: 200 points at multiplier 2 with 150 of bonus
  // make 550, not 700.
  return qso_points * fd_entry_multiplier(e) + fd_entry_bonus(e);
}

std::string fd_entry_text(const FdEntry& e) {
  std::string text =
      "# Pellow-FD entry: power category and bonuses earned (written by the program)\n";
  // An unset category is written as an empty value, which the parser takes back as unset without
  // reporting damage.
  text += std::string("power=") + (e.power_set ? fd_power_word(e.power) : "") + "\n";
  const BonusKind* kinds = fd_bonus_kinds();
  for (int i = 0; i < fd_bonus_kind_count(); ++i) {
    const int count =
        i < static_cast<int>(e.counts.size()) ? e.counts[static_cast<std::size_t>(i)] : 0;
    text += std::string(kinds[i].key) + "=" + std::to_string(count) + "\n";
  }
  return text;
}

void fd_entry_parse(const std::string& text, FdEntry* e, std::string* problem) {
  *e = FdEntry{};
  const BonusKind* kinds = fd_bonus_kinds();
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(at, end - at);
    // Without a final newline this steps past the end of the text, which ends the loop.
    at = end + 1;
    // Lines ending in CR LF are accepted too.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    const std::size_t equals = line.find('=');
    if (equals == std::string::npos) {
      note(problem, "a damaged line");
      continue;
    }
    const std::string key = line.substr(0, equals), value = line.substr(equals + 1);
    if (key == "power") {
      PowerCategory p;
      if (fd_power_of_word(value, &p)) {
        e->power = p;
        e->power_set = true;
      } else if (!fd_trimmed_upper(value).empty()) {
        note(problem, "power");
      }
      continue;
    }
    int kind = -1;
    for (int i = 0; i < fd_bonus_kind_count(); ++i)
      if (key == kinds[i].key) kind = i;
    // A bad count is reported under its key and not stored; when a key is repeated, the last good
    // value wins.
    int count = 0;
    if (kind < 0)
      note(problem, "a damaged line");
    else if (!fd_parse_count(value, &count))
      note(problem, kinds[kind].key);
    else
      e->counts[static_cast<std::size_t>(kind)] = count;
  }
}

bool fd_entry_read(const char* file, FdEntry* e, std::string* problem) {
  *e = FdEntry{};
  std::FILE* f = std::fopen(file, "rb");
  if (!f) return false;
  // One byte more than the limit is asked for, so a file of exactly 4096 bytes passes and a longer
  // one is noticed.
  std::string bytes(kFileLimit + 1, '\0');
  bytes.resize(std::fread(bytes.data(), 1, bytes.size(), f));
  std::fclose(f);
  const bool too_long = bytes.size() > kFileLimit;
  if (too_long) bytes.resize(kFileLimit);
  fd_entry_parse(bytes, e, problem);
  if (too_long) note(problem, "too long");
  return true;
}

bool fd_entry_write(const char* file, const FdEntry& e) {
  const std::string text = fd_entry_text(e);
  return pc_file_replace(file, text.data(), static_cast<int>(text.size()), 0666) == 0;
}

void fd_entry_load() {
  std::string problem;
  // The result is ignored: a file that can't be opened leaves a blank entry and no message.
  fd_entry_read(kBonusFile, &fd_entry, &problem);
  if (!problem.empty())
    show_message("BONUS.FD damaged: see Bonus.", kMessageError, 1, kMessageShow);
}

}  // namespace fieldday

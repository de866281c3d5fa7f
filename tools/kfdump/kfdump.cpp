// kfdump: the record file walker for operators and tests. Checks every invariant of a record
// file at rest and lists its records (with --table) or its header figures and index sizes.
//   kfdump [--table ss|ssmine|fd|fdnet|fdmine] FILE
// Exit status 0 for a sound file, 1 with the first fault on standard error, 2 for a usage error.
// --help and --version print the usage and the version.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "recfile/keyfile.h"

namespace {

// One string field of a record layout: its key and duplicates letters, length and key number.
struct FieldLayout {
  char key;
  char dups;
  std::uint16_t length;
  std::uint8_t key_number;
};

struct TableLayout {
  const char* name;
  std::vector<FieldLayout> fields;  // every field is a string
};

const TableLayout kTables[] = {
    // The Sweepstakes contact: call, section, sequence, number received, precedence, check,
    // points, band, frequency, date and time, on/off mark, number sent.
    {"ss",
     {{'S', 'U', 13, 1},
      {'S', 'D', 4, 2},
      {'S', 'U', 26, 3},
      {'N', 'N', 5, 0},
      {'N', 'N', 2, 0},
      {'N', 'N', 3, 0},
      {'N', 'N', 2, 0},
      {'N', 'N', 4, 0},
      {'N', 'N', 8, 0},
      {'N', 'N', 26, 0},
      {'N', 'N', 4, 0},
      {'N', 'N', 5, 0}}},
    // The Sweepstakes mine entry: call, precedence, check, section, points, mode.
    {"ssmine",
     {{'S', 'D', 13, 1},
      {'N', 'N', 2, 0},
      {'N', 'N', 3, 0},
      {'N', 'N', 4, 0},
      {'N', 'N', 2, 0},
      {'N', 'N', 3, 0}}},
    // The Field Day contact: call, section, date and time, day key, exchange, frequency, band,
    // operator, on/off mark, mode class (empty in the records of older logs).
    {"fd",
     {{'S', 'D', 13, 1},
      {'S', 'D', 26, 2},
      {'S', 'D', 26, 3},
      {'S', 'D', 26, 4},
      {'N', 'N', 4, 0},
      {'N', 'N', 9, 0},
      {'N', 'N', 7, 0},
      {'N', 'N', 13, 0},
      {'N', 'N', 4, 0},
      {'N', 'N', 3, 0}}},
    // The contacts of the other stations of a Field Day group (fieldnet.dat): the Field Day
    // contact's first nine fields, the station that logged it, and the contact's mode class.
    {"fdnet",
     {{'S', 'D', 13, 1},
      {'S', 'D', 26, 2},
      {'S', 'D', 26, 3},
      {'S', 'D', 26, 4},
      {'N', 'N', 4, 0},
      {'N', 'N', 9, 0},
      {'N', 'N', 7, 0},
      {'N', 'N', 13, 0},
      {'N', 'N', 4, 0},
      {'N', 'N', 9, 0},
      {'N', 'N', 3, 0}}},
    // The Field Day mine entry: call, exchange, section, mode.
    {"fdmine", {{'S', 'D', 13, 1}, {'N', 'N', 4, 0}, {'N', 'N', 4, 0}, {'N', 'N', 4, 0}}},
};

constexpr const char* kUsage = "usage: kfdump [--table ss|ssmine|fd|fdnet|fdmine] FILE\n";

int usage() {
  std::fputs(kUsage, stderr);
  return 2;
}

void print_escaped(const char* s) {
  for (; *s; s++) {
    switch (*s) {
      case '\t':
        std::fputs("\\t", stdout);
        break;
      case '\n':
        std::fputs("\\n", stdout);
        break;
      case '\\':
        std::fputs("\\\\", stdout);
        break;
      default:
        std::fputc(*s, stdout);
    }
  }
}

// What the listing of the records goes through: the variables of the table the records are
// read into, and the first record that could not be read.
struct Listing {
  const std::vector<std::vector<char>>* vars;
  std::int32_t failed = 0;
  int failed_rc = 0;
};

// Prints one record read into the listing's variables.
bool list_record(std::int32_t number, int read_result, void* context) {
  auto* listing = static_cast<Listing*>(context);
  if (read_result != 0) {
    listing->failed = number;
    listing->failed_rc = read_result;
    return false;
  }
  std::printf("%d", number);
  for (const std::vector<char>& v : *listing->vars) {
    std::fputc('\t', stdout);
    print_escaped(v.data());
  }
  std::fputc('\n', stdout);
  return true;
}

void print_figures(const KfCheckReport& r) {
  std::printf("root %d\nheight %d\nnext block %d\nnext record %d\nblocks present %d\n", r.root,
              r.height, r.next_block, r.next_record, r.blocks_present);
  std::printf("change counter %u\n", r.change_counter);
  for (int i = 1; i <= kKfIndexes; i++) {
    if (r.chunks[i] == 0) continue;
    if (r.chunks[i] != r.entries[i]) {
      std::printf("index %d: %d entries in %d chunks\n", i, r.entries[i], r.chunks[i]);
    } else {
      std::printf("index %d: %d entries\n", i, r.entries[i]);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  const TableLayout* layout = nullptr;
  const char* path = nullptr;
  for (int i = 1; i < argc; i++) {
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (std::strcmp(argv[i], "--version") == 0) {
      std::puts("kfdump (Pellow) " PELLOW_VERSION);
      return 0;
    }
    if (std::strcmp(argv[i], "--table") == 0) {
      if (layout || i + 1 >= argc) return usage();
      const char* name = argv[++i];
      for (const TableLayout& t : kTables) {
        if (std::strcmp(t.name, name) == 0) layout = &t;
      }
      if (!layout) return usage();
    } else if (argv[i][0] == '-' && argv[i][1] != 0) {
      return usage();
    } else {
      if (path) return usage();
      path = argv[i];
    }
  }
  if (!path) return usage();

  std::vector<FieldDesc> table;
  std::vector<std::vector<char>> vars;
  if (layout) {
    for (const FieldLayout& f : layout->fields) vars.emplace_back(f.length, '\0');
    for (std::size_t i = 0; i < layout->fields.size(); i++) {
      const FieldLayout& f = layout->fields[i];
      table.push_back(FieldDesc{'S', f.key, f.dups, f.length, f.key_number, vars[i].data()});
    }
    table.push_back(FieldDesc{'E', 'E', 'N', 0, 0, nullptr});
  }
  KfCheckReport report;
  Listing listing{&vars};
  if (!kf_check(path, layout ? table.data() : nullptr, &report, layout ? list_record : nullptr,
                &listing)) {
    std::fprintf(stderr, "kfdump: %s: %s\n", path, report.fault.c_str());
    return 1;
  }
  if (!layout) {
    print_figures(report);
    return 0;
  }
  if (listing.failed_rc != 0) {
    std::fprintf(stderr, "kfdump: record %d cannot be read (%d)\n", listing.failed,
                 listing.failed_rc);
    return 1;
  }
  return 0;
}

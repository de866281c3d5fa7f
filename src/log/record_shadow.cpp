// Copies of the record variables of a field table.
#include "log/record_shadow.h"

#include <cstring>

namespace {

// Bytes of the program variable a field table entry names: the log records are made of
// strings (and byte blocks), whose table length is the variable's size.
std::size_t variable_size(const FieldDesc& d) {
  return d.address && (d.type == 'S' || d.type == 'B') ? d.length : 0;
}

}  // namespace

RecordShadow::RecordShadow(const FieldDesc* table) : table_(table) {
  for (const FieldDesc* d = table_; d && d->type != 'E'; ++d) {
    const auto* p = static_cast<const unsigned char*>(d->address);
    bytes_.insert(bytes_.end(), p, p + variable_size(*d));
  }
}

bool RecordShadow::matches() const {
  std::size_t at = 0;
  for (const FieldDesc* d = table_; d && d->type != 'E'; ++d) {
    const std::size_t n = variable_size(*d);
    if (n && std::memcmp(d->address, bytes_.data() + at, n) != 0) return false;
    at += n;
  }
  return true;
}

void RecordShadow::restore() const {
  std::size_t at = 0;
  for (const FieldDesc* d = table_; d && d->type != 'E'; ++d) {
    const std::size_t n = variable_size(*d);
    if (n) std::memcpy(d->address, bytes_.data() + at, n);
    at += n;
  }
}

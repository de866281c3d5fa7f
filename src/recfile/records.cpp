// The record operations the application calls. A record's body is stored under its number in
// the body index, each key field as an entry of its key index, and the numbers of deleted
// records in the free-number index, from which new records take the smallest first.
#include <cstdint>
#include <cstring>

#include "recfile/cache.h"
#include "recfile/cursor.h"
#include "recfile/fields.h"
#include "recfile/keyfile.h"
#include "recfile/state.h"

namespace {

// A key as the index operations take it: a zero-terminated copy of at most 100 bytes (100 is
// one too many and is refused by the index operations).
struct KeyText {
  char s[kMaxKeyBytes + 2];
  KeyText(const void* bytes, int n) {
    if (n > kMaxKeyBytes + 1) n = kMaxKeyBytes + 1;
    if (n < 0) n = 0;
    std::memcpy(s, bytes, static_cast<std::size_t>(n));
    s[n] = 0;
  }
};

// The key text held in a key field's program variable.
KeyText variable_key(const FieldDesc& d) {
  const auto* p = static_cast<const char*>(d.address);
  int room = d.type == 'S' || d.type == 'B' ? d.length
                                            : (d.type == 'D'                    ? 8
                                               : d.type == 'I' || d.type == 'H' ? 2
                                                                                : 4);
  return KeyText(p, static_cast<int>(strnlen(p, static_cast<std::size_t>(room))));
}

// The key text of a stored key field, an 'S' value cut to the table's length - 1.
KeyText stored_key(const FieldDesc& d, const StoredField& sf) {
  int n = stored_key_length(sf);
  if (d.type == 'S' && d.length > 0 && n > d.length - 1) n = d.length - 1;
  return KeyText(sf.value, n);
}

int store_key(KeyFileState& f, const FieldDesc& d, const char* key, std::int32_t record) {
  if (d.dups == 'D') return ix_add(f, d.key_number, key, record, nullptr, 0);
  return ix_add_unique(f, d.key_number, key, record, nullptr, 0);
}

// Calls op(field's table entry, stored field) for each stored key field of a packed record, in
// field order, until op returns non-zero. That value, or 0.
template <typename Op>
int each_key_field(const FieldDesc* table, const std::uint8_t* rec, int len, Op op) {
  int pos = 0;
  StoredField sf;
  while (record_next_field(rec, len, table, &pos, &sf)) {
    const FieldDesc& d = table[sf.number];
    if (d.key == 'N') continue;
    int rc = op(d, sf);
    if (rc != 0) return rc;
  }
  return 0;
}

// Adds one key entry per stored key field of a packed record. The first error is the result.
int add_keys(KeyFileState& f, const FieldDesc* table, const std::uint8_t* rec, int len,
             std::int32_t record) {
  return each_key_field(table, rec, len, [&](const FieldDesc& d, const StoredField& sf) {
    KeyText key(sf.value, stored_key_length(sf));
    return store_key(f, d, key.s, record);
  });
}

// Removes the key entries of a stored record; entries already missing are passed over.
int remove_keys(KeyFileState& f, const FieldDesc* table, const std::uint8_t* rec, int len,
                std::int32_t record) {
  int rc = record_check(rec, len, table);
  if (rc != 0) return rc;
  return each_key_field(table, rec, len, [&](const FieldDesc& d, const StoredField& sf) {
    KeyText key(sf.value, stored_key_length(sf));
    int r = ix_delete(f, d.key_number, key.s, record);
    return r == -1 ? 0 : r;
  });
}

// Puts back the old keys of the first `count` key fields of the old record.
void undo_key_changes(KeyFileState& f, const FieldDesc* table, const std::uint8_t* old, int len,
                      std::int32_t record, int count) {
  int done = 0;
  each_key_field(table, old, len, [&](const FieldDesc& d, const StoredField& sf) {
    if (done == count) return 1;
    done++;
    KeyText was = stored_key(d, sf);
    KeyText now = variable_key(d);
    if (std::strcmp(was.s, now.s) != 0) {
      ix_delete(f, d.key_number, now.s, record);
      store_key(f, d, was.s, record);
    }
    return 0;
  });
}

// Changes the key entries of a record from its stored values to the variables' values.
int change_keys(KeyFileState& f, const FieldDesc* table, const std::uint8_t* old, int len,
                std::int32_t record) {
  int rc = record_check(old, len, table);
  if (rc != 0) return rc;
  int done = 0;
  return each_key_field(table, old, len, [&](const FieldDesc& d, const StoredField& sf) {
    KeyText was = stored_key(d, sf);
    KeyText now = variable_key(d);
    if (std::strcmp(was.s, now.s) != 0) {
      int r = ix_delete(f, d.key_number, was.s, record);
      if (r != 0) {
        undo_key_changes(f, table, old, len, record, done);
        return r;
      }
      r = store_key(f, d, now.s, record);
      if (r != 0) {
        undo_key_changes(f, table, old, len, record, done + 1);
        return r;
      }
    }
    done++;
    return 0;
  });
}

int free_number(KeyFileState& f, std::int32_t record) {
  f.no_free_numbers = false;
  return ix_add(f, kFreeIndex, "", record, nullptr, 0);
}

// Issues a record number: the smallest free one, else the header's counter.
int issue_number(KeyFileState& f, std::int32_t* record) {
  // A log that has never had a contact erased is not searched for free numbers at every add.
  int rc = f.no_free_numbers ? -1 : ix_first(f, kFreeIndex, nullptr, 0);
  if (rc == -1) f.no_free_numbers = true;
  if (rc == 0) {
    *record = current_record_number(f);
    if (*record < 1) return KF_INDEX_DAMAGED;
    ix_delete_current(f, kFreeIndex);
    return 0;
  }
  if (rc != -1) return rc;
  if (f.header.next_record < 1) return KF_INDEX_DAMAGED;
  if (f.header.next_record == INT32_MAX) return KF_FILE_FULL;
  begin_update(f);
  *record = f.header.next_record++;
  if (header_changed_now(f) != 0) f.header_changed = true;
  end_update(f);
  return 0;
}

// Reads the current record's body into the record buffer. Its length, or an error: `missing`
// when there is no body under the number. `near`: a plain read, which may skip the descent.
int read_body(KeyFileState& f, int missing, bool near = false) {
  int st =
      near ? ix_find_near(f, kBodyIndex, "", f.current_record, f.record_buffer, f.record_capacity)
           : ix_find(f, kBodyIndex, "", f.current_record, f.record_buffer, f.record_capacity);
  if (st <= KF_BAD_ARGUMENT) return st;
  if (st != 0) return missing;
  if (f.transferred > f.record_capacity) return KF_RECORD_TOO_LARGE;
  return f.transferred;
}

int read_record(KeyFile* file, const FieldDesc* table, FieldDesc* lengths) {
  int rc = check_table(table, false);
  if (rc != 0) return rc;
  KeyFileState& f = KeyFileAccess::state(file);
  if (!kf_is_open(f)) return KF_NOT_OPEN;
  if (f.current_record == -1) return KF_NO_CURRENT;
  int len = read_body(f, KF_NOT_FOUND, true);
  if (len < 0) return len;
  return unpack_record(f.record_buffer, len, table, &f.tag, lengths);
}

}  // namespace

int kf_add(KeyFile* file, const FieldDesc* table) {
  KeyFileState& f = KeyFileAccess::state(file);
  if (!kf_is_open(f)) return KF_NOT_OPEN;
  int rc = check_table(table, true);
  if (rc != 0) return rc;
  begin_update(f);
  std::int32_t record = 0;
  rc = issue_number(f, &record);
  if (rc == 0) {
    int len = pack_record(f.record_buffer, table, f.tag, f.record_capacity);
    if (len < 0) {
      rc = KF_RECORD_TOO_LARGE;
    } else {
      rc = add_keys(f, table, f.record_buffer, len, record);
      if (rc != 0) {
        // A key refused: the keys added are taken back and the number is freed.
        remove_keys(f, table, f.record_buffer, len, record);
        free_number(f, record);
      } else if (int body = ix_add(f, kBodyIndex, "", record, f.record_buffer, len); body != 0) {
        // The body could not be stored: no key may name a record without one. The number is
        // not given back (a failed write may have left part of the body under it). A failing
        // disk is told as such, and a log without a block number left too (another try cannot
        // store it either); anything else as a body not stored.
        rc = body == KF_FILE_FULL || body == KF_WRITE_ERROR || body == KF_DISK_FULL
                 ? body
                 : KF_BODY_NOT_STORED;
        remove_keys(f, table, f.record_buffer, len, record);
      } else {
        f.current_record = record;
      }
    }
  }
  int e = end_update(f, rc);
  return e != 0 ? e : rc;
}

int kf_find(KeyFile* file, int index, const char* key, char key_type, int mode) {
  KeyFileState& f = KeyFileAccess::state(file);
  if (!kf_is_open(f)) return KF_NOT_OPEN;
  int status = key_type == 'S' ? ix_find(f, index, key, 0, nullptr, 0) : KF_BAD_KEY_LETTER;
  int rc;
  if (status <= KF_BAD_ARGUMENT && status != KF_BAD_KEY_LETTER) {
    rc = status;  // the index could not be searched: reported as it is, not as "not found"
  } else {
    switch (mode) {
      case KF_FIND_EXACT:
        rc = status == 1 ? 0 : -1;
        break;
      case KF_FIND_AFTER:
        rc = status == 1 ? ix_next(f, index, nullptr, 0) : status == 2 ? 0 : -1;
        break;
      case KF_FIND_AT_OR_AFTER:
        rc = status == 1 ? 0 : status == 2 ? KF_FOUND_GREATER : -1;
        break;
      case KF_FIND_BEFORE:
        rc = ix_prev(f, index, nullptr, 0);
        break;
      case KF_FIND_AT_OR_BEFORE:
        if (status == 1) {
          rc = 0;
        } else {
          rc = ix_prev(f, index, nullptr, 0);
          if (rc == 0) rc = KF_FOUND_SMALLER;
        }
        break;
      default:
        rc = status;
        break;
    }
  }
  bool found = rc == 0 || rc == KF_FOUND_GREATER || rc == KF_FOUND_SMALLER;
  f.current_record = found ? current_record_number(f) : -1;
  return rc;
}

int kf_read(KeyFile* file, const FieldDesc* table) {
  return read_record(file, table, nullptr);
}

int kf_read(KeyFile* file, FieldDesc* table) {
  return read_record(file, table, table);
}

namespace {
// The old record of a rewrite, kept while the record buffer takes the new one.
std::uint8_t rewrite_old[kMaxPayload];
}  // namespace

int kf_rewrite(KeyFile* file, const FieldDesc* table) {
  int rc = check_table(table, true);
  if (rc != 0) return rc;
  KeyFileState& f = KeyFileAccess::state(file);
  if (!kf_is_open(f)) return KF_NOT_OPEN;
  if (f.current_record == -1) return KF_NO_CURRENT;
  begin_update(f);
  int len = read_body(f, KF_BODY_NOT_STORED);
  if (len < 0 || len > kMaxPayload) {
    rc = len < 0 ? len : KF_RECORD_DAMAGED;
  } else {
    std::memcpy(rewrite_old, f.record_buffer, static_cast<std::size_t>(len));
    rc = change_keys(f, table, rewrite_old, len, f.current_record);
    if (rc == 0) {
      int n = pack_record(f.record_buffer, table, f.tag, f.record_capacity);
      rc = n < 0 ? KF_RECORD_TOO_LARGE
                 : ix_replace(f, kBodyIndex, "", f.current_record, f.record_buffer, n);
      // The body kept its old values: so do its keys.
      if (rc != 0) undo_key_changes(f, table, rewrite_old, len, f.current_record, INT32_MAX);
    }
  }
  int e = end_update(f, rc);
  return e != 0 ? e : rc;
}

int kf_delete(KeyFile* file, const FieldDesc* table) {
  KeyFileState& f = KeyFileAccess::state(file);
  if (!kf_is_open(f)) return KF_NOT_OPEN;
  if (f.current_record == -1) return KF_NO_CURRENT;
  begin_update(f);
  int rc = read_body(f, KF_BODY_NOT_STORED);
  if (rc >= 0) {
    int len = rc;
    rc = remove_keys(f, table, f.record_buffer, len, f.current_record);
    if (rc == 0) rc = ix_delete_current(f, kBodyIndex);
    if (rc == 0) rc = free_number(f, f.current_record);
  }
  const std::int32_t deleted = f.current_record;
  f.current_record = -1;
  int e = end_update(f, rc);
  // A delete cut short by the disk (a write or a read) was undone: the record is still there
  // and stays current for another try.
  const int failed = e != 0 ? e : rc;
  if (failed == KF_WRITE_ERROR || failed == KF_DISK_FULL || failed == KF_SHORT_READ ||
      failed == KF_SEEK_ERROR || failed == KF_INDEX_DAMAGED) {
    f.current_record = deleted;
  }
  return e != 0 ? e : rc;
}

int kf_step(KeyFile* file, int index, int kind) {
  KeyFileState& f = KeyFileAccess::state(file);
  if (!kf_is_open(f)) return KF_NOT_OPEN;
  int rc;
  switch (kind) {
    case KF_STEP_NEXT:
      rc = ix_next(f, index, nullptr, 0);
      break;
    case KF_STEP_PREV:
      rc = ix_prev(f, index, nullptr, 0);
      break;
    case KF_STEP_FIRST:
      rc = ix_first(f, index, nullptr, 0);
      break;
    case KF_STEP_LAST:
      rc = ix_last(f, index, nullptr, 0);
      break;
    default:
      rc = 0;
      break;
  }
  f.current_record = rc == 0 ? current_record_number(f) : -1;
  return rc;
}

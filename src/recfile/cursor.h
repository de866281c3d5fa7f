// Index operations of a record file: positioning an index's cursor by key, on its first or last
// entry, stepping it, reading the payload chain it stands on, storing entries with payloads cut
// into chunks, and removing entries by key or at the cursor. The record operations use these.
#pragma once

#include <cstdint>

#include "recfile/state.h"

// Positions index 1..20 on the first entry not less than (key, record). Copies the entry's
// payload into `data` (up to `capacity`; 0 only positions). 0 same key and record, 1 same key
// and a greater record, 2 a greater key, -1 nothing at or after it in the index; -2, -3, -12, -30.
int ix_find(KeyFileState& f, int index, const char* key, std::int32_t record, std::uint8_t* data,
            int capacity);
// ix_find for a lookup near the last one of the index (a record body read after the one before
// it): no descent when the cursor's leaf holds the place. Nothing may be inserted after it
// without a positioning of its own.
int ix_find_near(KeyFileState& f, int index, const char* key, std::int32_t record,
                 std::uint8_t* data, int capacity);
// First entry of the index. 0, -1 index empty, errors.
int ix_first(KeyFileState& f, int index, std::uint8_t* data, int capacity);
// Last entry of the index. 0, -1 index empty, errors.
int ix_last(KeyFileState& f, int index, std::uint8_t* data, int capacity);
// Next entry (first chunk of the next chain) of the index. 0, -1 no further entry, errors.
int ix_next(KeyFileState& f, int index, std::uint8_t* data, int capacity);
// Previous entry of the index. 0, -1 no earlier entry, errors.
int ix_prev(KeyFileState& f, int index, std::uint8_t* data, int capacity);
// Gathers the payload chain starting at the current entry. 0, or -12 chunks out of order.
int ix_read_data(KeyFileState& f, int index, std::uint8_t* data, int capacity);
// Stores an entry unless the key exists in the index under any record. 0, -1, errors.
int ix_add_unique(KeyFileState& f, int index, const char* key, std::int32_t record,
                  const std::uint8_t* data, int length);
// Stores an entry unless this key with this record exists. 0, -1, errors.
int ix_add(KeyFileState& f, int index, const char* key, std::int32_t record,
           const std::uint8_t* data, int length);
// Replaces the payload of an existing entry. 0, -1 no such entry, errors.
int ix_replace(KeyFileState& f, int index, const char* key, std::int32_t record,
               const std::uint8_t* data, int length);
// Removes the entry (and its chain) with this key and record. 0, -1 not found, -4, errors.
int ix_delete(KeyFileState& f, int index, const char* key, std::int32_t record);
// Removes the entry the index's cursor stands on. 0, -1 not on an entry of the index, -4.
int ix_delete_current(KeyFileState& f, int index);

// Record number of the current entry (0 when there is none).
std::int32_t current_record_number(const KeyFileState& f);

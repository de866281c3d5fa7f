// The B-tree of a record file: descent to the leaf position of a search key, insertion of an
// entry with node splits up to a new root, removal of an entry chain, and the walks along the
// leaf chain. All work on the process-wide node buffer and keep the cursors of the file valid.
#pragma once

#include <cstdint>

#include "recfile/layout.h"
#include "recfile/state.h"

// Reads a node into `dest` and checks it (node_check, and its level unless `level` is -1).
// 0, the read error, or -30 when the node is damaged or of the wrong level. With `offsets`,
// also where its entries start (valid until the next block operation or change of `dest`).
int read_node(KeyFileState& f, int block, std::uint8_t* dest, int level,
              const std::uint16_t** offsets = nullptr);

// Byte offset in node_buffer of the position the last descent found.
extern int descent_offset;

// Descends from the root to the leaf for `key`; an interior node whose entries are all below
// the key hands the search on to its right neighbour. The leaf is left in node_buffer, its
// block in descent_path[0], the position of the first entry not less than the key in *pos
// (count when every entry is less). Sets the cursor of `index`. 0, or -30 when the descent
// failed.
int descend(KeyFileState& f, int index, const SearchKey& key, int* pos);
// As descend, for a lookup that inserts nothing: when the leaf the index's cursor stands in
// holds the key's place (its first entry not above the key, its last not below it, or no leaf
// to its right), the search stays there without a descent. The levels above the leaf in
// descent_path are then unknown (-1): no insertion may follow without a descent of its own.
int descend_near(KeyFileState& f, int index, const SearchKey& key, int* pos);

// Inserts `entry` (length byte first) at `pos` of the leaf `leaf` held in node_buffer, splitting
// nodes upward as far as needed. 0, or -4, -8, -30, -31 and block I/O errors.
int insert_entry(KeyFileState& f, int index, const std::uint8_t* entry, int pos, int leaf);

// Removes the entry at `pos` of the leaf `leaf` in node_buffer and the chunks of its chain that
// follow it. 0 (ended in this leaf), 1 (went on into later leaves; node_buffer holds another
// leaf), -1 (a read or write failed).
int remove_chain(KeyFileState& f, int index, int pos, int leaf);

// From the leaf `*block` in node_buffer, follows right links to the next leaf that holds
// entries and leaves it in node_buffer. 1 found (*block updated), 0 none (*block = the last leaf
// visited, still in node_buffer), or an error.
int leaf_walk_right(KeyFileState& f, int* block, const std::uint16_t** offsets = nullptr);
// Same to the left: the previous leaf with entries.
int leaf_walk_left(KeyFileState& f, int* block, const std::uint16_t** offsets = nullptr);

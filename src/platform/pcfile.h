// Binary file helpers standing in for the DOS file services the record file engine uses: open,
// create, seek, read, write, close and delete of files in the current directory, the disk reset
// and commit file calls (fdatasync here), the DOS version, an advisory lock that keeps a
// second program from opening a record file that is in use, and fault injection for tests.
#pragma once

#include <cstdint>

// Opens an existing file for reading and writing (binary) and locks it for this opener. A
// symbolic link is never followed: it is left as it is and noted (pc_file_take_link).
// Returns a handle (0 or more), or -1; pc_file_in_use() then tells whether it was locked.
int pc_file_open(const char* name);
// True when the last pc_file_open failed because another opener holds the file's lock.
bool pc_file_in_use();
// Creates a new file for reading and writing (it must not exist, not even as a link: a link
// there is noted) and locks it. Handle or -1.
int pc_file_create(const char* name);
// True when the file exists and can be opened for reading and writing (it is closed again).
bool pc_file_can_open(const char* name);
// Closes a handle and releases its lock. 0, or -1 for a handle that is not open.
int pc_file_close(int handle);
// Deletes a file. 0 or -1; a symbolic link is left as it is (and noted): -1.
int pc_file_remove(const char* name);

// Results of pc_file_replace besides 0.
inline constexpr int kReplaceFailed = -1;  // a write, a flush or the rename failed
inline constexpr int kReplaceFull = -2;    // the disk is full (or the quota reached)
inline constexpr int kReplaceLink = -3;    // the name or its temporary is a link: not touched
// Whether pc_file_replace may put its file in place of one that exists.
enum class ReplaceExisting { kReplace, kKeep };
// The one way every file is saved: the whole file `name` becomes `count` bytes, never half
// written. The bytes go to the new file "<name>.new" (opened with O_EXCL and O_NOFOLLOW,
// permissions `mode` less the umask; a regular file left there by an earlier run is removed
// first), which is flushed and renamed over `name`; then the directory is flushed. With
// ReplaceExisting::kKeep an existing `name` is never replaced (0: nothing to do). A symbolic
// link under either name is never followed nor removed: it is noted and kReplaceLink returned.
// On any failure the old file is left as it was and the temporary removed. Writes and flushes
// go through the fault injection below.
int pc_file_replace(const char* name, const void* bytes, int count, int mode,
                    ReplaceExisting existing = ReplaceExisting::kReplace);
// True when `name` is a symbolic link (dangling or not).
bool pc_file_is_link(const char* name);
// Opens `name` to be written from its start (created with `mode` less the umask, else cut to
// nothing), never through a symbolic link: -1 then, the link noted. The descriptor, or -1.
int pc_file_open_truncated(const char* name, int mode);
// The next link met and left alone by the routines of this file (each name once per run),
// copied into `out`; false when none is waiting.
bool pc_file_take_link(char* out, int size);
// Full disks met so far: writes, flushes and truncations that failed with ENOSPC or EDQUOT,
// and short writes. A caller compares two readings to tell a full disk from another failure.
std::int64_t pc_file_full_count();
// Moves the file position to `offset` bytes from the start. The position reached, or -1.
std::int64_t pc_file_seek(int handle, std::int64_t offset);
// Reads up to `count` bytes at the file position. Bytes read (fewer at the end), or -1.
int pc_file_read(int handle, void* dest, int count);
// Writes `count` bytes at the file position. Bytes written (fewer when the disk is full), or -1.
int pc_file_write(int handle, const void* src, int count);
// Length of the open file in bytes, or -1.
std::int64_t pc_file_length(int handle);
// Cuts (or extends with zero bytes) the open file to `length` bytes. 0 or -1.
int pc_file_truncate(int handle, std::int64_t length);

// DOS disk reset: every open file with writes not yet on the disk is flushed (fdatasync).
// 0, or -1 when a flush failed.
int pc_disk_reset();
// DOS commit file: the file's data and its new length are flushed to the disk (fdatasync
// flushes the length with the data). 0 or -1.
int pc_file_commit(int handle);
// The DOS version the engine sees: 3.30 unless a test sets another.
void pc_dos_version(int* major, int* minor);
// Test hook: the DOS version reported from now on.
void pc_set_dos_version(int major, int minor);
// Benchmark switch: with false, disk reset and commit return at once without flushing.
void pc_file_set_durable(bool durable);

// Fault injection for tests. Counts start with the next call (1 = the next one).
// The nth write from now fails (returns -1) or, with `short_write`, writes half its bytes.
void pc_fault_write(int nth, bool short_write);
// The nth write, flush or truncation from now fails as the system call would with `error`
// (ENOSPC, EDQUOT, EIO, ...): a full disk is counted for ENOSPC and EDQUOT.
void pc_fault_write_errno(int nth, int error);
void pc_fault_sync_errno(int nth, int error);
void pc_fault_truncate_errno(int nth, int error);
// While on, a write stores nothing beyond the current end of its file (a full disk).
void pc_fault_disk_full(bool on);
// While on, every write fails (a disk that has gone bad).
void pc_fault_write_always(bool on);
// While on, every read fails.
void pc_fault_read_always(bool on);
// The nth read from now fails (returns -1) or, with `short_read`, returns half its bytes.
void pc_fault_read(int nth, bool short_read);
// The nth flush (disk reset or commit) from now fails.
void pc_fault_sync(int nth);
// While on, every flush (disk reset, commit, the flush of a replaced file) fails.
void pc_fault_sync_always(bool on);
// A crash at a write: the nth write from now stores only its first `torn_bytes` bytes (all of
// them when negative), and from then on writes, truncations and removals store nothing while
// reporting success, as though the machine had stopped there.
void pc_fault_crash(int nth, int torn_bytes);
// True once the crash set up with pc_fault_crash has happened.
bool pc_fault_crashed();
// Removes every fault set up.
void pc_fault_clear();
// Writes, reads and flushes done so far (for tests and benchmarks).
std::int64_t pc_file_write_count();
std::int64_t pc_file_read_count();
std::int64_t pc_file_sync_count();

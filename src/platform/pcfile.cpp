// Binary file helpers for the record file engine over POSIX descriptors. A handle is a slot of a
// small table that keeps the descriptor, the file position (reads and writes are positioned, one
// system call each) and whether writes are waiting for the next disk reset.
#include "platform/pcfile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>

namespace {

struct FileSlot {
  int fd = -1;            // descriptor, -1 when the slot is free
  std::int64_t pos = 0;   // file position for the next read or write
  bool unsynced = false;  // written since the last flush
};

constexpr int kSlots = 32;
FileSlot slots[kSlots];    // open handles
bool last_in_use = false;  // the last pc_file_open met a lock
int dos_major = 3;         // reported DOS version
int dos_minor = 30;
bool durable = true;  // flushes really go to the disk

int write_fault_at = 0;  // countdown to a failing write (0 = none)
bool write_fault_short = false;
bool disk_full = false;
bool writes_fail = false;  // every write fails
bool reads_fail = false;   // every read fails
int read_fault_at = 0;     // countdown to a failing read
bool read_fault_short = false;
int sync_fault_at = 0;    // countdown to a failing flush
bool syncs_fail = false;  // every flush fails
int crash_at = 0;         // countdown to the write at which the machine stops
int crash_torn = -1;      // bytes that write stores (-1: all)
bool crashed = false;     // the machine has stopped: nothing more reaches the disk
int write_errno_at = 0;   // countdown to a write failing with write_errno
int write_errno = 0;
int sync_errno_at = 0;  // countdown to a flush failing with sync_errno
int sync_errno = 0;
int truncate_errno_at = 0;  // countdown to a truncation failing with truncate_errno
int truncate_errno = 0;
std::int64_t writes_done = 0, reads_done = 0, syncs_done = 0;
std::int64_t full_disks = 0;  // failures that were a full disk

std::set<std::string> links_met;      // every link noted so far
std::set<std::string> links_waiting;  // ... not yet taken by pc_file_take_link

void note_link(const char* name) {
  if (links_met.insert(name).second) links_waiting.insert(name);
}

// A failed system call that says the disk is full (or the quota used up).
bool is_full(int error) {
  return error == ENOSPC || error == EDQUOT;
}

// Counts a failure with `error`; -1.
int failed_with(int error) {
  if (is_full(error)) full_disks++;
  errno = error;
  return -1;
}

// After an open with O_NOFOLLOW failed: notes `name` when a link stood in the way.
void note_if_link(const char* name) {
  const int error = errno;
  if (error == ELOOP || error == EEXIST || error == EMLINK) {
    struct stat st;
    if (::lstat(name, &st) == 0 && S_ISLNK(st.st_mode)) note_link(name);
  }
  errno = error;
}

FileSlot* slot_of(int handle) {
  if (handle < 0 || handle >= kSlots || slots[handle].fd < 0) return nullptr;
  return &slots[handle];
}

int take_slot(int fd) {
  for (int i = 0; i < kSlots; i++) {
    if (slots[i].fd < 0) {
      slots[i] = FileSlot{fd, 0, false};
      return i;
    }
  }
  ::close(fd);
  return -1;
}

// Takes the file's exclusive advisory lock without waiting; false when another opener has it.
bool lock_file(int fd) {
  while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    return false;
  }
  return true;
}

// Counts down a fault; true when it fires now.
bool fault_fires(int* countdown) {
  if (*countdown <= 0) return false;
  return --*countdown == 0;
}

int flush_fd(int fd) {
  syncs_done++;
  if (fault_fires(&sync_errno_at)) return failed_with(sync_errno);
  if (fault_fires(&sync_fault_at) || syncs_fail) return failed_with(EIO);
  if (!durable) return 0;
  int rc;
  do {
    rc = ::fdatasync(fd);
  } while (rc != 0 && errno == EINTR);
  return rc == 0 ? 0 : failed_with(errno);
}

// Makes a new directory entry durable: flushes the directory that holds `name`.
void flush_directory_of(const char* name) {
  if (!durable) return;
  std::string dir = name;
  std::size_t slash = dir.rfind('/');
  dir = slash == std::string::npos ? "." : (slash == 0 ? "/" : dir.substr(0, slash));
  int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

int pc_file_open(const char* name) {
  last_in_use = false;
  int fd = ::open(name, O_RDWR | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) {
    note_if_link(name);
    return -1;
  }
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return -1;
  }
  if (!lock_file(fd)) {
    last_in_use = true;
    ::close(fd);
    return -1;
  }
  return take_slot(fd);
}

bool pc_file_in_use() {
  return last_in_use;
}

int pc_file_create(const char* name) {
  int fd = ::open(name, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
  if (fd < 0) {
    note_if_link(name);
    return -1;
  }
  if (!lock_file(fd)) {
    ::close(fd);
    return -1;
  }
  flush_directory_of(name);
  return take_slot(fd);
}

bool pc_file_can_open(const char* name) {
  int fd = ::open(name, O_RDWR | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

int pc_file_close(int handle) {
  FileSlot* s = slot_of(handle);
  if (!s) return -1;
  int rc = ::close(s->fd);
  s->fd = -1;
  return rc == 0 ? 0 : -1;
}

int pc_file_remove(const char* name) {
  if (crashed) return 0;
  if (pc_file_is_link(name)) {
    note_link(name);
    return -1;
  }
  return ::unlink(name) == 0 ? 0 : -1;
}

bool pc_file_is_link(const char* name) {
  struct stat st;
  return name && ::lstat(name, &st) == 0 && S_ISLNK(st.st_mode);
}

int pc_file_open_truncated(const char* name, int mode) {
  if (!name) return -1;
  int fd = ::open(name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW,
                  static_cast<mode_t>(mode));
  if (fd < 0) note_if_link(name);
  return fd;
}

bool pc_file_take_link(char* out, int size) {
  if (links_waiting.empty() || !out || size <= 0) return false;
  std::snprintf(out, static_cast<std::size_t>(size), "%s", links_waiting.begin()->c_str());
  links_waiting.erase(links_waiting.begin());
  return true;
}

std::int64_t pc_file_full_count() {
  return full_disks;
}

namespace {

// Puts the finished temporary in place of `name`; with `keep`, never over an existing file.
bool put_in_place(const char* temp, const char* name, bool keep) {
  if (!keep) return ::rename(temp, name) == 0;
  if (::renameat2(AT_FDCWD, temp, AT_FDCWD, name, RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
  // File systems without the no-replace rename: a hard link fails when the name is taken.
  if (::link(temp, name) != 0) return false;
  ::unlink(temp);
  return true;
}

}  // namespace

int pc_file_replace(const char* name, const void* bytes, int count, int mode,
                    ReplaceExisting existing) {
  if (!name || count < 0 || (count > 0 && !bytes)) return kReplaceFailed;
  const bool keep = existing == ReplaceExisting::kKeep;
  struct stat st;
  if (::lstat(name, &st) == 0) {
    if (S_ISLNK(st.st_mode)) {
      note_link(name);
      return kReplaceLink;
    }
    if (keep) return 0;
  }
  const std::string temp = std::string(name) + ".new";
  if (::lstat(temp.c_str(), &st) == 0) {
    if (!S_ISREG(st.st_mode)) {
      if (S_ISLNK(st.st_mode)) note_link(temp.c_str());
      return S_ISLNK(st.st_mode) ? kReplaceLink : kReplaceFailed;
    }
    if (!crashed) ::unlink(temp.c_str());  // left over from a run that stopped while saving
  }
  const int fd = ::open(temp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW,
                        static_cast<mode_t>(mode));
  if (fd < 0) {
    note_if_link(temp.c_str());
    return pc_file_is_link(temp.c_str()) ? kReplaceLink : kReplaceFailed;
  }
  const int handle = take_slot(fd);
  if (handle < 0) return kReplaceFailed;
  const std::int64_t full_before = full_disks;
  const int written = count == 0 ? 0 : pc_file_write(handle, bytes, count);
  bool ok = written == count;
  ok = ok && pc_file_commit(handle) == 0;
  ok = pc_file_close(handle) == 0 && ok;
  if (crashed) return 0;  // the machine stopped: nothing more happens on the disk
  if (ok && !put_in_place(temp.c_str(), name, keep)) ok = false;
  if (!ok) {
    ::unlink(temp.c_str());
    return full_disks != full_before ? kReplaceFull : kReplaceFailed;
  }
  flush_directory_of(name);
  return 0;
}

std::int64_t pc_file_seek(int handle, std::int64_t offset) {
  FileSlot* s = slot_of(handle);
  if (!s || offset < 0) return -1;
  s->pos = offset;
  return offset;
}

int pc_file_read(int handle, void* dest, int count) {
  FileSlot* s = slot_of(handle);
  if (!s || count < 0) return -1;
  reads_done++;
  if (reads_fail) return -1;
  if (fault_fires(&read_fault_at)) {
    if (!read_fault_short) return -1;
    count /= 2;
  }
  int done = 0;
  auto* out = static_cast<unsigned char*>(dest);
  while (done < count) {
    ssize_t n = ::pread(s->fd, out + done, static_cast<std::size_t>(count - done), s->pos);
    if (n < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    if (n == 0) break;
    done += static_cast<int>(n);
    s->pos += n;
  }
  return done;
}

namespace {

// Writes the bytes at the slot's position. Bytes written, or -1.
int store(FileSlot* s, const void* src, int count) {
  int done = 0;
  const auto* in = static_cast<const unsigned char*>(src);
  while (done < count) {
    ssize_t n = ::pwrite(s->fd, in + done, static_cast<std::size_t>(count - done), s->pos);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (done > 0) break;  // a short write: the caller sees what was stored
      return failed_with(errno);
    }
    if (n == 0) break;
    done += static_cast<int>(n);
    s->pos += n;
  }
  if (done > 0) s->unsynced = true;
  if (done < count) full_disks++;  // the disk took only part of it
  return done;
}

}  // namespace

int pc_file_write(int handle, const void* src, int count) {
  FileSlot* s = slot_of(handle);
  if (!s || count < 0) return -1;
  writes_done++;
  if (fault_fires(&write_errno_at)) return failed_with(write_errno);
  if (writes_fail) return failed_with(EIO);
  if (fault_fires(&write_fault_at)) {
    if (!write_fault_short) return failed_with(EIO);
    count /= 2;
    full_disks++;  // a write that stores part of its bytes: the disk is full
  }
  if (crashed) {
    s->pos += count;
    return count;
  }
  if (fault_fires(&crash_at)) {
    // The machine stops during this write: only its first bytes reach the disk.
    crashed = true;
    std::int64_t end = s->pos + count;
    if (crash_torn < 0 || crash_torn >= count) {
      store(s, src, count);
    } else if (crash_torn > 0) {
      store(s, src, crash_torn);
    }
    s->pos = end;
    return count;
  }
  if (disk_full) {
    struct stat st;
    if (::fstat(s->fd, &st) != 0) return -1;
    std::int64_t room = st.st_size - s->pos;
    if (room < count) {
      count = room < 0 ? 0 : static_cast<int>(room);
      full_disks++;
    }
  }
  return store(s, src, count);
}

std::int64_t pc_file_length(int handle) {
  FileSlot* s = slot_of(handle);
  struct stat st;
  if (!s || ::fstat(s->fd, &st) != 0) return -1;
  return st.st_size;
}

int pc_file_truncate(int handle, std::int64_t length) {
  FileSlot* s = slot_of(handle);
  if (!s || length < 0) return -1;
  if (crashed) return 0;
  if (fault_fires(&truncate_errno_at)) return failed_with(truncate_errno);
  int rc;
  do {
    rc = ::ftruncate(s->fd, static_cast<off_t>(length));
  } while (rc != 0 && errno == EINTR);
  if (rc != 0) return failed_with(errno);
  s->unsynced = true;
  return 0;
}

int pc_disk_reset() {
  int rc = 0;
  for (FileSlot& s : slots) {
    if (s.fd < 0 || !s.unsynced) continue;
    if (flush_fd(s.fd) != 0) {
      rc = -1;
      continue;
    }
    s.unsynced = false;
  }
  return rc;
}

int pc_file_commit(int handle) {
  FileSlot* s = slot_of(handle);
  if (!s) return -1;
  if (flush_fd(s->fd) != 0) return -1;
  s->unsynced = false;
  return 0;
}

void pc_dos_version(int* major, int* minor) {
  *major = dos_major;
  *minor = dos_minor;
}

void pc_set_dos_version(int major, int minor) {
  dos_major = major;
  dos_minor = minor;
}

void pc_file_set_durable(bool on) {
  durable = on;
}

void pc_fault_write(int nth, bool short_write) {
  write_fault_at = nth;
  write_fault_short = short_write;
}

void pc_fault_write_errno(int nth, int error) {
  write_errno_at = nth;
  write_errno = error;
}

void pc_fault_sync_errno(int nth, int error) {
  sync_errno_at = nth;
  sync_errno = error;
}

void pc_fault_truncate_errno(int nth, int error) {
  truncate_errno_at = nth;
  truncate_errno = error;
}

void pc_fault_disk_full(bool on) {
  disk_full = on;
}

void pc_fault_write_always(bool on) {
  writes_fail = on;
}

void pc_fault_read_always(bool on) {
  reads_fail = on;
}

void pc_fault_read(int nth, bool short_read) {
  read_fault_at = nth;
  read_fault_short = short_read;
}

void pc_fault_sync(int nth) {
  sync_fault_at = nth;
}

void pc_fault_sync_always(bool on) {
  syncs_fail = on;
}

void pc_fault_crash(int nth, int torn_bytes) {
  crash_at = nth;
  crash_torn = torn_bytes;
  crashed = false;
}

bool pc_fault_crashed() {
  return crashed;
}

void pc_fault_clear() {
  crash_at = 0;
  crash_torn = -1;
  crashed = false;
  write_fault_at = read_fault_at = sync_fault_at = 0;
  write_errno_at = sync_errno_at = truncate_errno_at = 0;
  write_fault_short = read_fault_short = disk_full = writes_fail = reads_fail = false;
  syncs_fail = false;
}

std::int64_t pc_file_write_count() {
  return writes_done;
}
std::int64_t pc_file_read_count() {
  return reads_done;
}
std::int64_t pc_file_sync_count() {
  return syncs_done;
}

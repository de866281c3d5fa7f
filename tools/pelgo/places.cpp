// Where the launcher finds its programs and data, and the user's contest directory.
#include "places.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace {

// Follows symbolic links, so a link to a directory counts; a failing stat reads as false, whatever
// the cause.
bool is_dir(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

bool find_places(const std::string& own_dir, Places* places, std::string* error) {
  *places = Places{};
  const std::string installed = own_dir + "/" PELLOW_PROGRAMS_FROM_BIN;
  // The presence of the programs directory alone decides between installation and build tree. This
  // is settled before the data lookup can fail, since main uses `installed` for the usage text
  // even then.
  places->installed = is_dir(installed);
  if (places->installed) {
    places->programs = installed;
  } else {
    places->programs = own_dir;
    if (is_dir(own_dir + "/data")) places->built = own_dir + "/data";
  }
  const char* env = std::getenv("PELLOW_DATA_DIR");
  if (env && *env) {
    // A set but wrong override is an error, with no fallback to the usual places.
    if (!is_dir(env)) {
      *error = std::string("PELLOW_DATA_DIR is not a directory: ") + env;
      return false;
    }
    places->data = env;
    return true;
  }
  // Missing data still succeeds with `data` empty; main only warns.
  if (places->installed) {
    if (is_dir(own_dir + "/" PELLOW_DATA_FROM_BIN))
      places->data = own_dir + "/" PELLOW_DATA_FROM_BIN;
    return true;
  }
  // The second candidate can be the same directory as `built`; main compares the two and copies it
  // once.
  for (const std::string& candidate : {own_dir + "/../data", own_dir + "/data"})
    if (is_dir(candidate)) {
      places->data = candidate;
      break;
    }
  return true;
}

std::string own_directory(const char* argv0) {
  char buf[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  std::string path;
  if (n > 0) {
    // readlink adds no terminating NUL, so the length has to come from `n`.
    path.assign(buf, static_cast<std::size_t>(n));
  } else if (argv0 && std::strchr(argv0, '/') && realpath(argv0, buf)) {
    path = buf;
  } else {
    return ".";
  }
  std::size_t slash = path.rfind('/');
  // For "/pellow" the slash is at 0 and substr would give an empty string, hence the root case.
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string user_contest_dir(const std::string& contest, std::string* error) {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  std::string base;
  if (xdg && xdg[0] == '/') {
    base = xdg;
  } else {
    const char* home = std::getenv("HOME");
    if (!home || home[0] != '/') {
      const passwd* pw = getpwuid(getuid());
      home = pw && pw->pw_dir && pw->pw_dir[0] == '/' ? pw->pw_dir : nullptr;
    }
    if (!home) {
      *error = "no home directory to keep the contest in (give --dir DIR)";
      return {};
    }
    base = std::string(home) + "/.local/share";
  }
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  return base + "/pellow/" + contest;
}

bool make_directories(const std::string& path, unsigned mode, bool* made, std::string* error) {
  *made = false;
  // Searching from 1 skips a leading slash: "/a/b/" gives "/a", "/a/b", then "/a/b/", which is
  // skipped so that `made` keeps the answer for "/a/b".
  for (std::size_t end = path.find('/', 1);; end = path.find('/', end + 1)) {
    const std::string part = path.substr(0, end);
    if (!part.empty() && part.back() != '/') {
      // Trying mkdir first and accepting EEXIST tolerates another process making the directory
      // meanwhile.
      if (mkdir(part.c_str(), static_cast<mode_t>(mode)) == 0) {
        *made = true;
      } else if (errno != EEXIST || !is_dir(part)) {
        *error = "cannot make the directory " + part + ": " +
                 std::strerror(errno == EEXIST ? ENOTDIR : errno);
        return false;
      } else {
        *made = false;
      }
    }
    if (end == std::string::npos) return true;
  }
}

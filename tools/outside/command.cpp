// Stand-in for the command interpreter "command.com": the loggers' " DOS Shell " runs it
// without arguments and waits until the operator types "exit". It becomes the user's own
// shell ($SHELL, else /bin/sh), started directly; a command line ("/c ...") is refused, so
// nothing the program or a file supplies is ever run through a shell.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

int main(int argc, char**) {
  if (argc > 1) {
    std::fputs("command.com: command lines are not carried out here; type 'exit' to return\n",
               stderr);
    return 1;
  }
  const char* shell = std::getenv("SHELL");
  std::string path = shell && *shell ? shell : "/bin/sh";
  const std::size_t slash = path.rfind('/');
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  char* argv[] = {name.data(), nullptr};
  execvp(path.c_str(), argv);
  const int first = errno;
  if (path != "/bin/sh") {
    char sh[] = "sh";
    char* fallback[] = {sh, nullptr};
    execv("/bin/sh", fallback);
  }
  std::fprintf(stderr, "command.com: cannot start %s: %s\n", path.c_str(), std::strerror(first));
  return 127;
}

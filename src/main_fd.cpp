// Pellow-FD, the Field Day logger: the shared shell run with the Field Day rules.
#include "fieldday/rules.h"
#include "shell/startup.h"

int main(int argc, char** argv) {
  return shell_main(fieldday_rules, argc, argv);
}

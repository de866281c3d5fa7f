// Pellow-SS, the Sweepstakes logger: the shared shell run with the Sweepstakes rules.
#include "shell/startup.h"
#include "sweepstakes/rules.h"

int main(int argc, char** argv) {
  return shell_main(sweepstakes_rules, argc, argv);
}

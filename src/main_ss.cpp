// Pellow-SS, the Sweepstakes logger: the driver run with the Sweepstakes rules.
#include "app/app.h"
#include "sweepstakes/rules.h"

int main(int argc, char** argv) {
  return app_main(sweepstakes_rules, argc, argv);
}

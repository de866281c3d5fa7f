// Pellow-SS, the Sweepstakes logger: the driver run with the Sweepstakes contest.
#include "app/app.h"
#include "sweepstakes/contest.h"

int main(int argc, char** argv) {
  return app_main(sweepstakes::contest, argc, argv);
}

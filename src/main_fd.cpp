// Pellow-FD, the Field Day logger: the driver run with the Field Day contest.
#include "app/app.h"
#include "fieldday/contest.h"

int main(int argc, char** argv) {
  return app_main(fieldday::contest, argc, argv);
}

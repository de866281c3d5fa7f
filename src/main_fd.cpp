// Pellow-FD, the Field Day logger: the driver run with the Field Day rules.
#include "app/app.h"
#include "fieldday/rules.h"

int main(int argc, char** argv) {
  return app_main(fieldday_rules, argc, argv);
}

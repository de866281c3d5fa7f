// The contest rules table of Pellow-FD, the Field Day logger.
#pragma once

#include "shell/contest_rules.h"

extern const ContestRules fieldday_rules;  // what the shell runs for Pellow-FD

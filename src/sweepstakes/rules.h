// The contest rules table of Pellow-SS, the Sweepstakes logger.
#pragma once

#include "shell/contest_rules.h"

extern const ContestRules sweepstakes_rules;  // what the shell runs for Pellow-SS

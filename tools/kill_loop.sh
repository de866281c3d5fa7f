#!/bin/sh
# Kills Pellow-SS with SIGKILL at random moments while it adds contacts in a tmux pane, 1,000
# times by default (KILLS=n to change), checking after each kill that every contact shown as
# "QSO Added." is in the log and that the log is sound. Run from the source tree after a build:
#   tools/kill_loop.sh [KILLS]
set -e
top=$(cd "$(dirname "$0")/.." && pwd)
kills=${1:-${KILLS:-1000}}
test_bin="$top/build/tests/sweepstakes/sweepstakes_e2e_test"
[ -x "$test_bin" ] || { echo "kill_loop: build first (./pellow build)" >&2; exit 2; }
cd "$top/build"
PELLOW_KILLS=$kills PELLOW_DATA_DIR="$top/data" PELLOW_FIXTURE_DIR="$top/tests/fixtures" \
  PELLOW_BIN_DIR="$top/build" PATH="$top/build:$PATH" \
  "$test_bin" --gtest_filter='KillLoop.*' | tee "$top/build/kill_loop.log" |
  grep -E 'kill loop|OK|FAILED|Failure' -A3
echo "kill_loop: the whole output (with the screen of a failed round) is in build/kill_loop.log"

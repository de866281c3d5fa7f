#!/bin/sh
# Flips every byte of a 2,000-contact log in turn and starts Pellow-SS on each copy (about
# 550,000 starts), shared among SHARDS processes run side by side (default: one per core), and
# prints the sum of the figures every shard reports: starts, crashes, hangs, rebuilt, refused,
# and starts that went on showing fewer contacts than the file held readable. Each fault found
# is named with its byte. Run from the source tree after a build:
#   tools/flip_all.sh [SHARDS] [STRIDE]
# STRIDE (default 1: every byte) flips only every STRIDE-th byte, for a shorter run. The copies
# live in a memory file system (/dev/shm) when there is one: the program's flushes do not then
# wait for a disk, which changes nothing of what a start does.
set -e
top=$(cd "$(dirname "$0")/.." && pwd)
shards=${1:-$(nproc 2>/dev/null || echo 2)}
stride=${2:-1}
test_bin="$top/build/tests/sweepstakes/sweepstakes_tests"
[ -x "$test_bin" ] || { echo "flip_all: build first (./pellow build)" >&2; exit 2; }
case "$shards$stride" in *[!0-9]*) echo "flip_all: SHARDS and STRIDE are numbers" >&2; exit 2 ;; esac
[ "$shards" -ge 1 ] && [ "$stride" -ge 1 ] || { echo "flip_all: SHARDS, STRIDE >= 1" >&2; exit 2; }

scratch_root=${TMPDIR:-/tmp}
[ -d /dev/shm ] && [ -w /dev/shm ] && scratch_root=/dev/shm
# (a short name: the record files are opened by their whole path, which must stay short)
scratch=$(mktemp -d "$scratch_root/pfXXXXXX")
out=$(mktemp -d "${TMPDIR:-/tmp}/pellow-flip-out-XXXXXX")
pids=""
cleanup() {
  for p in $pids; do kill "$p" 2>/dev/null || true; done
  rm -rf "$scratch" "$out"
}
trap cleanup EXIT INT TERM

started=$(date +%s)
i=0
while [ "$i" -lt "$shards" ]; do
  (cd "$top/build" && TMPDIR=$scratch PELLOW_FLIP_STRIDE=$stride PELLOW_FLIP_SHARD=$i/$shards \
    PELLOW_DATA_DIR="$top/data" PELLOW_BIN_DIR="$top/build" \
    "$test_bin" --gtest_filter='ByteFlips.*' >"$out/shard$i" 2>&1) &
  pids="$pids $!"
  i=$((i + 1))
done
failed=0
for p in $pids; do wait "$p" || failed=1; done
pids=""
elapsed=$(($(date +%s) - started))

# The faults each shard named and the logs it refused, then the sums of the figures lines.
grep -h 'byte flips: \(crash\|hang\|silent\|refused\)' "$out"/shard* || true
grep -h '^byte flips: [0-9]* starts' "$out"/shard* | awk -v shards="$shards" -v stride="$stride" \
  -v secs="$elapsed" -v failed="$failed" '
  { n = split($0, w, /[^0-9]+/); k = 0
    for (j = 1; j <= n; j++) if (w[j] != "") v[++k] = w[j]
    if (k < 6) next
    for (j = 1; j <= 6; j++) s[j] += v[j]; lines++ }
  END {
    printf "flip_all: %d shards of %d reported; every %d. byte; %d s\n", lines, shards, stride, secs
    printf "byte flips: %d starts, %d crashes, %d hangs; %d rebuilt, %d refused; %d went on " \
      "with a log showing fewer contacts than it held readable\n", s[1], s[2], s[3], s[4], s[5], s[6]
    if (lines != shards || failed || s[2] || s[3] || s[6]) exit 1
  }'

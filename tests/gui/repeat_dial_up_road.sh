#!/usr/bin/env bash
# Walks the demo's dial-up road through the program's windows (identification, download and
# upload one after another, the GUI test DialUpRoadGui) again and again, and counts the walks
# that ended right. With --busy every processor is kept busy by other processes meanwhile (one
# busy loop for each processor), as on an office machine that is doing other work.
#
#   tests/gui/repeat_dial_up_road.sh [--busy] [RUNS]     (RUNS: 20 unless given)
#
# Each walk runs in a test process of its own with an X server of its own; the output of every
# walk is kept in build/default/dial-up-road/ (walk-N.log). The build must be there
# (cmake --build --preset default --target gui_tests).
set -uo pipefail
cd "$(dirname "$0")/../.." || exit 2

busy=0
if [ "${1:-}" = "--busy" ]; then
  busy=1
  shift
fi
runs=${1:-20}
tests=build/default/tests/gui_tests
logs=build/default/dial-up-road
if [ ! -x "$tests" ]; then
  echo "no $tests: build the gui_tests target first" >&2
  exit 2
fi
mkdir -p "$logs"

loops=()
stop_loops() {
  for pid in "${loops[@]}"; do kill "$pid" 2>/dev/null; done
  for pid in "${loops[@]}"; do wait "$pid" 2>/dev/null; done
  loops=()
}
trap stop_loops EXIT
if [ "$busy" = 1 ]; then
  for _ in $(seq "$(nproc)"); do
    (while :; do :; done) &
    loops+=($!)
  done
  echo "kept busy: ${#loops[@]} busy loops, one for each processor"
fi

right=0
for run in $(seq "$runs"); do
  log=$logs/walk-$run.log
  start=$(date +%s)
  "$tests" --gtest_filter='DialUpRoadGui.*' >"$log" 2>&1
  status=$?
  seconds=$(($(date +%s) - start))
  load=$(cut -d' ' -f1 /proc/loadavg)
  if [ "$status" = 0 ] && grep -q '^\[  PASSED  \] 1 test' "$log"; then
    right=$((right + 1))
    echo "walk $run: right in ${seconds} s (load $load)"
  else
    echo "walk $run: WRONG after ${seconds} s (load $load), see $log"
    grep -E 'Failure|Which is|boxes|ended' "$log" | head -8 | sed 's/^/    /'
  fi
done
echo "$right of $runs walks right$([ "$busy" = 1 ] && echo ', every processor busy')"
[ "$right" = "$runs" ]

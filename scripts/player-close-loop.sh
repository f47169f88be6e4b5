#!/usr/bin/env bash
# Closes the program right after a new video starts playing in its window,
# many times, and counts the runs that did not end cleanly (exit status 0
# with the exit routine run to its end). Each run: Xvfb, the demo server and
# velmo as in the end-to-end test; the DJ site's video plays, then the video
# site's; the moment the window logs the second one playing, velmo gets
# SIGTERM (which closes the window, as the close button does); with -o, the
# moment the second parse ends, while the video is still opening.
#
#   scripts/player-close-loop.sh [-n RUNS] [-l BUSY-LOOPS] [-o] [BUILD-DIR]
#
# -l starts that many busy loops for the whole series (a loaded machine
# widens the races between the window and the player's threads). A failed
# run's window log and stderr are kept in the folder printed at the end.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
runs=40
loops=0
opening=0
while getopts n:l:o opt; do
  case $opt in
    n) runs=$OPTARG ;;
    l) loops=$OPTARG ;;
    o) opening=1 ;;
    *) echo "usage: $0 [-n RUNS] [-l BUSY-LOOPS] [-o] [BUILD-DIR]" >&2; exit 2 ;;
  esac
done
shift $((OPTIND - 1))
build=$(cd "${1:-$root/build/release}" && pwd)
keep=$(mktemp -d "${TMPDIR:-/tmp}/velmo-close-loop.XXXXXX")

busy=()
stop_busy() { local p; for p in "${busy[@]}"; do kill "$p" 2>/dev/null; done; }
trap stop_busy EXIT
for ((i = 0; i < loops; i++)); do
  (while :; do :; done) &
  busy+=($!)
done

# One run, in its own shell: the driver's clean-up ends its Xvfb and server.
one_run() {
  label=close-loop
  source "$root/tests/e2e/window-driver.sh"
  tool=$(missing_tool)
  [ -z "$tool" ] || { echo "SKIP: $tool is not installed"; exit 77; }
  start_window
  parse 2 http://www.djsj.com/play/55120.html
  wait_for 30 "the first video to play" grep -q '^player: playing http' "$log"
  local first
  first=$(grep -c '^player: playing http' "$log")
  parse 10 http://www.kuaishou.com/photo/5219/3xhq8fz
  [ "$opening" -eq 1 ] || wait_for 30 "the second video to play" more_playing_than "$first"
  kill -TERM "$velmo_pid"
  local code=0
  wait "$velmo_pid" || code=$?
  cp "$log" "$keep/run$run.log"
  cp "$work/velmo.err" "$keep/run$run.err"
  [ "$code" -eq 0 ] && log_has "lifecycle: exit: free subclass table" && exit 0
  echo "run $run: velmo ended with $code" >&2
  exit 1
}
more_playing_than() { [ "$(grep -c '^player: playing http' "$log")" -gt "$1" ]; }

failed=0
for ((run = 1; run <= runs; run++)); do
  (one_run) >"$keep/run$run.out" 2>&1
  code=$?
  [ "$code" -eq 77 ] && { cat "$keep/run$run.out"; exit 0; }
  if [ "$code" -ne 0 ]; then
    failed=$((failed + 1))
    echo "run $run failed: $(grep -v '^ALSA lib' "$keep/run$run.err" 2>/dev/null | grep -m3 -i 'error\|assert\|abort\|broke' | tr '\n' ' ')"
  else
    rm -f "$keep/run$run".*
  fi
done
echo "$failed of $runs runs failed (busy loops: $loops, closed while $([ "$opening" -eq 1 ] && echo opening || echo playing)); kept: $keep"
[ "$failed" -eq 0 ]

#!/usr/bin/env bash
# bench_idle_cpu: what the nearly still menu costs in a real window. The desktop game runs on a
# virtual X server of its own at 540x960 (OpenGL through Mesa's software rasteriser, as on a
# desktop without a GPU), settles on the menu, and idles there; the CPU time it used in that
# span (user + system, all its threads, from /proc/<pid>/stat) over the wall time is the figure.
# On a busy machine the game falls short of its 60 frames a second and so costs less than it
# would on a free one: the verdict is on the cost a frame (the span's CPU time over its frames, at
# the frame rate the game logs when it quits, start-up included, which errs on the costly side)
# times 60. Fails when that reaches one core, or when the game or Xvfb is not there to measure.
#
#   bench_idle_cpu [SECONDS]      (10 by default)
set -euo pipefail
seconds=${1:-10}
here=$(cd "$(dirname "$0")" && pwd)
game=$here/../app/nailstudio
display=@CMAKE_SOURCE_DIR@/tests/support/test_display
what="idle menu CPU at 540x960, software GL"
if [ ! -x "$game" ] || ! command -v Xvfb >/dev/null; then
  echo "cannot measure: needs the built game ($game) and Xvfb (scripts/deps --tests)" >&2
  exit 1
fi
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
# Inside the server: start the game, let it reach the menu, then read its CPU time twice.
measure() {
  local game=$1 seconds=$2 data=$3
  XDG_DATA_HOME=$data SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy "$game" 2>"$data/log" &
  local pid=$!
  ticks() { awk '{ print $14 + $15 }' "/proc/$pid/stat"; }
  sleep 4  # start-up and the menu's entrance
  kill -0 "$pid" 2>/dev/null || { echo "the game stopped before the menu:" >&2; cat "$data/log" >&2; return 1; }
  local t0 w0 t1 w1
  t0=$(ticks); w0=$(date +%s.%N)
  sleep "$seconds"
  t1=$(ticks); w1=$(date +%s.%N)
  kill -TERM "$pid"
  wait "$pid" || true
  local fps
  fps=$(sed -n 's/.*Frame times:.* \([0-9.]*\) fps.*/\1/p' "$data/log" | tail -n 1)
  [ -n "$fps" ] || { echo "the game logged no frame rate:" >&2; cat "$data/log" >&2; return 1; }
  awk -v t="$((t1 - t0))" -v hz="$(getconf CLK_TCK)" -v w0="$w0" -v w1="$w1" -v fps="$fps" \
    'BEGIN { c = t / hz / (w1 - w0); printf "%.2f %.1f %.1f %.2f\n", c, fps, 1000 * c / fps, 60 * c / fps }'
}
export -f measure
read -r cores fps per_frame at60 < <("$display" 540x960 -- bash -c 'measure "$@"' _ "$game" "$seconds" "$data")
[ -n "${at60:-}" ] || exit 1
if awk -v c="$at60" 'BEGIN { exit !(c < 1) }'; then verdict=met; else verdict=MISSED; fi
echo "row: $what | $cores cores at $fps fps, $per_frame ms a frame: $at60 cores at 60 fps | < 1 core | $verdict"
[ "$verdict" = met ]

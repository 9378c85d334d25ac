#!/usr/bin/env bash
# Takes the README's picture: starts the built program under a private
# Xvfb display, drags the foot to a bent pose, and saves the window as PNG.
#   scripts/screenshot.sh [OUTPUT.png [PROGRAM ARGS...]]
# (default docs/tavrin-frontview.png; the arguments go to the program, such
# as --leg legs/example.toml --angles; SHOT_X and SHOT_Y move the drag's end;
# SHOT_KEYS are keys pressed after it, such as "g" to walk a robot, and
# SHOT_WAIT the seconds waited before the picture, 1 by default).
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-docs/tavrin-frontview.png}
shift || true
for tool in Xvfb xdotool import; do
  command -v "$tool" >/dev/null || { echo "screenshot.sh: $tool is not installed" >&2; exit 1; }
done
[ -x build/tavrin ] || { echo "screenshot.sh: build/tavrin is missing; run make build first" >&2; exit 1; }

display=:97
Xvfb "$display" -screen 0 1280x1000x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill $app $xvfb 2>/dev/null || true' EXIT
export DISPLAY=$display
unset WAYLAND_DISPLAY TAVRIN_HEADLESS
sleep 1
build/tavrin "$@" &
app=$!
window=$(timeout 20 xdotool search --sync --onlyvisible --name '^Tavrin FrontView' | head -n 1)
eval "$(xdotool getwindowgeometry --shell "$window")"
# Drag the foot from its start at (400, 625), where every leg starts, to a
# bent pose at (505, 520), or to SHOT_X, SHOT_Y where a leg's is elsewhere.
to_x=${SHOT_X:-505}
to_y=${SHOT_Y:-520}
xdotool mousemove $((X + 400)) $((Y + 624)) mousedown 1
for step in 1 2 3 4 5; do
  xdotool mousemove $((X + 400 + (to_x - 400) * step / 5)) $((Y + 624 + (to_y - 624) * step / 5))
done
xdotool mouseup 1
for key in ${SHOT_KEYS:-}; do xdotool key "$key"; sleep 0.2; done
sleep "${SHOT_WAIT:-1}"
mkdir -p "$(dirname "$out")"
import -window "$window" "$out"
echo "saved $out"

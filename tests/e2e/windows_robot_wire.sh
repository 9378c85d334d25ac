#!/usr/bin/env bash
# The Windows build under Wine walks a robot on a servo board behind a COM
# port: G starts the walk, and every update the board takes holds every
# servo of the robot with the values of one of the gait export's frames.
# Exit 77 (skipped) when Wine, the Windows build or an X tool is missing.
#   windows_robot_wire.sh TAVRIN_EXE TAVRIN_IK WIRE_LOG BODY PROTOCOL
set -u
tavrin_exe=$1 tavrin_ik=$2 wire_log=$3 body=$4 protocol=$5

source "$(dirname "$0")/xvfb.sh"
require_tools Xvfb xdotool wine
[ -f "$tavrin_exe" ] || { echo "skipped: no Windows build at $tavrin_exe"; exit 77; }

prefix="$(dirname "$tavrin_exe")/wine"
wine_run=("$(dirname "$0")/../../scripts/wine-run.sh" "$prefix")
log_pid= com=
end_wine_session() {
  "${wine_run[@]}" wineserver -k 2>/dev/null && "${wine_run[@]}" wineserver -w 2>/dev/null
}
cleanup() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null
  [ -n "$log_pid" ] && kill "$log_pid" 2>/dev/null
  end_wine_session
  [ -n "$com" ] && rm -f "$prefix/dosdevices/$com"
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  [ -n "${TAVRIN_WINE_SESSION:-}" ] && "${wine_run[@]}" --session
  rm -rf "$work"
}
trap cleanup EXIT

start_xvfb 341 390 1600x1000
"${wine_run[@]}"
case $? in
  0) ;;
  77) echo "skipped: Wine cannot run here"; exit 77 ;;
  *) fail "no Wine prefix" ;;
esac
export WINEPREFIX=$prefix
end_wine_session

# The board on a pseudo-terminal, behind a COM port of this test's own
# (the tests that map ports run one at a time).
"$wire_log" "$protocol" >"$work/moves.txt" &
log_pid=$!
for _ in $(seq 50); do [ -s "$work/moves.txt" ] && break; sleep 0.1; done
port=$(head -n 1 "$work/moves.txt")
[ -n "$port" ] || fail "the fake board gave no port"
com=com97
ln -sfn "$port" "$prefix/dosdevices/$com"

# A copy of the body at 115200 baud on this protocol.
sed -e "s/^protocol = .*/protocol = \"$protocol\"/" "$body" >"$work/body.toml"
"${wine_run[@]}" "$tavrin_exe" --body "$work/body.toml" --port COM97 >"$work/wine.log" 2>&1 &
app_pid=$!
window=$(timeout 90 xdotool search --sync --onlyvisible --name '^Tavrin FrontView' 2>/dev/null | head -n 1)
[ -n "$window" ] || fail "the Windows build's window did not appear under Wine: $(cat "$work/wine.log")"
sleep 2
xdotool mousemove --window "$window" 900 700
xdotool windowfocus --sync "$window"
sleep 0.5
# G, and again if the title does not say the robot walks (a key that a
# busy Wine has not taken in yet).
walking() { xdotool getwindowname "$window" | grep -q 'walking'; }
for _ in 1 2 3; do
  xdotool key g
  for _ in $(seq 20); do walking && break; sleep 0.1; done
  walking && break
done
walking || fail "G did not start the walk: $(xdotool getwindowname "$window")"
sleep 3
xdotool key g
sleep 1
kill "$app_pid"; wait "$app_pid" 2>/dev/null; app_pid=
kill -TERM "$log_pid"; wait "$log_pid"; log_pid=

"$tavrin_ik" --body "$work/body.toml" gait --cycles 2 >"$work/gait.csv" || fail "tavrin-ik gait failed"
python3 - "$work/gait.csv" "$work/moves.txt" <<'PY' || fail "the updates on the wire are not the gait's frames"
import sys
rows = [l.strip().split(",") for l in open(sys.argv[1]) if l.strip()]
header, rows = rows[0], rows[1:]
value_columns = [i for i, name in enumerate(header) if name.endswith("_us")]
frames = {tuple(int(r[i]) for i in value_columns) for r in rows}
lines = open(sys.argv[2]).read().splitlines()[1:]
updates = [tuple(int(p.split("=")[1]) for p in l.split()) for l in lines if l.strip()]
order = [tuple(int(r[i]) for i in value_columns) for r in rows]
period = (len(order) - 1) // 2
index = {}
for k in range(period):
    index.setdefault(order[k], k)
walking = [u for u in updates[1:-1] if u in frames]
# The first update is the robot at rest, before G; the last may be the
# stop, its lifted feet put down.
strangers = [u for u in updates[1:-1] if u not in frames]
print(f"{len(updates)} updates, {len(walking)} of them frames of the gait")
for u in updates:
    if len(u) != len(value_columns):
        sys.exit(f"an update of {len(u)} servos, not {len(value_columns)}")
# Every other one is a frame of the walk, and three seconds hold dozens.
if strangers:
    sys.exit(f"{len(strangers)} updates are no frame of the gait, such as {strangers[0]}")
if len(walking) < 20:
    sys.exit(f"only {len(walking)} frames of the walk went out in three seconds")
# In order, frame after frame: a late turn of the loop may skip one or two.
steps = [(index[b] - index[a]) % period for a, b in zip(walking, walking[1:])]
if any(s < 1 or s > 3 for s in steps):
    sys.exit(f"the frames went out of order: steps of {sorted(set(steps))} frames")
PY
echo "windows robot wire: every update of the walk is a frame of the gait export, every servo in it"

#!/usr/bin/env bash
# Makes the README's screenshot again: the editor built in build/ (or BUILD_DIR) with a level of
# the demo game, on a virtual X display with a window manager, written to docs/screenshot.png.
#
#   scripts/screenshot.sh [BUILD_DIR] [LEVEL]      (LEVEL: the row in "Open map", default 0)
#   SPOT_X=25 SPOT_Y=60 scripts/screenshot.sh       (where in the level the view is centred, in %)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build}
level=${2:-0}
out=$here/docs/screenshot.png

# What the picture needs besides the build: a virtual display, a window manager for the window's
# frame, and tools to drive the editor and to take the picture.
pkgs=(xvfb xauth openbox xdotool imagemagick fonts-dejavu-core)
missing=()
for p in "${pkgs[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    SUDO=""
    if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
    $SUDO apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
[ -x "$build/bin/quorbel-editor" ] || { echo "screenshot.sh: build the editor first (./run.sh or cmake --build build)" >&2; exit 2; }

# An editor folder of its own with the demo game, so that nothing of the build's settings is used
# or changed: a window of 1200 x 760 at the top left.
work=$(mktemp -d)
pids=()
cleanup() {
    for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT
cp -r "$build/bin/quorbel-editor" "$build/bin/quorbel-tool" "$build/bin/config" "$build/bin/tilesets" "$work/"
QT_QPA_PLATFORM=offscreen "$work/quorbel-tool" make-demo "$work" --use >/dev/null
cat >>"$work/QuorbelEditor.ini" <<'EOF'
[GUI]
MainWindow.Left=8
MainWindow.Top=8
MainWindow.Width=1200
MainWindow.Height=760
EOF

display=:$((70 + RANDOM % 200))
Xvfb "$display" -screen 0 1240x820x24 -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
export DISPLAY=$display
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
openbox >/dev/null 2>&1 &
pids+=($!)
sleep 1
(cd "$work" && exec ./quorbel-editor) >/dev/null 2>&1 &
pids+=($!)
window=""
for _ in $(seq 100); do
    window=$(xdotool search --name "^Quorbel Level Editor" 2>/dev/null | head -1 || true)
    [ -n "$window" ] && break
    sleep 0.1
done
[ -n "$window" ] || { echo "screenshot.sh: the editor did not start" >&2; exit 1; }
sleep 1

# Open the level ("Open map", the level's row, Enter) and centre the view on a spot of it by a
# click into the minimap (at fractions of the level's size).
xdotool windowactivate --sync "$window" key ctrl+o
sleep 1
for _ in $(seq "$level"); do xdotool key Down; done
xdotool key Return
sleep 1.5
# Where the window is: xdotool reports its position moved by the frame once more, so the frame's
# extents (left, right, top, bottom) are taken off.
eval "$(xdotool getwindowgeometry --shell "$window")"
read -r fl fr ft fb < <(xprop -id "$window" _NET_FRAME_EXTENTS 2>/dev/null |
    sed -n 's/.*= *//p' | tr -d ',' || true)
fl=${fl:-0} fr=${fr:-0} ft=${ft:-0} fb=${fb:-0}
X=$((X - fl)) Y=$((Y - ft))
read -r lw lh < <(QT_QPA_PLATFORM=offscreen "$work/quorbel-tool" tmx "$level" "$work/level.tmx" >/dev/null &&
    python3 -c "import sys,xml.etree.ElementTree as E; m=E.parse(sys.argv[1]).getroot(); print(m.get('width'), m.get('height'))" "$work/level.tmx")
# The minimap: 264 x 136 at (8, 8) of the side panel, which stands 280 from the window's right edge;
# the level is centred in it. The menu bar (about 24 high) lies above the client area.
mx=$(( X + WIDTH - 280 + 8 + (264 - lw) / 2 + lw * ${SPOT_X:-25} / 100 ))
my=$(( Y + 24 + 8 + (136 - lh) / 2 + lh * ${SPOT_Y:-60} / 100 ))
xdotool mousemove "$mx" "$my" click 1
xdotool mousemove $(( X + WIDTH - 100 )) $(( Y + HEIGHT - 60 ))
sleep 0.7
mkdir -p "$(dirname "$out")"
# The window with its frame.
import -window root -crop "$((WIDTH + fl + fr))x$((HEIGHT + ft + fb))+$((X - fl))+$((Y - ft))" +repage "$out"
echo "written: $out"

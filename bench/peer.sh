#!/usr/bin/env bash
# Side by side with Tiled's tmxrasterizer: the largest demo level's two tile layers at a zoom of
# two, drawn by `quorbel-tool render --hide objects,markers` and by tmxrasterizer from the map
# that `quorbel-tool tmx` exports, each written as BMP and as PNG. Beside them the floor of each
# of our files: build/bench/write_floor starts a GUI application object as the tool does and
# writes as many bytes durably (synced, renamed into place). Each is run RUNS times (at least
# five), alternately; the script prints the median wall time and peak memory of each, the ratios,
# and whether the pictures agree pixel for pixel (the PNG ones when ImageMagick's `stream` is
# there). PEER_SUMMARY=FILE also writes the figures as one JSON object (for bench/run.sh).
#
#   bench/peer.sh [BUILD_DIR]        (default: build; RUNS=7 bench/peer.sh for more runs)
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build}
tool=$build/bin/quorbel-tool
floor=$build/bench/write_floor
runs=${RUNS:-5}
[ "$runs" -ge 5 ] || runs=5

for need in "$tool" "$floor"; do
    [ -x "$need" ] || { echo "peer.sh: $need is missing (build quorbel-tool and write_floor first)" >&2; exit 2; }
done
command -v tmxrasterizer >/dev/null || { echo "peer.sh: tmxrasterizer is not installed (Debian package tiled)" >&2; exit 2; }
command -v python3 >/dev/null || { echo "peer.sh: python3 is needed for the figures" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen

"$tool" make-demo "$work/game" >/dev/null
q() { "$tool" --game-folder "$work/game" "$@"; }

# The largest level: export each one and read its size from the map element.
count=$(q info --json | python3 -c 'import json,sys; print(len(json.load(sys.stdin)["Levels"]))')
best=-1 bestCells=0
for ((i = 0; i < count; i++)); do
    q tmx "$i" "$work/level$i.tmx"
    cells=$(python3 - "$work/level$i.tmx" <<'EOF'
import sys, xml.etree.ElementTree as ET
m = ET.parse(sys.argv[1]).getroot()
print(int(m.get("width")) * int(m.get("height")))
EOF
)
    if [ "$cells" -gt "$bestCells" ]; then best=$i bestCells=$cells; fi
done
tmx=$work/level$best.tmx
size=$(python3 -c "import xml.etree.ElementTree as ET; m=ET.parse('$tmx').getroot(); print(m.get('width')+' x '+m.get('height'))")
echo "level $best ($size cells), $runs runs each, alternating"

# One measured run: prints "seconds kilobytes".
measure() {
    # The wall time to the microsecond and the peak memory from the kernel's accounting of the
    # finished process (/usr/bin/time gives wall times in hundredths of a second only).
    python3 - "$@" <<'EOF'
import os, subprocess, sys, time
start = time.perf_counter()
p = subprocess.Popen(sys.argv[1:], stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
err = p.stderr.read().decode(errors="replace")
_, status, usage = os.wait4(p.pid, 0)
secs = time.perf_counter() - start
if os.waitstatus_to_exitcode(status) != 0:
    sys.stderr.write(err)
    sys.exit(1)
print(secs, usage.ru_maxrss)
EOF
}

: >"$work/ours" ; : >"$work/theirs" ; : >"$work/ours_png" ; : >"$work/theirs_png"
: >"$work/floor_bmp" ; : >"$work/floor_png"
# The floors write as many bytes as our files have (known after a first picture of each).
"$tool" --game-folder "$work/game" render "$best" "$work/ours.bmp" --hide objects,markers
"$tool" --game-folder "$work/game" render "$best" "$work/ours.png" --hide objects,markers
bmpBytes=$(stat -c %s "$work/ours.bmp")
pngBytes=$(stat -c %s "$work/ours.png")
for ((r = 0; r < runs; r++)); do
    measure "$tool" --game-folder "$work/game" render "$best" "$work/ours.bmp" --hide objects,markers >>"$work/ours"
    measure tmxrasterizer --scale 2 --no-smoothing --hide-layer objects "$tmx" "$work/theirs.bmp" >>"$work/theirs"
    measure "$floor" "$work/floor.bmp" "$bmpBytes" >>"$work/floor_bmp"
    measure "$tool" --game-folder "$work/game" render "$best" "$work/ours.png" --hide objects,markers >>"$work/ours_png"
    measure tmxrasterizer --scale 2 --no-smoothing --hide-layer objects "$tmx" "$work/theirs.png" >>"$work/theirs_png"
    measure "$floor" "$work/floor.png" "$pngBytes" >>"$work/floor_png"
done

python3 - "$work/ours" "$work/theirs" "$work/ours.bmp" "$work/theirs.bmp" "$work/ours_png" "$work/theirs_png" "$work/ours.png" "$work/theirs.png" "$work/floor_bmp" "$work/floor_png" "${PEER_SUMMARY:-}" <<'EOF'
import json, os
import statistics, struct, sys

def figures(path):
    rows = [tuple(map(float, l.split())) for l in open(path) if l.strip()]
    return statistics.median(r[0] for r in rows), statistics.median(r[1] for r in rows)

def pixels(path):
    b = open(path, "rb").read()
    off, w, h, bpp = struct.unpack_from("<I", b, 10)[0], *struct.unpack_from("<iiHH", b, 18)[:2], struct.unpack_from("<H", b, 28)[0]
    step = bpp // 8
    row = (w * step + 3) & ~3
    out = []
    for y in range(abs(h)):
        src = y if h < 0 else abs(h) - 1 - y
        line = b[off + src * row: off + src * row + w * step]
        out.append(bytes(c for i in range(0, len(line), step) for c in line[i:i + 3]))
    return w, abs(h), out

ot, om = figures(sys.argv[1])
tt, tm = figures(sys.argv[2])
pt, pm = figures(sys.argv[5])
qt, qm = figures(sys.argv[6])
mib = lambda path: os.path.getsize(path) / 1048576
print(f"{'':25}{'time':>10}  {'peak memory':>12}  {'file':>10}")
print(f"quorbel-tool render, BMP {ot:8.3f} s  {om / 1024:8.1f} MiB  {mib(sys.argv[3]):6.1f} MiB")
print(f"tmxrasterizer, BMP       {tt:8.3f} s  {tm / 1024:8.1f} MiB  {mib(sys.argv[4]):6.1f} MiB")
print(f"quorbel-tool render, PNG {pt:8.3f} s  {pm / 1024:8.1f} MiB  {mib(sys.argv[7]):6.1f} MiB")
print(f"tmxrasterizer, PNG       {qt:8.3f} s  {qm / 1024:8.1f} MiB  {mib(sys.argv[8]):6.1f} MiB")
print(f"ratio BMP (tmxrasterizer / ours): time {tt / ot:.2f}x, memory {tm / om:.2f}x")
print(f"ratio PNG (tmxrasterizer / ours): time {qt / pt:.2f}x, memory {qm / pm:.2f}x")
print(f"ours, PNG / BMP: time {pt / ot:.2f}x, memory {pm / om:.2f}x")
ft, fm = figures(sys.argv[9])
gt, gm = figures(sys.argv[10])
print(f"floor, BMP's bytes       {ft:8.3f} s  {fm / 1024:8.1f} MiB")
print(f"floor, PNG's bytes       {gt:8.3f} s  {gm / 1024:8.1f} MiB")
print(f"ours / floor: BMP {ot / ft:.2f}x, PNG {pt / gt:.2f}x")
print(f"PNG file, ours / tmxrasterizer's: {os.path.getsize(sys.argv[7]) / os.path.getsize(sys.argv[8]):.2f}x")
if sys.argv[11]:
    json.dump({"ours_bmp_s": ot, "ours_bmp_kib": om, "theirs_bmp_s": tt, "theirs_bmp_kib": tm,
               "ours_png_s": pt, "ours_png_kib": pm, "theirs_png_s": qt, "theirs_png_kib": qm,
               "floor_bmp_s": ft, "floor_png_s": gt,
               "ours_png_bytes": os.path.getsize(sys.argv[7]), "theirs_png_bytes": os.path.getsize(sys.argv[8]),
               "ours_bmp_bytes": os.path.getsize(sys.argv[3])}, open(sys.argv[11], "w"))
a, b = pixels(sys.argv[3]), pixels(sys.argv[4])
if a[:2] != b[:2]:
    print(f"pictures differ in size: {a[:2]} and {b[:2]}")
else:
    diff = sum(1 for ra, rb in zip(a[2], b[2]) for i in range(0, len(ra), 3) if ra[i:i + 3] != rb[i:i + 3])
    print("BMP pictures identical" if diff == 0 else f"BMP pictures differ in {diff} pixels")
EOF

# The PNG pictures against our BMP one, streamed to raw pixels by ImageMagick's `stream` (which
# never holds a whole picture).
if command -v stream >/dev/null; then
    for png in ours theirs; do
        stream -map bgr -storage-type char "$work/$png.png" "$work/$png.bgr"
    done
    python3 - "$work/ours.bmp" "$work/ours.bgr" "$work/theirs.bgr" <<'EOF'
import struct, sys
b = open(sys.argv[1], "rb").read()
off, w, h = struct.unpack_from("<I", b, 10)[0], *struct.unpack_from("<ii", b, 18)
row = (w * 3 + 3) & ~3
for name, path in (("ours.png", sys.argv[2]), ("theirs.png", sys.argv[3])):
    p = open(path, "rb").read()
    same = len(p) == w * abs(h) * 3 and all(
        p[y * w * 3:(y + 1) * w * 3] == b[off + (abs(h) - 1 - y) * row: off + (abs(h) - 1 - y) * row + w * 3]
        for y in range(abs(h)))
    print(f"{name}: pixels {'identical to' if same else 'differ from'} ours.bmp")
EOF
else
    echo "PNG pixels not compared (ImageMagick's stream is not installed)"
fi

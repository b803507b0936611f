#!/usr/bin/env bash
# Runs every benchmark program and the side-by-side script, and prints one table: each measure,
# its figure, its goal where it has one, and whether the goal holds. The start-up is measured on
# an X server (a virtual one from xvfb-run when it is there), the rest offscreen. Ratios are taken
# within the same run, so that a busy machine slows both sides alike.
#
#   bench/run.sh [BUILD_DIR]        (default: build)
#
# Exit status: 0 when every goal holds, 1 when one does not, 2 when something could not run.
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$here/build}" && pwd)
command -v python3 >/dev/null || { echo "run.sh: python3 is needed for the table" >&2; exit 2; }
for b in bench_editing bench_map bench_render bench_startup bench_tiles bench_undo bare_window write_floor; do
    [ -x "$build/bench/$b" ] || { echo "run.sh: $build/bench/$b is missing (build the benchmarks first)" >&2; exit 2; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

run_bench() {   # NAME [how to start it ...]
    local name=$1
    shift
    echo "running $name ..." >&2
    "$@" "$build/bench/$name" --benchmark_format=json --benchmark_out="$work/$name.json" \
        --benchmark_out_format=json >/dev/null 2>"$work/$name.err" ||
        { cat "$work/$name.err" >&2; echo "run.sh: $name failed" >&2; exit 2; }
}

export QT_QPA_PLATFORM=offscreen
run_bench bench_editing
run_bench bench_map
run_bench bench_render
run_bench bench_tiles
run_bench bench_undo
# Start-up to the first painted frame of a mapped window: on an X server.
startup_platform=offscreen
if command -v xvfb-run >/dev/null; then
    startup_platform="xcb on Xvfb"
    QT_QPA_PLATFORM=xcb run_bench bench_startup xvfb-run -a -s "-screen 0 1600x1000x24"
elif [ -n "${DISPLAY:-}" ]; then
    startup_platform="xcb on $DISPLAY"
    QT_QPA_PLATFORM=xcb run_bench bench_startup
else
    run_bench bench_startup
fi

peer=""
if command -v tmxrasterizer >/dev/null; then
    echo "running peer.sh ..." >&2
    PEER_SUMMARY="$work/peer.json" "$here/bench/peer.sh" "$build" >"$work/peer.txt" 2>&1 ||
        { cat "$work/peer.txt" >&2; echo "run.sh: peer.sh failed" >&2; exit 2; }
    peer="$work/peer.json"
else
    echo "tmxrasterizer is missing (Debian package tiled): the pictures are not set beside Tiled's" >&2
fi

python3 - "$work" "$peer" "$startup_platform" <<'EOF'
import json, os, sys

work, peer, platform = sys.argv[1], sys.argv[2], sys.argv[3]
units = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}
rows, failed = [], False

def fmt(seconds):
    for unit, scale in (("s", 1), ("ms", 1e-3), ("µs", 1e-6)):
        if seconds >= scale or unit == "µs":
            return f"{seconds / scale:.3g} {unit}" if seconds / scale < 1000 else f"{seconds / scale:.0f} {unit}"

def row(measure, figure, goal="", holds=None):
    global failed
    if holds is False:
        failed = True
    rows.append((measure, figure, goal, "" if holds is None else ("yes" if holds else "NO")))

# Goals of the interactive benchmarks, per action with the repaint included. They are judged by
# the processor time of the editor's thread, which other work on a shared machine does not
# lengthen; the wall time is shown beside it.
goals = {
    "OneCellStamp": ("one-cell stamp", 30e-6),
    "Stamp8x8": ("8 x 8 stamp", 1e-3),
    "FloodFillLevel": ("whole-level flood fill with redraw", 10e-3),
    "BlockPasteLevel": ("264 x 136 paste", 5e-3),
    "BM_TilesMiniMapFull": ("picture minimap, whole build", 5e-3),
    "BM_TilesMiniMapOneCell": ("picture minimap, one-cell update", 5e-6),
    "ScaleStamp": ("one-cell stamp at each scale", 30e-6),
    "PaintMove25": ("drag step at 25 %", 100e-6),
    "WholeViewAt25": ("whole view at 25 %, marks and grid", 2e-3),
    "ZoomStep": ("zoom step, key to repaint", 16e-3),
    "BM_LevelCheckLargestLevel": ("level check, largest level", 1e-3),
    "BM_Undo1000MixedSteps": ("undo of 1,000 mixed tile and item steps, largest level", 10e-3),
}
item_edit = {}   # "Undo covers items" off (0) and on (1): processor time of one item edit
for program in ("bench_editing", "bench_map", "bench_render", "bench_tiles", "bench_undo", "bench_startup"):
    data = json.load(open(os.path.join(work, program + ".json")))
    for b in data["benchmarks"]:
        if b.get("error_occurred"):
            row(f"{program} {b['name']}", "error: " + b.get("error_message", ""), "runs", False)
            continue
        seconds = b["real_time"] * units[b["time_unit"]]
        name = b["run_name"].split("/")[0]
        if name in goals:
            label, limit = goals[name]
            if name == "ScaleStamp":   # one row per scale, named by it
                label = f"one-cell stamp at {b['run_name'].split('/')[1]} %"
            cpu = b["cpu_time"] * units[b["time_unit"]]
            row(label, f"{fmt(cpu)} (wall {fmt(seconds)})", "≤ " + fmt(limit), cpu <= limit)
        elif name == "BM_ItemEdit":
            item_edit[b["run_name"].split("/")[1]] = b["cpu_time"] * units[b["time_unit"]]
        elif name == "Startup":
            if "mapped_ratio" in b:
                ratio = b["mapped_ratio"]
                row(f"start-up to the mapped window, largest level ({platform})",
                    f"{b['editor_mapped_ms']:.0f} ms vs bare window {b['bare_mapped_ms']:.0f} ms = {ratio:.2f}x",
                    "≤ 1.15x", ratio <= 1.15)
            else:
                row("start-up to the mapped window", "not seen (no X server)", "≤ 1.15x", None)
            row(f"start-up to the first frame showing the level ({platform})",
                f"{b['editor_painted_ms']:.0f} ms vs bare window's first frame {b['bare_painted_ms']:.0f} ms"
                f" = {b['painted_ratio']:.2f}x")
        else:
            row(f"{program} {b['name']}", fmt(seconds))

if "0" in item_edit and "1" in item_edit:
    off, on = item_edit["0"], item_edit["1"]
    row("item edit with \"Undo covers items\" on vs off",
        f"{on * 1e9:.0f} ns vs {off * 1e9:.0f} ns = {on / off:.2f}x", "≤ 2x", on <= 2 * off)

if peer:
    p = json.load(open(peer))
    mib = lambda kib: f"{kib / 1024:.1f} MiB"
    row("picture BMP: ours vs tmxrasterizer (time)",
        f"{p['ours_bmp_s'] * 1000:.0f} ms vs {p['theirs_bmp_s'] * 1000:.0f} ms = {p['ours_bmp_s'] / p['theirs_bmp_s']:.2f}x")
    row("picture PNG: ours vs tmxrasterizer (time)",
        f"{p['ours_png_s'] * 1000:.0f} ms vs {p['theirs_png_s'] * 1000:.0f} ms = {p['ours_png_s'] / p['theirs_png_s']:.2f}x")
    row("picture PNG: file size vs tmxrasterizer's",
        f"{p['ours_png_bytes'] / 1024:.0f} KiB vs {p['theirs_png_bytes'] / 1024:.0f} KiB",
        "≤ Tiled's", p["ours_png_bytes"] <= p["theirs_png_bytes"])
    row("picture PNG: time vs floor (Qt start, write, sync)",
        f"{p['ours_png_s'] * 1000:.0f} ms vs {p['floor_png_s'] * 1000:.0f} ms = {p['ours_png_s'] / p['floor_png_s']:.2f}x",
        "≤ 1.5x", p["ours_png_s"] <= 1.5 * p["floor_png_s"])
    row("picture BMP: time vs floor",
        f"{p['ours_bmp_s'] * 1000:.0f} ms vs {p['floor_bmp_s'] * 1000:.0f} ms = {p['ours_bmp_s'] / p['floor_bmp_s']:.2f}x")
    row("picture PNG: peak memory vs the BMP's (banded)",
        f"{mib(p['ours_png_kib'])} vs {mib(p['ours_bmp_kib'])}", "≤ BMP's + 5%",
        p["ours_png_kib"] <= 1.05 * p["ours_bmp_kib"])
    row("picture peak memory: tmxrasterizer PNG", mib(p["theirs_png_kib"]))

widths = [max(len(r[i]) for r in rows + [("measure", "figure", "goal", "holds?")]) for i in range(4)]
line = lambda r: "  ".join(c.ljust(w) for c, w in zip(r, widths)).rstrip()
print(line(("measure", "figure", "goal", "holds?")))
print(line(tuple("-" * w for w in widths)))
for r in rows:
    print(line(r))
sys.exit(1 if failed else 0)
EOF

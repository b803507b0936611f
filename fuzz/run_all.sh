#!/usr/bin/env bash
# Runs every fuzz target of a QUORBEL_FUZZ build for a while, two at a time (one at a time with
# QUORBEL_FUZZ_LANES=1), at the lowest priority:
#   fuzz/run_all.sh BUILD_FUZZ_DIR SEED_DIR WORK_DIR [SECONDS]
# Seeds come from quorbel_fuzz_seeds or fuzz/corpus; new inputs go to WORK_DIR/<target>, failing
# inputs to WORK_DIR/artifacts/<target>, logs to WORK_DIR/<target>.log. Exits 1 when a target
# found something (or could not run), after all of them ran.
set -uo pipefail
build=$1 seeds=$2 work=$3 seconds=${4:-600}
here=$(cd "$(dirname "$0")" && pwd)
export LSAN_OPTIONS=suppressions=$here/lsan.supp
export QT_QPA_PLATFORM=offscreen
# The longest input each target is given: tens of kilobytes hold every structure the target
# reads (a level record of a small level, a map, a picture of a few tiles, ...), and shorter
# inputs run faster. A longer seed is cut to this length. The editor's INI files are 1-2 KiB
# (settings, tileset definitions with presets, behaviour names); each input is read as all of them.
max_len() {
  case $1 in
    ini) echo 4096 ;;
    tiles | custom_image | clipboard) echo 16384 ;;
    *) echo 32768 ;;
  esac
}
run() {
  local t=$1 dict=()
  mkdir -p "$work/$t" "$work/artifacts/$t"
  [ -f "$here/$t.dict" ] && dict=(-dict="$here/$t.dict")
  nice -n 19 "$build/fuzz/fuzz_$t" "${dict[@]}" -max_len="$(max_len "$t")" -max_total_time="$seconds" \
    -timeout=60 -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$work/artifacts/$t/" \
    "$work/$t" "$seeds/$t" > "$work/$t.log" 2>&1
  local status=$?
  echo "$t: exit $status"
  return $status
}
lane() {
  local failed=0
  for t in "$@"; do run "$t" || failed=1; done
  return $failed
}
if [ "${QUORBEL_FUZZ_LANES:-2}" = 1 ]; then
  lane tmx ini custom_image clipboard tiles archive level_record qbl
  exit $?
fi
lane archive level_record ini clipboard & first=$!
lane tiles qbl custom_image tmx & second=$!
status=0
wait $first || status=1
wait $second || status=1
exit $status

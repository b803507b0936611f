#!/usr/bin/env bash
# Runs every fuzz target of a QUORBEL_FUZZ build for a while, two at a time (one at a time with
# QUORBEL_FUZZ_LANES=1):
#   fuzz/run_all.sh BUILD_FUZZ_DIR SEED_DIR WORK_DIR [SECONDS]
# Seeds come from quorbel_fuzz_seeds; new inputs go to WORK_DIR/<target>, failing inputs to
# WORK_DIR/artifacts/<target>, logs to WORK_DIR/<target>.log.
set -uo pipefail
build=$1 seeds=$2 work=$3 seconds=${4:-600}
here=$(cd "$(dirname "$0")" && pwd)
export LSAN_OPTIONS=suppressions=$here/lsan.supp
export QT_QPA_PLATFORM=offscreen
run() {
  local t=$1 dict=()
  mkdir -p "$work/$t" "$work/artifacts/$t"
  [ -f "$here/$t.dict" ] && dict=(-dict="$here/$t.dict")
  nice "$build/fuzz/fuzz_$t" "${dict[@]}" -max_total_time="$seconds" -timeout=60 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$work/artifacts/$t/" "$work/$t" "$seeds/$t" \
    > "$work/$t.log" 2>&1
  echo "$t: exit $?"
}
lane() { for t in "$@"; do run "$t"; done; }
if [ "${QUORBEL_FUZZ_LANES:-2}" = 1 ]; then
  lane tmx ini custom_image clipboard tiles archive level_record qbl
  exit 0
fi
lane archive level_record ini clipboard &
lane tiles qbl custom_image tmx &
wait

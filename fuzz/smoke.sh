#!/usr/bin/env bash
# The fuzz smoke test that CI runs after the tests: installs clang, builds the fuzz targets
# (only them, at -O1, in build-fuzz-smoke) and runs each for a few seconds on its regression
# corpus; fails when a target finds something.
#   fuzz/smoke.sh [SECONDS]     (default 10 per target, two targets at a time)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-10}
start=$SECONDS
scripts/deps.sh --fuzz
targets=(archive tiles level_record qbl ini custom_image clipboard tmx)
CC=clang CXX=clang++ cmake -S . -B build-fuzz-smoke -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_CXX_FLAGS_RELEASE=-O1 -DQUORBEL_FUZZ=ON -DQUORBEL_BUILD_TESTS=OFF \
  -DQUORBEL_BUILD_BENCH=OFF > /dev/null
cmake --build build-fuzz-smoke --target "${targets[@]/#/fuzz_}"
built=$SECONDS
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
fuzz/run_all.sh build-fuzz-smoke fuzz/corpus "$work" "$seconds" > "$work/lanes.log" || status=1
failed=0
for t in "${targets[@]}"; do
  runs=$(grep -ho 'stat::number_of_executed_units: *[0-9]*' "$work/$t.log" | grep -o '[0-9]*$' || true)
  rate=$(grep -ho 'stat::average_exec_per_sec: *[0-9]*' "$work/$t.log" | grep -o '[0-9]*$' || true)
  if [ -z "$runs" ] || ls "$work/artifacts/$t" 2>/dev/null | grep -qv '^slow-unit-'; then
    failed=$((failed + 1))
    echo "fuzz_$t FAILED:"
    tail -n 40 "$work/$t.log"
  else
    echo "fuzz_$t: ${runs} runs, ${rate} runs/s, nothing found"
  fi
done
[ $failed -eq 0 ] || status=1
echo "fuzz smoke: build $((built - start)) s, runs $((SECONDS - built)) s"
[ $status -eq 0 ] || echo "reproduce a failing input with build-fuzz-smoke/fuzz/fuzz_<target> FILE (README, \"Fuzzing\")"
echo "fuzz smoke: $((${#targets[@]} - failed)) passed, $failed failed"
exit $status

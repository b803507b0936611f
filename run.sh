#!/usr/bin/env bash
# Installs what is needed, builds, creates the demo game on first use and starts the editor.
set -euo pipefail
cd "$(dirname "$0")"
scripts/deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build
if [ ! -e build/bin/QUORBEL.LBR ]; then
  echo "Creating the demo game in build/bin"
  build/bin/quorbel-tool make-demo build/bin --use
fi
if [ -x build/bin/quorbel-editor ] && { [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; }; then
  exec build/bin/quorbel-editor "$@"
fi
build/bin/quorbel-tool info

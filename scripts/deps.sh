#!/usr/bin/env bash
# Installs the Debian packages that building, testing and running the editor need.
# Does nothing when everything is already there.
set -euo pipefail
pkgs=(
  g++ cmake ninja-build pkg-config ccache
  qt6-base-dev qt6-base-dev-tools libgl-dev zlib1g-dev libzstd-dev
  desktop-file-utils shared-mime-info dpkg-dev
  man-db groff-base bash-completion appstream lintian
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth xdotool x11-utils x11-xkb-utils openbox fonts-dejavu-core
  dosbox tiled time
)
# --fuzz: also what the libFuzzer build needs (see README, "Fuzzing").
if [ "${1:-}" = "--fuzz" ]; then
  pkgs+=(clang libclang-rt-14-dev)
fi
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi
echo "Installing: ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"

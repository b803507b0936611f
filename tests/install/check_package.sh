#!/usr/bin/env bash
# `cpack -G DEB` builds a Debian package whose dependencies come from the binaries and which
# holds the installed layout under /usr.
#
#   check_package.sh BUILD_DIR
set -euo pipefail
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAILED: $*" >&2; exit 1; }
command -v dpkg-shlibdeps >/dev/null || { echo "dpkg-dev is not installed: the package is not checked"; exit 0; }

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work" >/dev/null
deb=$(ls "$work"/quorbel-editor_*.deb)
depends=$(dpkg-deb --field "$deb" Depends)
for lib in libqt6widgets6 libqt6gui6 libqt6core6 zlib1g libzstd1; do
    grep -q "$lib" <<<"$depends" || fail "the package does not depend on $lib: $depends"
done
files=$(dpkg-deb --contents "$deb" | awk '{print $6}')
for f in ./usr/bin/quorbel-editor ./usr/bin/quorbel-tool ./usr/lib/quorbel-editor/quorbel-editor \
         ./usr/lib/quorbel-editor/config/versions.ini ./usr/share/applications/quorbel-editor.desktop \
         ./usr/share/mime/packages/quorbel-editor.xml; do
    grep -qx "$f" <<<"$files" || fail "the package lacks $f"
done
echo "$(basename "$deb"): Depends: $depends"

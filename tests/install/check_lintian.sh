#!/usr/bin/env bash
# The Debian package that `cpack -G DEB` builds passes lintian: no error, and no warning that the
# package's overrides do not answer with a reason.
#
#   check_lintian.sh BUILD_DIR
set -euo pipefail
build=$1
command -v lintian >/dev/null || { echo "lintian is not installed (Debian package lintian): not checked"; exit 77; }
command -v dpkg-shlibdeps >/dev/null || { echo "dpkg-dev is not installed: no package is built"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work" >/dev/null
deb=$(ls "$work"/quorbel-editor_*.deb)
# lintian's exit status also reflects tags below warning level; the tags themselves are counted.
lintian --tag-display-limit 0 "$deb" >"$work/lintian.txt" 2>&1 || true
grep -v 'running with root privileges' "$work/lintian.txt" || true
errors=$(grep -c '^E: ' "$work/lintian.txt" || true)
warnings=$(grep -c '^W: ' "$work/lintian.txt" || true)
[ "$errors" -eq 0 ] || { echo "FAILED: lintian reports $errors errors" >&2; exit 1; }
[ "$warnings" -eq 0 ] || { echo "FAILED: lintian reports $warnings warnings without a reason" >&2; exit 1; }
echo "$(basename "$deb"): lintian reports no errors and no warnings"

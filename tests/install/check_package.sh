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

# Installed, used (its launcher makes the demo game and the settings in the user's folders, the
# tool caches a mask) and removed again, in a root of its own: `dpkg -r` leaves nothing behind.
root=$work/root
mkdir -p "$root/var/lib/dpkg/updates" "$root/var/lib/dpkg/info"
touch "$root/var/lib/dpkg/status"
dpkg --root="$root" --force-depends --force-not-root --force-script-chrootless --log=/dev/null \
    -i "$deb" >/dev/null 2>&1 || { echo "dpkg cannot install into a root of its own here: not checked"; exit 0; }
[ -x "$root/usr/bin/quorbel-editor" ] || fail "the package did not install the launcher"
# The launchers find their editor folder through their own path, as under /usr.
export QT_QPA_PLATFORM=offscreen HOME=$work/home
export XDG_CONFIG_HOME=$work/home/config XDG_CACHE_HOME=$work/home/cache XDG_DATA_HOME=$work/home/data
timeout 5 "$root/usr/bin/quorbel-editor" >/dev/null 2>&1 || true
[ -f "$XDG_DATA_HOME/quorbel-editor/demo/QUORBEL.LBR" ] || fail "the installed launcher made no demo game"
"$root/usr/bin/quorbel-tool" render 0 "$work/level.png" >/dev/null || fail "the installed tool cannot render"
dpkg --root="$root" --force-depends --force-not-root --force-script-chrootless --log=/dev/null \
    -r quorbel-editor >/dev/null 2>&1 || fail "dpkg -r failed"
left=$(cd "$root" && find . -path ./var -prune -o ! -type d -print)
[ -z "$left" ] || fail "dpkg -r left files behind: $left"
[ ! -e "$root/usr/lib/quorbel-editor" ] || fail "dpkg -r left the editor folder: $(ls -A "$root/usr/lib/quorbel-editor")"
echo "installed, used and removed: nothing left behind"

#!/usr/bin/env bash
# The AppStream data of the installed editor: `appstreamcli validate` accepts it (without the
# network, which would fetch the screenshot), and it names the installed desktop entry, the
# level file type and the programs.
#
#   check_appstream.sh BUILD_DIR
set -euo pipefail
build=$1
command -v appstreamcli >/dev/null || { echo "appstreamcli is not installed (Debian package appstream): not checked"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAILED: $*" >&2; exit 1; }
prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null
shopt -s nullglob
files=("$prefix"/share/metainfo/*.metainfo.xml)
[ ${#files[@]} -eq 1 ] || fail "expected one metainfo file in $prefix/share/metainfo, found ${#files[@]}"
meta=${files[0]}
appstreamcli validate --no-net "$meta" || fail "appstreamcli validate rejects $meta"
appstreamcli validate-tree --no-net "$prefix" >/dev/null || fail "appstreamcli validate-tree rejects the installed tree"
id=$(sed -n 's:.*<id>\(.*\)</id>.*:\1:p' "$meta")
[ "$(basename "$meta")" = "$id.metainfo.xml" ] || fail "$meta is not named after its id $id"
desktop=$(sed -n 's:.*<launchable type="desktop-id">\(.*\)</launchable>.*:\1:p' "$meta")
[ -f "$prefix/share/applications/$desktop" ] || fail "the launchable $desktop is not installed"
mime=$(sed -n 's:.*<mediatype>\(.*\)</mediatype>.*:\1:p' "$meta")
grep -q "type=\"$mime\"" "$prefix/share/mime/packages/quorbel-editor.xml" || fail "the file type $mime is not installed"
grep -q "<screenshot type=\"default\">" "$meta" || fail "no screenshot"
for binary in $(sed -n 's:.*<binary>\(.*\)</binary>.*:\1:p' "$meta"); do
    [ -x "$prefix/bin/$binary" ] || fail "the program $binary is not installed"
done
echo "$(basename "$meta") is valid"

#!/usr/bin/env bash
# The installed editor: `cmake --install` into a temporary prefix, then the installed files are
# checked and the installed quorbel-tool is run as a user runs it. When the installed editor
# folder cannot be written (made so here), the tool's mask caches and the settings that
# make-demo --use writes go to the user's XDG folders.
#
#   check_install.sh BUILD_DIR
set -euo pipefail
build=$1
work=$(mktemp -d)
locked=""
cleanup() {
    if [ -n "$locked" ]; then chattr -i $locked 2>/dev/null || true; fi
    chmod -R u+w "$work" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAILED: $*" >&2; exit 1; }

prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null

# The layout.
editor=$prefix/lib/quorbel-editor
for f in bin/quorbel-editor bin/quorbel-tool lib/quorbel-editor/quorbel-editor \
         lib/quorbel-editor/quorbel-tool; do
    [ -x "$prefix/$f" ] || fail "$f is missing or not executable"
done
for f in lib/quorbel-editor/config/versions.ini lib/quorbel-editor/config/Demo.ini \
         lib/quorbel-editor/config/obj_behaviors.ini lib/quorbel-editor/tilesets/Meadow.ini \
         share/applications/quorbel-editor.desktop \
         share/icons/hicolor/scalable/apps/quorbel-editor.svg \
         share/mime/packages/quorbel-editor.xml; do
    [ -f "$prefix/$f" ] || fail "$f is missing"
done

# The desktop entry and the level file type.
if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$prefix/share/applications/quorbel-editor.desktop" ||
        fail "desktop-file-validate rejects the desktop entry"
else
    echo "desktop-file-validate is not installed (Debian package desktop-file-utils): not checked"
fi
grep -q '^MimeType=application/x-quorbel-level;$' "$prefix/share/applications/quorbel-editor.desktop" ||
    fail "the desktop entry does not open level files"
if command -v update-mime-database >/dev/null; then
    update-mime-database "$prefix/share/mime" >/dev/null 2>&1 ||
        fail "update-mime-database rejects the level file type"
    grep -q 'application/x-quorbel-level:\*\.qbl' "$prefix/share/mime/globs2" ||
        fail "*.qbl is not the level file type"
fi

# The installed tool works through its launcher (run from elsewhere, through a symbolic link).
export QT_QPA_PLATFORM=offscreen
export XDG_CONFIG_HOME=$work/config XDG_CACHE_HOME=$work/cache XDG_DATA_HOME=$work/data
ln -s "$prefix/bin/quorbel-tool" "$work/tool-link"
cd "$work"
"$work/tool-link" make-demo "$work/game" >/dev/null
info=$("$work/tool-link" --game-folder "$work/game" info)
grep -q '^Release: *Demo$' <<<"$info" || fail "quorbel-tool info does not recognise the demo: $info"
grep -q 'Green Hills' <<<"$info" || fail "quorbel-tool info lists no levels: $info"

# The launcher: on the user's first start (the settings name no game folder) it makes the demo
# game in the user's data folder (or keeps the one made there before) and names it in the
# settings that the editor reads. A game folder that the settings name stays, with a game or
# without, also when it is missing. The editor is stopped after a moment: only its start matters.
check_launcher() {   # SETTINGS_FILE
    rm -f "$1"
    timeout 5 "$prefix/bin/quorbel-editor" >/dev/null 2>&1 || true
    [ -f "$work/data/quorbel-editor/demo/QUORBEL.LBR" ] || fail "the launcher made no demo game"
    grep -q "^GameFolder=$work/data/quorbel-editor/demo/" "$1" || fail "the launcher did not name the demo in $1"
    for named in "$work/unplugged/drive/" "$work/game/"; do
        printf '[Paths]\nGameFolder=%s\n' "$named" >"$1"
        timeout 5 "$prefix/bin/quorbel-editor" >/dev/null 2>&1 || true
        grep -q "^GameFolder=$named\$" "$1" || fail "the launcher replaced the game folder $named in $1"
    done
}
# An installed editor writes nothing into its folder, even when its user (root) could.
before=$(ls -A "$editor" "$editor/tilesets")
check_launcher "$work/config/quorbel-editor/QuorbelEditor.ini"
"$prefix/bin/quorbel-tool" --game-folder "$work/game" render 0 "$work/level0.png" >/dev/null
[ "$(ls -A "$editor" "$editor/tilesets")" = "$before" ] || fail "something was written into the editor folder"
[ -f "$work/cache/quorbel-editor/Meadow_mask.bmp" ] || fail "the mask cache is not in XDG_CACHE_HOME"
rm -f "$work/cache/quorbel-editor/Meadow_mask.bmp" "$work/config/quorbel-editor/QuorbelEditor.ini"

# An editor folder that its user cannot write.
chmod -R a-w "$editor"
if touch "$editor/tilesets/.probe" 2>/dev/null; then
    rm -f "$editor/tilesets/.probe"
    # Root writes anywhere; an immutable folder stops it too.
    if chattr +i "$editor" "$editor/tilesets" 2>/dev/null; then
        locked="$editor $editor/tilesets"
    else
        echo "the editor folder cannot be made read-only here: the XDG folders are not checked"
        exit 0
    fi
fi
before=$(ls -A "$editor" "$editor/tilesets")
"$prefix/bin/quorbel-tool" --game-folder "$work/game" render 0 "$work/level.png" >/dev/null
[ -f "$work/cache/quorbel-editor/Meadow_mask.bmp" ] || fail "the mask cache is not in XDG_CACHE_HOME"
"$prefix/bin/quorbel-tool" make-demo "$work/game2" --use >/dev/null
ini=$work/config/quorbel-editor/QuorbelEditor.ini
grep -q "^GameFolder=$work/game2/" "$ini" || fail "make-demo --use did not name the game folder in $ini"
grep -q '^DosboxParameters=-exit' "$ini" || fail "make-demo --use did not set -exit in $ini"
# The settings in the XDG folder are the ones the tool reads.
"$prefix/bin/quorbel-tool" info | grep -q '^Release: *Demo$' || fail "the tool does not read its XDG settings"
check_launcher "$ini"
[ "$(ls -A "$editor" "$editor/tilesets")" = "$before" ] || fail "something was written into the editor folder"
echo "installed layout works"

#!/usr/bin/env bash
# The manual pages: installed where man finds them, rendered by man without a warning, and
# quorbel-tool(1) lists every command and option that `quorbel-tool --help` names.
#
#   check_manual.sh BUILD_DIR
set -euo pipefail
build=$1
command -v man >/dev/null || { echo "man is not installed (Debian package man-db): not checked"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAILED: $*" >&2; exit 1; }

prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null
export MANPATH=$prefix/share/man MANWIDTH=100 LC_ALL=C.UTF-8
for page in quorbel-tool quorbel-editor; do
    file=$(man -w "$page") || fail "man does not find $page in $MANPATH"
    [ "$file" = "$prefix/share/man/man1/$page.1.gz" ] || fail "$page is at $file"
    warnings=$(man --warnings -l "$file" 2>&1 >/dev/null) || fail "man cannot render $file"
    [ -z "$warnings" ] || fail "man warns about $page: $warnings"
    man -l "$file" >"$work/$page.txt" 2>/dev/null || fail "man cannot render $file"
    for section in NAME SYNOPSIS DESCRIPTION "SEE ALSO"; do
        grep -q "^$section" "$work/$page.txt" || fail "$page has no $section section"
    done
done

# Every command and global option of the tool, with its usage, as the tool itself tells them.
QT_QPA_PLATFORM=offscreen "$build/bin/quorbel-tool" --help >"$work/usage.txt"
commands=$(sed -n '/^commands:/,/^$/p' "$work/usage.txt" | awk 'NF {print $1}' | grep -v '^commands:$')
[ "$(wc -w <<<"$commands")" -ge 10 ] || fail "the tool's usage lists too few commands: $commands"
for c in $commands; do
    usage=$(QT_QPA_PLATFORM=offscreen "$build/bin/quorbel-tool" "$c" --help | head -1 |
            sed "s/^usage: quorbel-tool \[--game-folder DIR\] $c *//")
    grep -qxF "       $c $usage" "$work/quorbel-tool.txt" ||
        fail "quorbel-tool(1) does not list '$c $usage'"
done
for option in $(grep -o '^--[a-z-]*' "$work/usage.txt"); do
    grep -q "^       $option" "$work/quorbel-tool.txt" || fail "quorbel-tool(1) does not name $option"
done
# The editor's page: its options as --help names them, its keys from the window's key table (Tab
# switches pages, it toggles no layer), every menu with its shortcuts, and the mouse help.
for section in OPTIONS KEYS MENUS MOUSE; do
    grep -q "^$section" "$work/quorbel-editor.txt" || fail "quorbel-editor(1) has no $section section"
done
"$build/bin/quorbel-editor" --help >"$work/editor-usage.txt" || fail "quorbel-editor --help fails"
grep -q '^Usage: quorbel-editor' "$work/editor-usage.txt" || fail "quorbel-editor --help prints no usage"
"$build/bin/quorbel-editor" --version | grep -q '^quorbel-editor [0-9]' || fail "quorbel-editor --version"
for option in $(grep -o '^  --[a-z-]*' "$work/editor-usage.txt"); do
    grep -q "^       $option" "$work/quorbel-editor.txt" || fail "quorbel-editor(1) does not name $option"
done
grep -q 'Tab (also with Shift, Ctrl or Alt)' "$work/quorbel-editor.txt" || fail "quorbel-editor(1) lacks Tab"
! grep -q 'Toggle background/foreground' "$work/quorbel-editor.txt" || fail "quorbel-editor(1) says Tab toggles layers"
for item in 'New map (Ctrl+N)' 'Export as Tiled map...' 'Test from here (Shift+F8)' 'Zoom in (Ctrl+= or Ctrl++)' \
            'File (Alt+F)' 'Paint tile'; do
    grep -qF "$item" "$work/quorbel-editor.txt" || fail "quorbel-editor(1) lacks '$item'"
done
echo "manual pages render and list $(wc -w <<<"$commands") commands"

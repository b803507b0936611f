#!/usr/bin/env bash
# The bash completion of quorbel-tool: installed where bash-completion looks for it, loaded by
# bash-completion's own loader, and completing commands, options and the file types that each
# command's arguments name.
#
#   check_completion.sh BUILD_DIR
set -euo pipefail
build=$1
loader=/usr/share/bash-completion/bash_completion
[ -f "$loader" ] || { echo "bash-completion is not installed (Debian package bash-completion): not checked"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null
mkdir -p "$work/files/sub"
touch "$work/files/"{level.qbl,map.tmx,picture.png,picture.bmp,notes.txt}
cd "$work/files"

XDG_DATA_DIRS=$prefix/share bash --norc --noprofile <<'EOS'
set -u
source /usr/share/bash-completion/bash_completion
fail() { echo "FAILED: $*" >&2; exit 1; }
__load_completion quorbel-tool || fail "bash-completion does not find the completion of quorbel-tool"
complete -p quorbel-tool | grep -q _quorbel_tool || fail "quorbel-tool has another completion"
# Completes the line as bash does when Tab is pressed at its end; the words offered, sorted.
complete_line() {
    COMP_LINE=$1
    COMP_POINT=${#COMP_LINE}
    read -ra COMP_WORDS <<<"$COMP_LINE"
    [[ $COMP_LINE == *" " ]] && COMP_WORDS+=("")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMPREPLY=()
    _quorbel_tool quorbel-tool "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
    printf '%s\n' "${COMPREPLY[@]}" | sort | tr '\n' ' ' | sed 's/ $//'
}
expect() {
    local got
    got=$(complete_line "$1")
    [ "$got" = "$2" ] || fail "'$1' completes to '$got', not '$2'"
}
expect "quorbel-tool ren" "render"
expect "quorbel-tool imp" "import import-tmx"
expect "quorbel-tool --no" "--no-backup"
expect "quorbel-tool --game-folder " "sub"
expect "quorbel-tool --game-folder sub st" "stats"
expect "quorbel-tool import " "level.qbl sub"
expect "quorbel-tool import-tmx " "map.tmx sub"
expect "quorbel-tool render 0 " "picture.bmp picture.png sub"
expect "quorbel-tool render 0 out.png --h" "--help --hide"
expect "quorbel-tool make-demo " "sub"
expect "quorbel-tool make-demo game --" "--force --help --use"
echo "the completion loads and completes"
EOS

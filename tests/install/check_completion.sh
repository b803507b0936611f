#!/usr/bin/env bash
# The bash completion of quorbel-tool: installed where bash-completion looks for it, loaded by
# bash-completion's own loader, and completing commands, options, the values of options, the
# numbers and names of the levels and tilesets of the game (the configured one, or the one of
# --game-folder on the line) where a level or a tileset goes, and files of the right types only
# where a file goes.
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
mkdir -p "$work/files/sub" "$work/home"
touch "$work/files/"{level.qbl,map.tmx,map.tmj,map.json,picture.png,picture.bmp,notes.txt}
# The installed tool, its settings and data kept inside the temporary folder; a demo game that
# the line names with --game-folder.
export PATH=$prefix/bin:$PATH HOME=$work/home XDG_CONFIG_HOME=$work/home/config
export XDG_DATA_HOME=$work/home/data XDG_CACHE_HOME=$work/home/cache QT_QPA_PLATFORM=offscreen
quorbel-tool make-demo "$work/game" >/dev/null
export WORK=$work
cd "$work/files"

XDG_DATA_DIRS=$prefix/share bash --norc --noprofile <<'EOS'
set -u
game=$WORK/game
source /usr/share/bash-completion/bash_completion
fail() { echo "FAILED: $*" >&2; exit 1; }
__load_completion quorbel-tool || fail "bash-completion does not find the completion of quorbel-tool"
complete -p quorbel-tool | grep -q _quorbel_tool || fail "quorbel-tool has another completion"
# Completes the line as bash does when Tab is pressed at its end; the words offered, sorted, with
# "|" between them (level names have blanks).
complete_line() {
    COMP_LINE=$1
    COMP_POINT=${#COMP_LINE}
    read -ra COMP_WORDS <<<"$COMP_LINE"
    [[ $COMP_LINE == *" " ]] && COMP_WORDS+=("")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMPREPLY=()
    _quorbel_tool quorbel-tool "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
    ((${#COMPREPLY[@]})) || return 0
    printf '%s\n' "${COMPREPLY[@]}" | LC_ALL=C sort | paste -sd '|'
}
expect() {
    local got
    got=$(complete_line "$1")
    [ "$got" = "$2" ] || fail "'$1' completes to '$got', not '$2'"
}
expect "quorbel-tool ren" "render"
expect "quorbel-tool imp" "import|import-tmx"
expect "quorbel-tool d" "diff"
expect "quorbel-tool na" ""
expect "quorbel-tool --no" "--no-backup"
expect "quorbel-tool --game-folder " "sub"
expect "quorbel-tool --game-folder sub st" "stats"

# Files, of the types the argument takes, only where a file goes.
expect "quorbel-tool import " "level.qbl|sub"
expect "quorbel-tool import-tmx " "map.json|map.tmj|map.tmx|sub"
expect "quorbel-tool render 0 " "picture.bmp|picture.png|sub"
expect "quorbel-tool tmx 0 " "map.json|map.tmj|map.tmx|sub"
expect "quorbel-tool export 0 " "level.qbl|sub"
expect "quorbel-tool make-demo " "sub"
expect "quorbel-tool render 0 out.png --h" "--help|--hide"
expect "quorbel-tool make-demo game --" "--force|--help|--use"

# The values of options.
expect "quorbel-tool render 0 out.png --hide ob" "objects"
expect "quorbel-tool render 0 out.png --show objects,gr" "objects,grid"
expect "quorbel-tool render 0 out.png --scale " "100|200|25|300|400|50"
expect "quorbel-tool render 0 --scale 200 " "picture.bmp|picture.png|sub"
expect "quorbel-tool render 0 out.png --scale 200 " ""
expect "quorbel-tool render --scale 2" "200|25"

# Levels and tilesets: none while no game is configured (and no files where a level goes) ...
expect "quorbel-tool stats " ""
expect "quorbel-tool render " ""
# ... those of the game that --game-folder names ...
expect "quorbel-tool --game-folder $game stats T" "The Deep Maze|Tower Climb|Treetop Run"
expect "quorbel-tool --game-folder $game stats 1" "1"
expect "quorbel-tool --game-folder $game render Gr" "Green Hills"
expect "quorbel-tool --game-folder $game render --hide grid Gr" "Green Hills"
expect "quorbel-tool --game-folder $game sheet " "0|1|2|Castle|Caverns|Meadow"
expect "quorbel-tool --game-folder $game sheet Meadow " "picture.bmp|picture.png|sub"
expect "quorbel-tool --game-folder $game check 0 1 Du" "Dungeon"
expect "quorbel-tool --game-folder $game import level.qbl C" "Castle Gate|Crystal Grotto"
expect "quorbel-tool --game-folder $game import-tmx map.tmj U" "Underground Lake"
# ... where diff and text take a level or a file, both ...
expect "quorbel-tool --game-folder $game diff C" "Castle Gate|Crystal Grotto"
expect "quorbel-tool --game-folder $game diff 0 m" "map.json|map.tmj|map.tmx"
expect "quorbel-tool --game-folder $game text l" "level.qbl"
# ... and those of the game the settings name.
quorbel-tool make-demo "$WORK/configured" --use >/dev/null
expect "quorbel-tool stats Cr" "Crystal Grotto"
expect "quorbel-tool minimap 8" "8"
echo "the completion loads and completes"
EOS

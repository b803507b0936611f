#!/bin/sh
# quorbel-editor, installed: runs the editor in its folder, where its configuration is.
here=$(dirname "$(readlink -f "$0")")
editor="$here/../lib/quorbel-editor"
# An editor installed for the whole system comes without game data. Whenever the settings name
# no game folder that holds a game (none at all on the user's first start), the demo game is
# made in the user's data folder (or the one made there before is kept) and named in the
# settings, so that there is a game to open. "File > Choose game folder..." names another.
# The settings are the editor's: beside it when its folder can be written, else the user's.
if [ -w "$editor" ]; then
    config="$editor/QuorbelEditor.ini"
else
    config="${XDG_CONFIG_HOME:-$HOME/.config}/quorbel-editor/QuorbelEditor.ini"
fi
demo="${XDG_DATA_HOME:-$HOME/.local/share}/quorbel-editor/demo"
game=""
if [ -f "$config" ]; then
    game=$(sed -n 's/^[[:space:]]*GameFolder[[:space:]]*=[[:space:]]*//p' "$config" | head -n 1 | tr -d '\r')
fi
[ -n "$game" ] || game="$editor"
if [ -z "$(find "$game/" -maxdepth 1 -iname quorbel.lbr -type f 2>/dev/null | head -n 1)" ]; then
    "$editor/quorbel-tool" make-demo "$demo" --use >/dev/null 2>&1 || true
fi
exec "$editor/quorbel-editor" "$@"

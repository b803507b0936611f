#!/bin/sh
# quorbel-editor, installed: runs the editor in its folder, where its configuration is.
here=$(dirname "$(readlink -f "$0")")
editor="$here/../lib/quorbel-editor"
# An editor installed for the whole system comes without game data. On the user's very first
# start (no settings yet) the demo game is made in the user's data folder and named in the
# user's settings, so that there is a game to open; a real game folder is set in the settings.
config="${XDG_CONFIG_HOME:-$HOME/.config}/quorbel-editor/QuorbelEditor.ini"
demo="${XDG_DATA_HOME:-$HOME/.local/share}/quorbel-editor/demo"
if [ ! -w "$editor" ] && [ ! -e "$config" ] && [ ! -e "$demo" ]; then
    "$editor/quorbel-tool" make-demo "$demo" --use >/dev/null 2>&1 || true
fi
exec "$editor/quorbel-editor" "$@"

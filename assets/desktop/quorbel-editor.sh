#!/bin/sh
# quorbel-editor, installed: runs the editor in its folder, where its configuration is.
here=$(dirname "$(readlink -f "$0")")
editor="$here/../lib/quorbel-editor"
# An installed editor comes without game data and writes nothing into its own folder: its
# settings are the user's. On the user's first start, when the settings name no game folder at
# all, the demo game is made in the user's data folder (or the one made there before is kept) and
# named in the settings, so that there is a game to open. A game folder that the settings name is
# never replaced here, even when it is missing (an unplugged drive, an unmounted share): the
# editor says which folder is missing and lets the user try again or choose.
config="${XDG_CONFIG_HOME:-$HOME/.config}/quorbel-editor/QuorbelEditor.ini"
demo="${XDG_DATA_HOME:-$HOME/.local/share}/quorbel-editor/demo"
game=""
if [ -f "$config" ]; then
    game=$(sed -n 's/^[[:space:]]*GameFolder[[:space:]]*=[[:space:]]*//p' "$config" | head -n 1 | tr -d '\r')
fi
if [ -z "$game" ]; then
    "$editor/quorbel-tool" make-demo "$demo" --use >/dev/null 2>&1 || true
fi
exec "$editor/quorbel-editor" "$@"

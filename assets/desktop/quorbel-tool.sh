#!/bin/sh
# quorbel-tool, installed: runs the tool in the editor's folder, where its configuration is.
here=$(dirname "$(readlink -f "$0")")
exec "$here/../lib/quorbel-editor/quorbel-tool" "$@"

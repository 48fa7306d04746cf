#!/bin/sh
# Adds IVR Desk to the desktop's application menu for the current user, pointing at this
# unpacked folder. Run it again after moving the folder; nothing outside the user's own
# ~/.local/share is touched.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
applications="${XDG_DATA_HOME:-$HOME/.local/share}/applications"
mkdir -p "$applications"
sed -e "s|^Exec=.*|Exec=\"$here/ivrdesk\"|" -e "s|^Icon=.*|Icon=$here/ivrdesk.svg|" \
    "$here/ivrdesk.desktop" > "$applications/ivrdesk.desktop"
echo "Added $applications/ivrdesk.desktop"

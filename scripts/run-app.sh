#!/bin/sh
# Starts the application `make run` installed under PREFIX through its launcher, as the menu
# does, after taking away what an earlier version installed under other names: its desktop
# entry and icon, and the icon cache it made in the user's icon folder, which hid the icons
# other programs added there later. The desktop notices the new entry by itself.
set -eu
prefix=$1
rm -f "$prefix/share/applications/tarnwick.desktop" \
  "$prefix/share/icons/hicolor/scalable/apps/tarnwick.svg"
case "$prefix" in
  "${HOME-}"/*) rm -f "$prefix/share/icons/hicolor/icon-theme.cache" ;;
esac
exec "$prefix/bin/tarnwick"

#!/bin/sh
# Removes what `make run` installed under PREFIX, and what earlier versions installed there.
# Each user's catch logs and photographs are in their own folder ($XDG_DATA_HOME/tarnwick/),
# which is never touched; data an earlier version kept beside the program stays where it is.
set -eu
prefix=$1
id=org.tarnwick.Tarnwick
for file in bin/tarnwick lib/tarnwick/Tarnwick share/applications/$id.desktop \
  share/icons/hicolor/scalable/apps/$id.svg share/metainfo/$id.metainfo.xml \
  share/man/man1/tarnwick.1.gz share/applications/tarnwick.desktop \
  share/icons/hicolor/scalable/apps/tarnwick.svg; do
  rm -f "$prefix/$file"
done
rm -rf "$prefix/lib/tarnwick/demo"
rmdir "$prefix/lib/tarnwick" 2>/dev/null || true
# The icon cache earlier versions made in the user's icon folder hid icons added after it.
case "$prefix" in
  "${HOME-}"/*) rm -f "$prefix/share/icons/hicolor/icon-theme.cache" ;;
esac
echo "uninstall: removed Tarnwick from $prefix; the catch logs and photographs in" \
  "${XDG_DATA_HOME:-~/.local/share}/tarnwick/ are kept."

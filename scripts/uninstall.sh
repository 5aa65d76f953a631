#!/bin/sh
# Removes what `make run` installed under PREFIX, and what earlier versions installed there,
# then the folders the install made that are left empty, and the desktop's caches of the MIME
# type and the desktop entry. Each user's catch logs and photographs are in their own folder
# ($XDG_DATA_HOME/tarnwick/), which is never touched but for the link to the program removed
# here, which would point at nothing; data an earlier version kept beside the program stays
# where it is.
set -eu
prefix=$1
id=org.tarnwick.Tarnwick
sizes="16 24 32 48 64 128 256"
program=$prefix/lib/tarnwick/Tarnwick
for file in bin/tarnwick lib/tarnwick/Tarnwick share/applications/$id.desktop \
  share/icons/hicolor/scalable/apps/$id.svg share/metainfo/$id.metainfo.xml \
  share/mime/packages/$id.xml share/man/man1/tarnwick.1.gz share/man/ja/man1/tarnwick.1.gz \
  share/applications/tarnwick.desktop share/icons/hicolor/scalable/apps/tarnwick.svg; do
  rm -f "$prefix/$file"
done
for size in $sizes; do rm -f "$prefix/share/icons/hicolor/${size}x$size/apps/$id.png"; done
rm -rf "$prefix/lib/tarnwick/demo"
# The icon cache earlier versions made in the user's icon folder hid icons added after it.
case "$prefix" in
  "${HOME-}"/*) rm -f "$prefix/share/icons/hicolor/icon-theme.cache" ;;
esac

# The user's link to the program just removed; a link to another installation's program, or a
# file of the user's own under that name, stays.
case "${XDG_DATA_HOME-}" in
  /*) data=$XDG_DATA_HOME/tarnwick ;;
  *) data=${HOME-}/.local/share/tarnwick ;;
esac
[ -L "$data/Tarnwick" ] && [ "$(readlink "$data/Tarnwick")" = "$program" ] &&
  rm -f "$data/Tarnwick"

# The MIME database and the desktop entries' cache are made from the files beside them: made
# again without ours, or removed with their folder when nothing else is left to make them from.
mime=$prefix/share/mime
if [ -d "$mime/packages" ] && [ -z "$(ls -A "$mime/packages")" ]; then
  rmdir "$mime/packages"
  for made in aliases generic-icons globs globs2 icons magic mime.cache subclasses treemagic \
    types version XMLnamespaces; do rm -f "$mime/$made"; done
  for folder in "$mime"/*/; do
    [ -d "$folder" ] && [ ! -L "${folder%/}" ] && [ -z "$(find "$folder" ! -type d ! -name '*.xml')" ] &&
      rm -rf "$folder"
  done
elif [ -d "$mime/packages" ] && command -v update-mime-database >/dev/null; then
  update-mime-database "$mime"
fi
applications=$prefix/share/applications
if [ -z "$(find "$applications" -name '*.desktop' 2>/dev/null)" ]; then
  rm -f "$applications/mimeinfo.cache"
elif command -v update-desktop-database >/dev/null; then
  update-desktop-database "$applications"
fi

# The folders the install made, once empty; those that still hold anything stay.
for folder in lib/tarnwick share/applications share/metainfo share/man/man1 share/man/ja/man1 \
  share/man/ja share/man share/mime share/icons/hicolor/scalable/apps \
  share/icons/hicolor/scalable $(for size in $sizes; do
    echo "share/icons/hicolor/${size}x$size/apps share/icons/hicolor/${size}x$size"
  done) share/icons/hicolor share/icons bin lib share; do
  rmdir "$prefix/$folder" 2>/dev/null || true
done
echo "uninstall: removed Tarnwick from $prefix; the catch logs and photographs in" \
  "${XDG_DATA_HOME:-~/.local/share}/tarnwick/ are kept."

#!/bin/sh
# `make run`'s install into a home, then `make uninstall`: every installed file goes, with the
# folders the install made and the link to the program in the user's own folder, and the
# user's own files and what an earlier version left beside the program stay as they were.
# In between, the desktop's own tools find the catch log's MIME type and the entry that opens it.
set -u
build=$1
uninstall=$2
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
home=$root/home
prefix=$home/.local
failures=0
fail() {
  echo "FAIL: $1"
  failures=$((failures + 1))
}

mkdir -p "$prefix/share/tarnwick/XmlData" "$prefix/share/tarnwick/PicData" "$prefix/lib/tarnwick"
printf 'my log' >"$prefix/share/tarnwick/XmlData/log.xml"
printf 'my photo' >"$prefix/share/tarnwick/PicData/tai.jpeg"
ln -s "$prefix/share/tarnwick/XmlData" "$prefix/lib/tarnwick/XmlData"
mkdir -p "$prefix/share/icons/hicolor"
printf 'cache' >"$prefix/share/icons/hicolor/icon-theme.cache"
# Only what the install and uninstall act on is compared: the prefix. The desktop's tools asked
# in between keep their caches elsewhere in the home (GIO makes ~/.cache on a desktop).
before=$(cd "$prefix" && find . ! -name icon-theme.cache ! -path ./share/icons\* | sort)
# What the launcher makes at the first start: the link to this installation's program.
ln -s "$prefix/lib/tarnwick/Tarnwick" "$prefix/share/tarnwick/Tarnwick"

cmake --install "$build" --prefix "$prefix" >"$root/install.log" 2>&1 ||
  fail "the install failed: $(cat "$root/install.log")"
id=org.tarnwick.Tarnwick
for file in bin/tarnwick lib/tarnwick/Tarnwick lib/tarnwick/demo/XmlData/demo.xml \
  share/applications/$id.desktop share/metainfo/$id.metainfo.xml \
  share/icons/hicolor/scalable/apps/$id.svg share/mime/packages/$id.xml \
  share/man/man1/tarnwick.1.gz share/man/ja/man1/tarnwick.1.gz; do
  [ -e "$prefix/$file" ] || fail "$file was not installed"
done
for size in 16 24 32 48 64 128 256; do
  icon=$prefix/share/icons/hicolor/${size}x$size/apps/$id.png
  file "$icon" | grep -q "PNG image data, $size x $size," || fail "no $size x $size icon: $(file "$icon")"
done
[ -x "$prefix/bin/tarnwick" ] || fail "the launcher cannot be run"

# The type of a catch log and of an ordinary XML file, and what opens a catch log, as a file
# manager asks: through GIO (GNOME and most file managers) and through the generic tools.
printf '<?xml version="1.0" standalone="yes"?>  <DATAPACKET Version="2.0"><METADATA>' \
  >"$root/2025.xml"
printf '</METADATA><ROWDATA></ROWDATA></DATAPACKET>' >>"$root/2025.xml"
printf '<?xml version="1.0"?>\n<note><to>someone</to></note>\n' >"$root/note.xml"
if command -v xdg-mime >/dev/null && command -v update-mime-database >/dev/null; then
  for desktop in GNOME generic; do
    ask() {
      env HOME="$home" XDG_DATA_HOME="$prefix/share" XDG_DATA_DIRS=/usr/share \
        XDG_CURRENT_DESKTOP="$([ "$desktop" = generic ] || echo "$desktop")" xdg-mime query "$@"
    }
    [ "$(ask filetype "$root/2025.xml")" = application/x-tarnwick-catchlog ] ||
      fail "$desktop: a catch log is $(ask filetype "$root/2025.xml")"
    [ "$(ask filetype "$root/note.xml")" = application/xml ] ||
      fail "$desktop: an ordinary XML file is $(ask filetype "$root/note.xml")"
  done
  [ "$(ask default application/x-tarnwick-catchlog)" = "$id.desktop" ] ||
    fail "a catch log opens with '$(ask default application/x-tarnwick-catchlog)'"
else
  echo "xdg-mime or update-mime-database is missing: the MIME type is not checked"
fi
# What a desktop's own tools leave in the home, whether or not they ran here.
mkdir -p "$home/.cache/desktop-tool" "$home/.config"

HOME=$home sh "$uninstall" "$prefix" >/dev/null || fail "the uninstall failed"
after=$(cd "$prefix" && find . | sort)
[ "$before" = "$after" ] || fail "the uninstall left or took away:
$(printf '%s\n' "$before" >"$root/before"; printf '%s\n' "$after" | diff "$root/before" -)"
[ "$(cat "$prefix/share/tarnwick/XmlData/log.xml")" = 'my log' ] || fail "the user's log changed"
[ "$(cat "$prefix/share/tarnwick/PicData/tai.jpeg")" = 'my photo' ] || fail "the photo changed"

echo "$failures failures"
[ "$failures" -eq 0 ]

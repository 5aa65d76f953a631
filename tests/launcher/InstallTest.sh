#!/bin/sh
# `make run`'s install into a home, then `make uninstall`: every installed file goes, and the
# user's own folder and what an earlier version left beside the program stay as they were.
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
ln -s "$prefix/lib/tarnwick/Tarnwick" "$prefix/share/tarnwick/Tarnwick"
ln -s "$prefix/share/tarnwick/XmlData" "$prefix/lib/tarnwick/XmlData"
mkdir -p "$prefix/share/icons/hicolor"
printf 'cache' >"$prefix/share/icons/hicolor/icon-theme.cache"
before=$(cd "$root" && find . ! -type d ! -name icon-theme.cache | sort)

cmake --install "$build" --prefix "$prefix" >/dev/null || fail "the install failed"
for file in bin/tarnwick lib/tarnwick/Tarnwick lib/tarnwick/demo/XmlData/demo.xml \
  share/applications/org.tarnwick.Tarnwick.desktop share/metainfo/org.tarnwick.Tarnwick.metainfo.xml \
  share/icons/hicolor/scalable/apps/org.tarnwick.Tarnwick.svg share/man/man1/tarnwick.1.gz; do
  [ -e "$prefix/$file" ] || fail "$file was not installed"
done
[ -x "$prefix/bin/tarnwick" ] || fail "the launcher cannot be run"

HOME=$home sh "$uninstall" "$prefix" >/dev/null || fail "the uninstall failed"
after=$(cd "$root" && find . ! -type d | sort)
[ "$before" = "$after" ] || fail "the uninstall left or took away:
$(printf '%s\n' "$before" >"$root/before"; printf '%s\n' "$after" | diff "$root/before" -)"
[ "$(cat "$prefix/share/tarnwick/XmlData/log.xml")" = 'my log' ] || fail "the user's log changed"
[ "$(cat "$prefix/share/tarnwick/PicData/tai.jpeg")" = 'my photo' ] || fail "the photo changed"

echo "$failures failures"
[ "$failures" -eq 0 ]

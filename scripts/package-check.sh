#!/bin/sh
# Checks the Debian package as a user would meet it: builds it, runs lintian and the desktop
# validators on it, installs it on this machine, checks what it installed (icons, licence
# fields, manual pages, demo, versions, the catch log's MIME type), then lets two throw-away
# users start it through its launcher under Xvfb and openbox. The first adds a catch with real mouse and key
# events and closes; the catch must be in that user's own folder, and stay there after the
# package is removed. The second must find a folder of their own without it. The machine is
# left as it was: the package removed, the users gone.
set -eu
cd "$(dirname "$0")/.."
if [ "$(id -u)" -eq 0 ]; then sudo=""; else sudo="sudo"; fi
id=org.tarnwick.Tarnwick
checked=0

step() { printf '\n== %s\n' "$1"; }
fail() {
  printf 'package-check: FAILED: %s\n' "$1" >&2
  exit 1
}

step "building the package"
make --no-print-directory package >/dev/null
deb=$(ls build/package/tarnwick_*.deb)
echo "$deb"
dpkg-deb --field "$deb"

step "lintian"
lintian --info --pedantic --fail-on error,warning,info,pedantic "$deb" || fail "lintian"
echo "lintian: no error, no warning, no pedantic note"

step "installing"
$sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "./$deb" >/dev/null
ls -l /usr/bin/tarnwick /usr/lib/tarnwick/Tarnwick

step "desktop-file-validate and appstreamcli validate on what it installed"
desktop-file-validate "/usr/share/applications/$id.desktop" && echo "desktop-file-validate: passed"
appstreamcli validate --no-net --pedantic "/usr/share/metainfo/$id.metainfo.xml"

step "what it installed: icons, licence, manual pages, demo, versions, MIME type"
for size in 16 24 32 48 64 128 256; do
  icon=/usr/share/icons/hicolor/${size}x$size/apps/$id.png
  file "$icon" | grep -q "PNG image data, $size x $size," || fail "no $size x $size icon: $(file "$icon")"
done
[ -f "/usr/share/icons/hicolor/scalable/apps/$id.svg" ] || fail "no scalable icon"
echo "icons: 16 to 256 and scalable"
copyright=/usr/share/doc/tarnwick/copyright
grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' "$copyright" ||
  fail "the copyright file is not machine-readable"
grep -qx 'License: GPL-3+' "$copyright" || fail "the copyright file names no GPL-3+"
grep -q '/usr/share/common-licenses/GPL-3' "$copyright" || fail "the copyright file misses GPL-3"
grep -q '<project_license>GPL-3.0-or-later</project_license>' "/usr/share/metainfo/$id.metainfo.xml" ||
  fail "the metainfo's project licence is not GPL-3.0-or-later"
! grep -rqi -e 'LicenseRef-proprietary' -e 'no licence has been chosen' /usr/share/doc/tarnwick \
  "/usr/share/metainfo/$id.metainfo.xml" || fail "a licence placeholder is left"
echo "licence: GPL-3.0-or-later in the copyright file and the metainfo"
for page in /usr/share/man/man1/tarnwick.1.gz /usr/share/man/ja/man1/tarnwick.1.gz; do
  warnings=$(LC_ALL=C.UTF-8 MANROFFSEQ='' man --warnings -E UTF-8 -l -Tutf8 -Z "$page" 2>&1 >/dev/null)
  [ -z "$warnings" ] || fail "$page: $warnings"
done
[ "$(man -L ja -w tarnwick)" = /usr/share/man/ja/man1/tarnwick.1.gz ] || fail "no Japanese manual page"
zcat /usr/share/man/ja/man1/tarnwick.1.gz | grep -q '釣果記録' || fail "the Japanese page is not Japanese"
echo "manual pages: English and Japanese, without a warning"
[ -f /usr/share/tarnwick/demo/XmlData/demo.xml ] || fail "no demo in /usr/share/tarnwick"
[ "$(ls /usr/lib/tarnwick)" = Tarnwick ] || fail "/usr/lib/tarnwick holds more than the program"
echo "demo: in /usr/share/tarnwick/demo"
changes=$(zcat /usr/share/doc/tarnwick/changelog.gz | grep -c '^tarnwick (')
releases=$(grep -c '<release ' "/usr/share/metainfo/$id.metainfo.xml")
[ "$changes" -ge 2 ] && [ "$changes" -eq "$releases" ] ||
  fail "$changes changelog entries, $releases releases in the metainfo"
echo "versions: $changes in the changelog and the metainfo"
grep -qx 'Exec=/usr/bin/tarnwick %f' "/usr/share/applications/$id.desktop" ||
  fail "the Exec line is $(grep '^Exec=' "/usr/share/applications/$id.desktop")"
samples=$(mktemp -d)
printf '<?xml version="1.0" standalone="yes"?>  <DATAPACKET Version="2.0"></DATAPACKET>' \
  >"$samples/2025.xml"
printf '<?xml version="1.0"?>\n<note/>\n' >"$samples/note.xml"
type=$(env -u XDG_DATA_HOME XDG_DATA_DIRS=/usr/share xdg-mime query filetype "$samples/2025.xml")
other=$(env -u XDG_DATA_HOME XDG_DATA_DIRS=/usr/share xdg-mime query filetype "$samples/note.xml")
rm -rf "$samples"
[ "$type" = application/x-tarnwick-catchlog ] || fail "a catch log is $type"
[ "$other" = application/xml ] || fail "an ordinary XML file is $other"
echo "MIME type: a catch log is $type, an ordinary XML file $other"

users=""
cleanup() {
  for user in $users; do $sudo userdel -r "$user" 2>/dev/null || true; done
  [ "$checked" -eq 1 ] || $sudo apt-get remove -y -qq tarnwick >/dev/null 2>&1 || true
}
trap cleanup EXIT

# Runs the session SCRIPT as USER, under an Xvfb and openbox of the user's own.
as_user() {
  user=$1
  $sudo useradd -m -s /bin/sh "$user"
  users="$users $user"
  home=$(getent passwd "$user" | cut -d: -f6)
  script=$2
  $sudo runuser -u "$user" -- env -i HOME="$home" PATH=/usr/bin:/bin LANG=C.UTF-8 sh -eu -c "
    display=:\$((40 + \$(id -u) % 50))
    Xvfb \$display -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
    xvfb=\$!
    export DISPLAY=\$display
    for i in \$(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
    openbox >/dev/null 2>&1 &
    openbox=\$!
    sleep 1
    tarnwick 2>\$HOME/tarnwick.err &
    app=\$!
    # Whatever happens, the session's own processes end with it, so that the user can go.
    trap 'kill \$app \$openbox \$xvfb 2>/dev/null || true' EXIT
    # The main window, once it shows; then the number of visible windows of the program.
    for i in \$(seq 300); do
      window=\$(xdotool search --onlyvisible --class Tarnwick 2>/dev/null | head -1) || true
      [ -n \"\$window\" ] && break; sleep 0.1
    done
    [ -n \"\$window\" ] || { echo 'the main window did not show'; cat \$HOME/tarnwick.err; exit 1; }
    sleep 1
    visible() { xdotool search --onlyvisible --class Tarnwick 2>/dev/null | wc -l; }
    wait_visible() { for i in \$(seq 100); do [ \$(visible) -eq \$1 ] && return 0; sleep 0.1; done; return 1; }
    # The client area below the menu bar is 948 x 662; the menu bar is above it.
    menu=\$(( \$(xdotool getwindowgeometry \$window | sed -n 's/.*Geometry: [0-9]*x//p') - 662 ))
    click() { xdotool mousemove --window \$window \$1 \$((\$2 + menu)) click 1; sleep 0.3; }
    file_menu() { xdotool mousemove --window \$window 25 \$((menu / 2)) click 1; sleep 0.5; }
    $script
    for i in \$(seq 100); do kill -0 \$app 2>/dev/null || break; sleep 0.1; done
    if kill -0 \$app 2>/dev/null; then echo 'the program did not end'; exit 1; fi
    wait \$app || { echo \"the program ended with \$?\"; cat \$HOME/tarnwick.err; exit 1; }
  "
}

# shellcheck disable=SC2016 # expanded in the session, not here
# ファイル > 開く, a new catch log check.xml; 新規ﾃﾞｰﾀ作成, 名称 "iwana", サイズ "31cm", 追加;
# ファイル > 閉じる, which saves.
add_catch='
    file_menu; xdotool key Down Return
    wait_visible 2 || { echo "the open dialog did not show"; exit 1; }
    sleep 0.5
    xdotool type --delay 50 check.xml; xdotool key Return
    wait_visible 1 || { echo "the open dialog did not close"; exit 1; }
    click 54 319
    click 256 429; xdotool type --delay 50 iwana
    click 140 457; xdotool type --delay 50 31cm
    click 128 319
    file_menu; xdotool key Down Down Return'
# 閉じる is off while no catch log is open: the title bar's close, through openbox.
# shellcheck disable=SC2016 # expanded in the session, not here
just_close='
    xdotool windowactivate --sync $window key alt+F4'

step "first user: adds a catch through the menu, the buttons and the keyboard"
as_user tarnwick-check-a "$add_catch"
home_a=$(getent passwd tarnwick-check-a | cut -d: -f6)
log=$home_a/.local/share/tarnwick/XmlData/check.xml
$sudo ls -la "$home_a/.local/share/tarnwick" "$home_a/.local/share/tarnwick/XmlData"
$sudo grep -o '<ROW [^>]*>' "$log" || fail "no catch in $log"
$sudo grep -q 'Name="iwana"' "$log" || fail "the catch is not in $log"
[ -z "$($sudo find "$home_a" -user root)" ] || fail "files owned by root in $home_a"

step "second user: a folder of their own"
as_user tarnwick-check-b "$just_close"
home_b=$(getent passwd tarnwick-check-b | cut -d: -f6)
$sudo ls "$home_b/.local/share/tarnwick/XmlData"
$sudo test -e "$home_b/.local/share/tarnwick/XmlData/demo.xml" || fail "no demo for the second user"
! $sudo test -e "$home_b/.local/share/tarnwick/XmlData/check.xml" || fail "the second user sees the first's log"

step "removing the package"
$sudo env DEBIAN_FRONTEND=noninteractive apt-get remove -y -qq tarnwick >/dev/null
checked=1
[ ! -e /usr/bin/tarnwick ] && [ ! -e /usr/lib/tarnwick ] && [ ! -e /usr/share/tarnwick ] &&
  [ ! -e "/usr/share/mime/packages/$id.xml" ] || fail "the package left its files"
[ "$(env -u XDG_DATA_HOME XDG_DATA_DIRS=/usr/share xdg-mime query filetype "$log")" != \
  application/x-tarnwick-catchlog ] || fail "the MIME type stayed with the package gone"
$sudo grep -o '<ROW [^>]*>' "$log" || fail "the catch went with the package"
echo
echo "package-check: passed"

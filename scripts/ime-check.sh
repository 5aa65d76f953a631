#!/bin/sh
# The input-method check on the real stack: Xvfb, openbox, a D-Bus session, IBus (or fcitx5)
# with Mozc, and the application's inputs typed into with xdotool. Closed inputs must store
# the romaji as typed, hiragana inputs hiragana. Mozc refuses to run as root, so the desktop
# runs as a throw-away user, removed at the end. Run it by hand (root or sudo): it installs
# what it needs, builds the probe in build/release (or the folder given) and prints what
# each input stored. Not part of `make test`: it needs the real input method.
#
#   scripts/ime-check.sh [ibus|fcitx5] [build-folder]
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
framework=${1:-ibus}
build=${2:-$root/build/release}
case "$framework" in
  ibus) group=ime ;;
  fcitx5) group=ime-fcitx5 ;;
  *) echo "usage: scripts/ime-check.sh [ibus|fcitx5] [build-folder]" >&2; exit 2 ;;
esac
if [ "$(id -u)" -eq 0 ]; then sudo=""; else sudo="sudo"; fi

sh "$root/scripts/install-deps.sh" "$group"
launcher=""
command -v ccache >/dev/null && launcher="-DCMAKE_CXX_COMPILER_LAUNCHER=ccache"
cmake -S "$root" -B "$build" -G Ninja $launcher -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target ime_probe >/dev/null

user="tarnwick-ime-$$"
$sudo useradd --create-home --shell /bin/sh "$user"
# Mozc's server outlives the session; whatever still runs as the user is ended by its id.
remove_user() {
  for pid in $(ps -u "$user" -o pid= 2>/dev/null); do $sudo kill "$pid" 2>/dev/null || true; done
  sleep 1
  $sudo userdel --remove "$user" 2>/dev/null || echo "ime-check: could not remove user $user" >&2
}
trap remove_user EXIT
home=$(getent passwd "$user" | cut -d: -f6)
$sudo install -m 755 -o "$user" "$build/ime_probe" "$home/ime_probe"

# Everything below runs as the throw-away user, on a display and a session bus of its own;
# each program it starts is ended by its process id.
$sudo runuser -u "$user" -- env -i HOME="$home" USER="$user" PATH=/usr/bin:/bin \
  LANG=C.UTF-8 XDG_RUNTIME_DIR="$home/.runtime" FRAMEWORK="$framework" sh -u -c '
cd "$HOME"
mkdir -m 700 "$XDG_RUNTIME_DIR"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>display 2>xvfb.log &
xvfb=$!
for i in $(seq 100); do [ -s display ] && break; sleep 0.1; done
DISPLAY=":$(cat display)"
export DISPLAY
eval "$(dbus-launch --sh-syntax)"
openbox --sm-disable >/dev/null 2>&1 &
openbox=$!
if [ "$FRAMEWORK" = ibus ]; then
  ibus-daemon --daemonize --replace --panel=disable >ibus.log 2>&1
  for i in $(seq 100); do ibus engine mozc-jp 2>/dev/null && break; sleep 0.1; done
  echo "$(ibus version), engine $(ibus engine), display $DISPLAY, user $(id -un)"
  QT_IM_MODULE=ibus QT_QPA_PLATFORM=xcb ./ime_probe
  result=$?
  ibus exit
else
  # A Japanese group as fcitx5 sets it up: the keyboard layout first, then Mozc.
  mkdir -p .config/fcitx5
  printf "[Groups/0]\nName=Default\nDefault Layout=us\nDefaultIM=mozc\n\n" >.config/fcitx5/profile
  printf "[Groups/0/Items/0]\nName=keyboard-us\nLayout=\n\n" >>.config/fcitx5/profile
  printf "[Groups/0/Items/1]\nName=mozc\nLayout=\n\n[GroupOrder]\n0=Default\n" >>.config/fcitx5/profile
  fcitx5 --disable=wayland,waylandim >fcitx5.log 2>&1 &
  fcitx5=$!
  for i in $(seq 100); do fcitx5-remote >/dev/null 2>&1 && break; sleep 0.1; done
  echo "fcitx5 $(fcitx5 --version 2>/dev/null), group keyboard-us + mozc, display $DISPLAY, user $(id -un)"
  QT_IM_MODULE=fcitx QT_QPA_PLATFORM=xcb ./ime_probe
  result=$?
  kill $fcitx5
fi
sleep 1
kill $openbox $DBUS_SESSION_BUS_PID $xvfb
wait
exit $result
'

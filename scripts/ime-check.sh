#!/bin/sh
# The input-method check on the real stack: Xvfb, openbox, a D-Bus session, IBus with Mozc,
# and the application's inputs typed into with xdotool. Closed inputs must store the romaji
# as typed, hiragana inputs hiragana. Mozc refuses to run as root, so the desktop runs as a
# throw-away user, removed at the end. Run it by hand (root or sudo): it installs what it
# needs, builds the probe in build/release (or the folder given) and prints what each input
# stored. Not part of `make test`: it needs the real input method.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/release}
if [ "$(id -u)" -eq 0 ]; then sudo=""; else sudo="sudo"; fi

sh "$root/scripts/install-deps.sh" ime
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
  LANG=C.UTF-8 XDG_RUNTIME_DIR="$home/.runtime" sh -u -c '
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
ibus-daemon --daemonize --replace --panel=disable >ibus.log 2>&1
for i in $(seq 100); do ibus engine mozc-jp 2>/dev/null && break; sleep 0.1; done
echo "$(ibus version), engine $(ibus engine), display $DISPLAY, user $(id -un)"
QT_IM_MODULE=ibus QT_QPA_PLATFORM=xcb ./ime_probe
result=$?
ibus exit
sleep 1
kill $openbox $DBUS_SESSION_BUS_PID $xvfb
wait
exit $result
'

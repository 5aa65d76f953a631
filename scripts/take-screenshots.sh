#!/bin/sh
# Renders each window to a PNG under the build folder, on a virtual X display.
set -eu
build=$1
out="$build/screenshots"
mkdir -p "$out"
"$build/make_demo_data" "$build"
# Under openbox, so that the screen-*.png files show the windows with their frames.
xvfb-run -a -s "-screen 0 1280x1024x24" sh -c '
openbox --sm-disable >/dev/null 2>&1 &
wm=$!
sleep 1
"$1/take_screenshots" "$2"
result=$?
kill $wm
exit $result' take-screenshots "$build" "$out"

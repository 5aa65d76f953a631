#!/bin/sh
# Installs the Debian packages the build needs, and only those that are missing,
# so that a second run costs a few dpkg queries and nothing else.
set -eu

# Qt Charts needs the OpenGL module's CMake files, which its own package does not pull in.
packages="cmake ninja-build g++ pkg-config ccache libgtest-dev libgmock-dev qt6-base-dev qt6-charts-dev libqt6opengl6-dev qt6-svg-dev qt6-translations-l10n libjpeg62-turbo-dev libheif-dev qt6-image-formats-plugins fonts-ipafont-gothic fonts-ipafont-mincho"
# The window-manager tests start their own virtual display and window manager, and read
# frames with xprop; they press keys through the X server (XTest).
packages="$packages xvfb xauth openbox x11-utils libx11-dev libxcb1-dev libxtst-dev"
for group in "$@"; do
  case "$group" in
    # The screen-reader test reads the windows through a private session and accessibility bus.
    # The install test asks the desktop's own tools what type a catch log is and what opens it.
    test) packages="$packages dbus-daemon at-spi2-core shared-mime-info desktop-file-utils xdg-utils libfile-mimeinfo-perl libglib2.0-bin" ;;
    bench) packages="$packages libpugixml-dev" ;;
    fuzz) packages="$packages clang libclang-rt-14-dev" ;;
    package) packages="$packages dpkg-dev file" ;;
    package-check) packages="$packages dpkg-dev file lintian desktop-file-utils appstream xvfb xauth openbox xdotool man-db shared-mime-info xdg-utils libfile-mimeinfo-perl" ;;
    sync-check) packages="$packages syncthing curl jq iproute2" ;;
    screenshot) packages="$packages xvfb xauth openbox" ;;
    ime) packages="$packages xvfb openbox dbus-x11 ibus ibus-mozc xdotool" ;;
    ime-fcitx5) packages="$packages xvfb openbox dbus-x11 fcitx5 fcitx5-frontend-qt6 fcitx5-mozc xdotool" ;;
    *) echo "install-deps: unknown group '$group'" >&2; exit 2 ;;
  esac
done

missing=""
for p in $packages; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  case "$status" in
    *" installed") ;;
    *) missing="$missing $p" ;;
  esac
done
[ -z "$missing" ] && exit 0

echo "install-deps: installing$missing"
if [ "$(id -u)" -eq 0 ]; then sudo=""; else sudo="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
# shellcheck disable=SC2086
$sudo apt-get install -y -qq --no-install-recommends $missing

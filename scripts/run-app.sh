#!/bin/sh
# Starts the installed application from where `make run` put it, after telling the desktop
# of its new entry and icon where the desktop's own tools are there to be told.
set -eu
prefix=$1
if command -v update-desktop-database >/dev/null 2>&1; then
  update-desktop-database -q "$prefix/share/applications" || true
fi
if command -v gtk-update-icon-cache >/dev/null 2>&1; then
  gtk-update-icon-cache -q -t "$prefix/share/icons/hicolor" || true
fi
exec "$prefix/lib/tarnwick/Tarnwick"

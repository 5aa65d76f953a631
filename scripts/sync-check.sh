#!/bin/sh
# Checks the program in a folder a real sync engine shares between computers: two Syncthing
# instances on 127.0.0.1 only, each with a home and ports of its own, share the data folders
# of two copies of the program, which play two computers ("laptop" and "desktop") and are
# driven through real events. Syncthing is waited for through its REST API (scan, completion,
# status, events), never by fixed sleeps. Checked:
#   1. the laptop's live journal, carried to the desktop, is neither offered nor touched there;
#   2. the laptop's journal after a crash waits for the laptop, whatever the desktop opens;
#   4. both computers add a catch and close before the engine syncs: the catch of the version
#      the engine did not keep comes back at the next open, from the conflict copy or from the
#      saved run's journal, once;
# and, at the end, every entry exactly once in the catch log on both computers. A saved run's
# journal stays until the next open on its computer finds its changes in the catch log: each
# step ends with an open on both computers, which must remove them without a word.
#
#   scripts/sync-check.sh [build-folder]
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/release}
started=$(date +%s)

fail() {
  printf 'sync-check: FAILED: %s\n' "$1" >&2
  exit 1
}
step() { printf '\n== %s (%ss)\n' "$1" "$(($(date +%s) - started))"; }

work=$(mktemp -d /tmp/tarnwick-sync-check-XXXXXX)
step "building the program copy"
launcher=""
command -v ccache >/dev/null && launcher="-DCMAKE_CXX_COMPILER_LAUNCHER=ccache"
if ! { cmake -S "$root" -B "$build" -G Ninja $launcher -DCMAKE_BUILD_TYPE=Release \
  -DTARNWICK_TESTS=OFF && cmake --build "$build" --target sync_copy; } >"$work/build.log" 2>&1; then
  tail -40 "$work/build.log"
  rm -rf "$work"
  fail "the build"
fi
copy="$build/sync_copy"

pids=""
cleanup() {
  for pid in $pids; do kill "$pid" 2>/dev/null || true; done
  for pid in $pids; do wait "$pid" 2>/dev/null || true; done
  if [ "${keep:-0}" -eq 0 ]; then rm -rf "$work"; else echo "sync-check: left $work"; fi
}
trap cleanup EXIT
trap 'exit 1' HUP INT TERM PIPE

# Ports of our own, from a range chosen by the process id; each is checked to be free.
port=$((21000 + $$ % 20000))
# next_port NAME: sets NAME to the next free port.
next_port() {
  while ss -Htln "sport = :$port" 2>/dev/null | grep -q .; do port=$((port + 1)); done
  eval "$1=$port"
  port=$((port + 1))
}

# --- the two Syncthing instances ---------------------------------------------------------

for side in laptop desktop; do
  mkdir -p "$work/$side/home" "$work/$side/program/XmlData/.stfolder" "$work/$side/program/PicData"
  syncthing generate --home="$work/$side/home" >/dev/null 2>&1
  eval "${side}_id=\$(syncthing serve --home=\"$work/$side/home\" --device-id)"
  next_port "${side}_gui"
  next_port "${side}_listen"
  eval "${side}_key=key-$side-$$"
done

write_config() {
  side=$1
  eval "gui=\$${side}_gui listen=\$${side}_listen key=\$${side}_key"
  # The form of the configuration this version of Syncthing generated.
  version=$(sed -n 's/.*<configuration version="\([0-9]*\)".*/\1/p' "$work/$side/home/config.xml")
  cat >"$work/$side/home/config.xml" <<XML
<configuration version="$version">
  <folder id="catchlog" label="catchlog" path="$work/$side/program/XmlData" type="sendreceive"
      rescanIntervalS="3600" fsWatcherEnabled="false" autoNormalize="true">
    <filesystemType>basic</filesystemType>
    <device id="$laptop_id"></device>
    <device id="$desktop_id"></device>
    <minDiskFree unit="%">0</minDiskFree>
    <markerName>.stfolder</markerName>
    <maxConflicts>10</maxConflicts>
  </folder>
  <device id="$laptop_id" name="laptop" compression="metadata">
    <address>tcp://127.0.0.1:$laptop_listen</address>
  </device>
  <device id="$desktop_id" name="desktop" compression="metadata">
    <address>tcp://127.0.0.1:$desktop_listen</address>
  </device>
  <gui enabled="true" tls="false"><address>127.0.0.1:$gui</address><apikey>$key</apikey></gui>
  <options>
    <listenAddress>tcp://127.0.0.1:$listen</listenAddress>
    <globalAnnounceEnabled>false</globalAnnounceEnabled>
    <localAnnounceEnabled>false</localAnnounceEnabled>
    <relaysEnabled>false</relaysEnabled>
    <natEnabled>false</natEnabled>
    <startBrowser>false</startBrowser>
    <urAccepted>-1</urAccepted>
    <autoUpgradeIntervalH>0</autoUpgradeIntervalH>
    <crashReportingEnabled>false</crashReportingEnabled>
    <minHomeDiskFree unit="%">0</minHomeDiskFree>
  </options>
</configuration>
XML
}

# rest SIDE METHOD PATH: the instance's answer, or a failure after 30 s.
rest() {
  eval "gui=\$${1}_gui key=\$${1}_key"
  curl -sS --fail --max-time 30 -X "$2" -H "X-API-Key: $key" "http://127.0.0.1:$gui$3"
}

step "starting Syncthing twice on 127.0.0.1"
for side in laptop desktop; do
  write_config $side
  STNODEFAULTFOLDER=1 STNOUPGRADE=1 syncthing serve --home="$work/$side/home" --no-browser \
    --no-restart --no-upgrade --logflags=0 >"$work/$side/syncthing.log" 2>&1 &
  pids="$pids $!"
done
for side in laptop desktop; do
  up=0
  for i in $(seq 300); do
    if rest $side GET /rest/system/ping >/dev/null 2>&1; then up=1; break; fi
    sleep 0.1
  done
  [ $up -eq 1 ] || { cat "$work/$side/syncthing.log"; fail "Syncthing ($side) did not start"; }
done

# The newest event's id on SIDE; then waits for any event after it (up to 10 s), which is how
# the loops below wait for the engine to move rather than sleep.
last_event() { rest "$1" GET "/rest/events?limit=1&timeout=0" | jq '[.[].id] | max // 0'; }
next_event() { rest "$1" GET "/rest/events?since=$2&timeout=10" | jq '[.[].id] | max // '"$2"; }

connected() {
  rest laptop GET /rest/system/connections | jq -e ".connections[\"$desktop_id\"].connected" \
    >/dev/null
}
since=$(last_event laptop)
for i in $(seq 60); do
  connected && break
  since=$(next_event laptop "$since")
done
connected || fail "the two instances did not connect"

# Whether SIDE's folder holds everything the other side has and needs nothing.
in_step() {
  eval "other=\$${2}_id"
  rest "$1" GET "/rest/db/completion?folder=catchlog&device=$other" |
    jq -e '.completion == 100 and .needItems == 0 and .needDeletes == 0' >/dev/null &&
    rest "$2" GET /rest/db/status?folder=catchlog |
    jq -e '.state == "idle" and .needTotalItems == 0' >/dev/null
}
# Scans both folders and waits until each has the other's changes.
settle() {
  rest laptop POST /rest/db/scan?folder=catchlog >/dev/null
  rest desktop POST /rest/db/scan?folder=catchlog >/dev/null
  since_l=$(last_event laptop)
  for i in $(seq 120); do
    if in_step laptop desktop && in_step desktop laptop; then
      # A pull may have brought a file that itself wants scanning on the other side.
      rest laptop POST /rest/db/scan?folder=catchlog >/dev/null
      rest desktop POST /rest/db/scan?folder=catchlog >/dev/null
      in_step laptop desktop && in_step desktop laptop && return 0
    fi
    since_l=$(next_event laptop "$since_l")
  done
  fail "the folders did not come in step"
}

# --- the two program copies -----------------------------------------------------------------

# start SIDE: a copy of the program for SIDE, reading commands from a pipe.
start() {
  rm -f "$work/$1/commands"
  mkfifo "$work/$1/commands"
  QT_QPA_PLATFORM=offscreen "$copy" "$work/$1/program" "$1" <"$work/$1/commands" \
    >>"$work/$1/out" 2>"$work/$1/err" &
  eval "${1}_pid=$!"
  pids="$pids $!"
  eval "exec ${2}>\"$work/$1/commands\""
  wait_for "$1" ready
}
# wait_for SIDE LINE: until the copy has printed LINE (up to 60 s).
wait_for() {
  for i in $(seq 600); do
    grep -qx "$2" "$work/$1/out" && return 0
    eval "kill -0 \$${1}_pid" 2>/dev/null || { cat "$work/$1/out" "$work/$1/err"; fail "$1 ended"; }
    sleep 0.1
  done
  cat "$work/$1/out"
  fail "$1 did not print '$2'"
}
# say SIDE FD COMMAND: runs the command and waits for its end. The copy appends to its output,
# so that it can be emptied before each command.
say() {
  : >"$work/$1/out"
  echo "$3" >&"$2"
  wait_for "$1" "done $3"
  sed "/^done /d; s/^/  $1: /" "$work/$1/out"
}
# finish SIDE FD: "閉じる", which saves and ends the program.
finish() {
  say "$1" "$2" close
  eval "pid=\$${1}_pid"
  for i in $(seq 300); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$pid" 2>/dev/null && fail "$1 did not end after 閉じる"
  wait "$pid" || fail "$1 ended with $?"
  eval "exec ${2}>&-"
}
boxes() { grep '^box: ' "$work/$1/out" || true; }
names_in() {
  grep -o ' Name="[^"]*"' "$work/$1/program/XmlData/log.xml" | sed 's/ Name="//; s/"$//' | sort |
    tr '\n' ' '
}
journals_in() { ls -A "$work/$1/program/XmlData" | grep 'journal' || true; }
visible_in() { ls "$work/$1/program/XmlData" | tr '\n' ' '; }
# confirm: opens and closes the catch log on both computers, which asks nothing and removes the
# journals their saves left; then no journal is left anywhere.
confirm() {
  for side in laptop desktop; do
    start $side 5
    say $side 5 open
    [ -z "$(boxes $side)" ] || fail "$side was asked: $(boxes $side)"
    finish $side 5
  done
  settle
  for side in laptop desktop; do
    [ -z "$(journals_in $side)" ] || fail "$side still has $(journals_in $side)"
  done
}

step "laptop adds the first catch and closes; it reaches the desktop"
start laptop 3
say laptop 3 open
say laptop 3 "add seed"
finish laptop 3
settle
[ "$(names_in desktop)" = "seed " ] || fail "the desktop has '$(names_in desktop)'"

step "1. the laptop's live journal reaches the desktop and is not offered there"
start laptop 3
say laptop 3 open
say laptop 3 "add laptop-1"
settle
journal=$(journals_in laptop)
[ -n "$journal" ] || fail "the laptop keeps no journal"
[ "$(journals_in desktop)" = "$journal" ] || fail "the laptop's journal did not reach the desktop"
start desktop 4
say desktop 4 open
[ -z "$(boxes desktop)" ] || fail "the desktop was asked: $(boxes desktop)"
grep -qx 'entries 1' "$work/desktop/out" || fail "the desktop did not open the log"
say desktop 4 "add desktop-1"
finish desktop 4
[ -z "$(boxes desktop)" ] || fail "the desktop's close said: $(boxes desktop)"
settle
ls -A "$work/laptop/program/XmlData" | grep -q "^$journal\$" || fail "the laptop's journal went"
ls -A "$work/laptop/program/XmlData" "$work/desktop/program/XmlData" | grep -q 'kept' &&
  fail "a journal was kept aside"
finish laptop 3
settle
for side in laptop desktop; do
  [ "$(names_in $side)" = "desktop-1 laptop-1 seed " ] || fail "$side has '$(names_in $side)'"
done
confirm

step "2. the laptop crashes with a change; the desktop leaves its journal for it"
start laptop 3
say laptop 3 open
say laptop 3 "add laptop-2"
kill -9 "$laptop_pid"
wait "$laptop_pid" 2>/dev/null || true
exec 3>&-
settle
journal=$(journals_in laptop)
[ -n "$journal" ] && [ "$(journals_in desktop)" = "$journal" ] || fail "the crashed journal did not reach the desktop"
start desktop 4
say desktop 4 open
[ -z "$(boxes desktop)" ] || fail "the desktop was asked: $(boxes desktop)"
finish desktop 4
settle
[ "$(journals_in laptop)" = "$journal" ] || fail "the laptop's journal is now '$(journals_in laptop)'"
start laptop 3
say laptop 3 open
boxes laptop | grep -q '1 件あります' || fail "the laptop was not offered its change"
grep -qx 'entries 4' "$work/laptop/out" || fail "the laptop did not restore its change"
finish laptop 3
settle
for side in laptop desktop; do
  [ "$(names_in $side)" = "desktop-1 laptop-1 laptop-2 seed " ] || fail "$side has '$(names_in $side)'"
done
confirm

step "4. both add a catch and close before the engine syncs"
rest laptop POST "/rest/system/pause?device=$desktop_id" >/dev/null
rest desktop POST "/rest/system/pause?device=$laptop_id" >/dev/null
start laptop 3
say laptop 3 open
say laptop 3 "add laptop-4"
finish laptop 3
start desktop 4
say desktop 4 open
say desktop 4 "add desktop-4"
finish desktop 4
rest laptop POST /rest/db/scan?folder=catchlog >/dev/null
rest desktop POST /rest/db/scan?folder=catchlog >/dev/null
rest laptop POST "/rest/system/resume?device=$desktop_id" >/dev/null
rest desktop POST "/rest/system/resume?device=$laptop_id" >/dev/null
since=$(last_event laptop)
for i in $(seq 60); do
  connected && break
  since=$(next_event laptop "$since")
done
settle
echo "  laptop: $(visible_in laptop)"
echo "  desktop: $(visible_in desktop)"
visible_in laptop | grep -q 'sync-conflict' || fail "no conflict copy came"
start laptop 3
say laptop 3 open
boxes laptop | grep -q '競合コピーが 1 個あります' || fail "the laptop was not asked about the copy"
# The desktop's catch comes from the copy; where the engine kept the desktop's version, the
# laptop's own saved catch comes back from its journal first, and the copy then adds nothing.
if boxes laptop | grep -q '今のデータファイルにありません'; then
  boxes laptop | grep -q '0 件のデータを取り込みました' || fail "the copy's entry came in twice"
else
  boxes laptop | grep -q '1 件のデータを取り込みました' || fail "the laptop did not take the entry in"
fi
finish laptop 3
settle
start desktop 4
say desktop 4 open
finish desktop 4
settle

step "every entry exactly once on both computers"
expected="desktop-1 desktop-4 laptop-1 laptop-2 laptop-4 seed "
for side in laptop desktop; do
  echo "  $side: $(names_in $side)| $(visible_in $side)"
  [ "$(names_in $side)" = "$expected" ] || fail "$side has '$(names_in $side)'"
  [ "$(ls "$work/$side/program/XmlData")" = "log.xml" ] || fail "$side lists $(visible_in $side)"
done
confirm

echo
echo "sync-check: passed in $(($(date +%s) - started)) s"

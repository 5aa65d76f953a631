#!/bin/sh
# The launcher's starts, one line of the table each: what the user's home holds before, the
# environment, the exit code expected, and what must hold after. The program it starts is a
# stand-in that writes down how it was started. Every case runs as a user who owns the home;
# under root that is nobody, so that a folder taken away from the user really is unwritable.
set -u
template=$1
root=$(mktemp -d)
trap 'chmod -R u+w "$root"; rm -rf "$root"' EXIT
chmod 755 "$root"
mkdir -p "$root/demo/XmlData" "$root/demo/PicData" "$root/reports"
chmod 777 "$root/reports"
printf 'demo log' >"$root/demo/XmlData/demo.xml"
printf 'demo photo' >"$root/demo/PicData/ayu01.jpeg"
cat >"$root/program" <<'PROGRAM'
#!/bin/sh
printf '%s\n%s\n%s\n%s\n%s\n' "$0" "${QT_QPA_PLATFORM-unset}" "${DESKTOP_STARTUP_ID-unset}" "$*" \
  "${XDG_ACTIVATION_TOKEN-unset}" >"$TARNWICK_TEST_REPORT"
PROGRAM
sed -e "s|@TARNWICK_PROGRAM@|$root/program|" -e "s|@TARNWICK_DEMO@|$root/demo|" "$template" \
  >"$root/tarnwick"
chmod 755 "$root/program" "$root/tarnwick"
[ "$(id -u)" -eq 0 ] && as_root=1 || as_root=0

failures=0
fail() {
  echo "FAIL [$case]: $1"
  failures=$((failures + 1))
}
expect_file() { [ "$(cat "$1" 2>/dev/null)" = "$2" ] || fail "$1 should hold '$2'"; }
expect_absent() { [ ! -e "$1" ] && [ ! -L "$1" ] || fail "$1 should not exist"; }
expect_link() { [ -L "$1" ] && [ "$(readlink "$1")" = "$2" ] || fail "$1 should link to $2"; }
started_as() { [ "$(sed -n 1p "$report" 2>/dev/null)" = "$1" ] || fail "not started as $1"; }
platform_is() { [ "$(sed -n 2p "$report" 2>/dev/null)" = "$1" ] || fail "platform should be $1"; }
startup_id_is() { [ "$(sed -n 3p "$report" 2>/dev/null)" = "$1" ] || fail "startup id should be $1"; }
token_is() { [ "$(sed -n 5p "$report" 2>/dev/null)" = "$1" ] || fail "activation token should be $1"; }
arguments_are() { [ "$(sed -n 4p "$report" 2>/dev/null)" = "$1" ] || fail "arguments should be $1"; }
not_started() { [ ! -e "$report" ] || fail "the program should not have started"; }
said() { grep -q "$1" "$errors" || fail "should have said '$1', said: $(cat "$errors")"; }

user_log() { mkdir -p "$1/XmlData" "$1/PicData" && printf 'my log' >"$1/XmlData/log.xml" &&
  printf 'my photo' >"$1/PicData/tai.jpeg"; }
# The user can no longer write in the folder.
take_away() { if [ "$as_root" -eq 1 ]; then chown 0:0 "$1"; else chmod 555 "$1"; fi; }

# Setups: what the home holds before the start.
setup_nothing() { :; }
setup_existing() { user_log "$new" && ln -s /usr/lib/tarnwick/Tarnwick "$new/Tarnwick"; }
setup_old() { user_log "$old" && printf 'program' >"$old/Tarnwick"; }
setup_old_and_new() { user_log "$old" && mkdir -p "$new/XmlData" && printf 'new log' >"$new/XmlData/new.xml"; }
# Rescue files an earlier version kept in a folder whose name differed only in case.
setup_old_rescue() {
  mkdir -p "$old_rescue" && printf 'rescued' >"$old_rescue/log.rescue-20261201-101010.xml"
}
setup_rescue_taken() {
  setup_old_rescue && printf 'other' >"$old_rescue/.hidden.rescue-20261202-101010.xml" &&
    mkdir -p "$new/rescue" && printf 'newer' >"$new/rescue/log.rescue-20261201-101010.xml"
}
setup_own_file() { mkdir -p "$new" && printf 'mine' >"$new/Tarnwick"; }
setup_ready() { user_log "$new" && ln -s "$root/program" "$new/Tarnwick"; }
# Home and data home cannot be written.
setup_locked() { mkdir -p "$home/.local/share"; }
setup_ready_locked() { setup_ready && mkdir -p "$home/.local/share"; }
setup_old_locked() { setup_old; }
lock_locked() { take_away "$home/.local/share" && take_away "$home/.local" && take_away "$home"; }
lock_ready_locked() { take_away "$new" && lock_locked; }
lock_old_locked() { take_away "$old"; }

# Checks: what must hold after.
check_new_user() {
  started_as "$new/Tarnwick" && platform_is unset
  expect_link "$new/Tarnwick" "$root/program"
  expect_file "$new/XmlData/demo.xml" 'demo log'
  expect_file "$new/PicData/ayu01.jpeg" 'demo photo'
  [ -z "$(find "$new" -name '.*part*')" ] || fail "a passing name was left behind"
  [ "$(stat -c %u "$new/XmlData/demo.xml")" = "$(stat -c %u "$home")" ] || fail "the copy is not the user's"
}
check_xdg() { new=$home/data/tarnwick && check_new_user; }
check_existing() {
  started_as "$new/Tarnwick"
  expect_link "$new/Tarnwick" "$root/program"
  expect_file "$new/XmlData/log.xml" 'my log'
  expect_file "$new/PicData/tai.jpeg" 'my photo'
  expect_absent "$new/XmlData/demo.xml"
}
check_old() {
  check_existing
  expect_link "$old/XmlData" "$new/XmlData"
  expect_link "$old/PicData" "$new/PicData"
  expect_file "$old/XmlData/log.xml" 'my log'
  expect_file "$old/Tarnwick" 'program'
}
check_old_and_new() {
  started_as "$new/Tarnwick"
  expect_file "$old/XmlData/log.xml" 'my log'
  expect_file "$old/PicData/tai.jpeg" 'my photo'
  expect_file "$new/XmlData/new.xml" 'new log'
  expect_absent "$new/XmlData/log.xml"
  expect_file "$new/PicData/tai.jpeg" 'my photo'
  said "そのまま残します"
}
check_old_rescue() {
  started_as "$new/Tarnwick"
  expect_file "$new/rescue/log.rescue-20261201-101010.xml" 'rescued'
  [ "$(stat -c %a "$new/rescue")" = 700 ] || fail "the rescue folder is not the user's alone"
  expect_absent "$home/.local/share/Tarnwick"
  said "移しました"
}
check_rescue_taken() {
  started_as "$new/Tarnwick"
  expect_file "$new/rescue/log.rescue-20261201-101010.xml" 'newer'
  expect_file "$old_rescue/log.rescue-20261201-101010.xml" 'rescued'
  expect_file "$new/rescue/.hidden.rescue-20261202-101010.xml" 'other'
  expect_absent "$old_rescue/.hidden.rescue-20261202-101010.xml"
  said "元の場所に残しています"
}
check_startup_id() {
  started_as "$new/Tarnwick" && startup_id_is 'launcher-1234_TIME5678' &&
    token_is 'token-42' && arguments_are "$home/釣果 1.xml"
}
check_own_file() { not_started && expect_file "$new/Tarnwick" 'mine' && said "リンクではありません"; }
check_locked() { not_started && said "作成できません" && expect_absent "$new"; }
check_ready_locked() { started_as "$new/Tarnwick" && expect_file "$new/XmlData/log.xml" 'my log'; }
check_old_locked() {
  not_started && said "元の場所に残っています"
  expect_file "$old/XmlData/log.xml" 'my log'
  expect_file "$old/PicData/tai.jpeg" 'my photo'
}
check_both_displays() { started_as "$new/Tarnwick" && platform_is 'xcb;wayland'; }
check_wayland_only() { started_as "$new/Tarnwick" && platform_is unset; }
check_platform_chosen() { started_as "$new/Tarnwick" && platform_is offscreen; }

# case                 setup           lock            exit  check              environment
table='
new-user               nothing         -               0     new_user           -
xdg-data-home          nothing         -               0     xdg                XDG_DATA_HOME=@HOME@/data
relative-xdg-data-home nothing         -               0     new_user           XDG_DATA_HOME=data
existing-folder        existing        -               0     existing           -
old-folder-to-move     old             -               0     old                -
old-and-new-folders    old_and_new     -               0     old_and_new        -
own-file-as-program    own_file        -               1     own_file           -
unwritable-home        locked          locked          1     locked             -
unwritable-home-ready  ready_locked    ready_locked    0     ready_locked       -
unmovable-old-folder   old_locked      old_locked      1     old_locked         -
x11-and-wayland        ready           -               0     both_displays      DISPLAY=:5 WAYLAND_DISPLAY=wayland-0
wayland-only           ready           -               0     wayland_only       WAYLAND_DISPLAY=wayland-0
platform-chosen        ready           -               0     platform_chosen    QT_QPA_PLATFORM=offscreen DISPLAY=:5
startup-notification   ready           -               0     startup_id         DESKTOP_STARTUP_ID=launcher-1234_TIME5678 XDG_ACTIVATION_TOKEN=token-42
old-rescue-folder      old_rescue      -               0     old_rescue         -
rescue-name-taken      rescue_taken    -               0     rescue_taken       -
'
cases=0
while read -r case setup lock code check environment; do
  [ -n "$case" ] || continue
  cases=$((cases + 1))
  home=$root/$case
  new=$home/.local/share/tarnwick
  old=$home/.local/lib/tarnwick
  old_rescue=$home/.local/share/Tarnwick/rescue
  report=$root/reports/$case
  errors=$root/reports/$case.err
  mkdir -p "$home"
  "setup_$setup" || fail "setup"
  [ "$as_root" -eq 1 ] && chown -R 65534:65534 "$home"
  [ "$lock" = - ] || "lock_$lock"
  [ "$environment" = - ] && environment=
  # shellcheck disable=SC2046
  set -- $(echo "$environment" | sed "s|@HOME@|$home|g")
  if [ "$as_root" -eq 1 ]; then
    set -- setpriv --reuid=65534 --regid=65534 --clear-groups env -i "$@"
  else
    set -- env -i "$@"
  fi
  "$@" HOME="$home" PATH=/usr/bin:/bin TARNWICK_TEST_REPORT="$report" "$root/tarnwick" \
    "$home/釣果 1.xml" 2>"$errors"
  status=$?
  [ "$status" -eq "$code" ] || fail "exit code $status, expected $code ($(cat "$errors"))"
  "check_$check"
done <<TABLE
$table
TABLE
echo "$cases cases, $failures failures"
[ "$failures" -eq 0 ]

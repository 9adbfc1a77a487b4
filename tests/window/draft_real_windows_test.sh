#!/bin/sh
# SPDX-License-Identifier: MIT
# draft_real_windows_test.sh QUILLWRIGHT MISSION-FILE: the real program, one window per process
# on a virtual X display of its own, driven with X key events as an ordinary user (a child
# dropped to nobody when the suite runs as root). A second copy beside a window with unsaved
# typing offers nothing; once that window is killed its draft is offered; a restored draft
# survives an exit; Escape keeps it; typing then Ctrl+Q at once, or the session's SIGTERM,
# keeps the last keys; every file the program keeps in the home folder is 0600 in a 0700 folder.
set -u
program=$1
mission=$2
if ! command -v Xvfb >/dev/null || ! command -v xdotool >/dev/null; then
  echo "SKIP: needs Xvfb and xdotool"
  exit 77
fi
work=$(mktemp -d)
chmod 755 "$work"
home=$work/home
mkdir "$home"
as=""
if [ "$(id -u)" = 0 ]; then
  as="setpriv --reuid=65534 --regid=65534 --clear-groups"
fi
cp "$mission" "$home/mission.txt"
[ -n "$as" ] && chown -R 65534:65534 "$home"
failures=0
xvfb=""
pids=""
cleanup() {
  for p in $pids $xvfb; do kill -9 "$p" 2>/dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT

Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$work/display" 2>/dev/null &
xvfb=$!
for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
DISPLAY=:$(cat "$work/display")
export DISPLAY
drafts=$home/.local/share/quillwright

fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# start ARGS...: a copy of the program; its process id in $pid once its window shows.
start() {
  $as env -i DISPLAY="$DISPLAY" HOME="$home" PATH=/usr/bin:/bin "$program" "$@" \
    >>"$work/log" 2>&1 &
  pid=$!
  pids="$pids $pid"
  for _ in $(seq 100); do
    [ "$(windows "$pid")" -ge 1 ] && sleep 0.5 && return
    sleep 0.1
  done
  fail "no window for $*"
}

# windows PID: how many windows titled Quillwright that process shows (the main window, and a
# question when one is asked).
windows() {
  xdotool search --all --onlyvisible --pid "$1" --name 'Quillwright$' 2>/dev/null | wc -l
}

# keys PID KEYS...: X key events into the window of that process that has the focus.
keys() {
  p=$1
  shift
  w=$(xdotool search --all --onlyvisible --pid "$p" --name 'Quillwright$' | tail -1)
  xdotool windowfocus --sync "$w" 2>/dev/null
  xdotool "$@"
}

gone() {
  for _ in $(seq 50); do kill -0 "$1" 2>/dev/null || return 0; sleep 0.1; done
  fail "process $1 did not end"
}

count_drafts() { find "$drafts" -name 'draft*.json' 2>/dev/null | wc -l; }
holds() { cat "$drafts"/draft*.json 2>/dev/null | grep -q "$1"; }

# A types and leaves the draft on disk; B, started beside it, offers nothing.
start
a=$pid
keys "$a" key Tab type "Ada Rook"
sleep 1.5
[ "$(count_drafts)" = 1 ] || fail "no draft while A types"
start
b=$pid
[ "$(windows "$b")" = 1 ] || fail "the second copy offered the first one's live draft ($(windows "$b") windows)"
keys "$b" key ctrl+q
gone "$b"
holds "Ada Rook" || fail "the second copy changed A's draft"

# A is killed: its draft is offered, restored, and survives an exit without typing.
kill -9 "$a"
gone "$a"
start
c=$pid
[ "$(windows "$c")" = 2 ] || fail "A's draft was not offered after A was killed"
keys "$c" key Return
sleep 0.3
keys "$c" key ctrl+q
gone "$c"
[ "$(count_drafts)" = 1 ] && holds "Ada Rook" || fail "the restored draft went at exit"

# Escape on the offer keeps the draft; typing then Ctrl+Q at once keeps the new keys too.
start
d=$pid
[ "$(windows "$d")" = 2 ] || fail "the restored draft was not offered again"
keys "$d" key Escape
sleep 0.3
[ "$(windows "$d")" = 1 ] || fail "Escape did not close the offer"
keys "$d" key Tab type "Quick"
keys "$d" key ctrl+q
gone "$d"
[ "$(count_drafts)" = 2 ] || fail "Escape lost a draft or Ctrl+Q kept none ($(count_drafts))"
holds "Quick" || fail "the keys before Ctrl+Q were lost"

# The session ends while the offer is open: the program ends, and both drafts stay.
start
kill -TERM "$pid"
gone "$pid"
[ "$(count_drafts)" = 2 ] || fail "a draft went when the session ended during the offer"

# The session ends (SIGTERM) right after typing: the keys are kept.
start
e=$pid
keys "$e" key Escape
sleep 0.3
keys "$e" key Escape
sleep 0.3
keys "$e" key Tab type "Term"
kill -TERM "$e"
gone "$e"
holds "Term" || fail "the keys before SIGTERM were lost"

# Bad drafts where the drafts are kept: the start does not wait, one sentence says each was set
# aside, and none is offered again.
rm -f "$drafts"/draft*.json
for kind in fifo malformed version2 oversized; do
  bad=$drafts/draft-$kind.json
  case $kind in
  fifo) mkfifo -m 600 "$bad" ;;
  malformed) printf '{"draft":1,"controls":[' >"$bad" ;;
  version2) printf '{"draft":2,"controls":[]}' >"$bad" ;;
  oversized) truncate -s 300M "$bad" ;;
  esac
  chmod 600 "$bad"
  [ -n "$as" ] && chown 65534:65534 "$bad"
  begun=$(date +%s%N)
  start
  [ "$(windows "$pid")" = 2 ] || fail "no sentence for the $kind draft"
  [ $((($(date +%s%N) - begun) / 1000000)) -lt 5000 ] || fail "the $kind draft held up the start"
  keys "$pid" key Return
  sleep 0.3
  [ "$(windows "$pid")" = 1 ] || fail "the $kind draft was offered after its sentence"
  keys "$pid" key ctrl+q
  gone "$pid"
  [ -e "$bad.unreadable" ] || [ -p "$bad.unreadable" ] || fail "the $kind draft was not set aside"
  rm -f "$bad.unreadable"
  start
  [ "$(windows "$pid")" = 1 ] || fail "something was said again after the $kind draft"
  keys "$pid" key ctrl+q
  gone "$pid"
done

# Opening a file keeps the recent-files list in the settings, and
# Create File on the last page writes it back through the scratch file.
start "$home/mission.txt"
f=$pid
keys "$f" key ctrl+Next ctrl+Next ctrl+Next ctrl+Next
sleep 0.3
keys "$f" key alt+c
sleep 1
[ "$(windows "$f")" = 1 ] || fail "Create File asked something"
scratch=$home/.cache/quillwright
# File > Exit (Ctrl+Q) deletes the scratch file: its mode is taken while the window is open.
[ "$(stat -c %a "$scratch/ya.qvx" 2>&1)" = 600 ] || fail "ya.qvx: $(stat -c %a "$scratch/ya.qvx" 2>&1)"
keys "$f" key ctrl+q
gone "$f"
cmp -s "$mission" "$home/mission.txt" || fail "Create File did not write the opened file back"
settings=$home/.config/Quillwright
[ -f "$settings/Quillwright.ini" ] || fail "no settings file"
for folder in "$drafts" "$settings" "$scratch"; do
  [ "$(stat -c %a "$folder")" = 700 ] || fail "$folder is $(stat -c %a "$folder")"
done
for file in $(find "$drafts" "$settings" "$scratch" -type f); do
  [ "$(stat -c %a "$file")" = 600 ] || fail "$file is $(stat -c %a "$file")"
done

# Another user made the draft folder, open to all, in a shared data folder: nothing is read or
# written there, the folder is left as it is, and the window says once, below the pages, that
# drafts cannot be kept, while the typing goes on.
if [ -n "$as" ]; then
  shared=$work/shared
  mkdir -m 777 "$shared"
  mkdir -m 777 "$shared/quillwright"
  chown 65533:65533 "$shared" "$shared/quillwright"
  printf '{"draft":1,"controls":[]}' >"$shared/quillwright/draft-planted.json"
  chown 65533:65533 "$shared/quillwright/draft-planted.json"
  $as env -i DISPLAY="$DISPLAY" HOME="$home" XDG_DATA_HOME="$shared" PATH=/usr/bin:/bin \
    "$program" >>"$work/log" 2>&1 &
  pid=$!
  pids="$pids $pid"
  sleep 1.5
  [ "$(windows "$pid")" = 1 ] || fail "a draft in another user's folder was offered or said"
  w=$(xdotool search --all --onlyvisible --pid "$pid" --name 'Quillwright$' | tail -1)
  before=$(xwininfo -id "$w" | awk '/Height:/ {print $2}')
  keys "$pid" key Tab type "Ada"
  sleep 1.5
  after=$(xwininfo -id "$w" | awk '/Height:/ {print $2}')
  [ "$after" -gt "$before" ] || fail "nothing said that drafts cannot be kept ($before, $after)"
  keys "$pid" type " Rook"
  keys "$pid" key ctrl+q
  gone "$pid"
  [ "$(stat -c %a "$shared/quillwright")" = 777 ] || fail "another user's folder was changed"
  [ "$(ls "$shared/quillwright")" = draft-planted.json ] || fail "written into another user's folder"
fi

if [ "$failures" -ne 0 ]; then
  find "$home" -printf '%m %p\n'
  cat "$work/log"
  exit 1
fi
echo "every real-window draft case passed"

#!/bin/sh
# Starts the real program under a virtual X server and checks that its window
# appears with its caption, at its size, centred on the screen; that closing
# it the way a window manager does (WM_DELETE_WINDOW, the close box) while a
# run's progress dialog is up stops the run and ends the program; and that
# nothing of the file dialog stays behind to take the next click.
#
#   smoke_window.sh PROGRAM
#
# Needs Xvfb (Debian: xvfb), xwininfo (x11-utils), xdotool and python3 (for
# wm_close.py, next to this script).
set -u
program=${1:?usage: smoke_window.sh PROGRAM}
program=$(cd "$(dirname "$program")" && pwd)/$(basename "$program")
here=$(cd "$(dirname "$0")" && pwd)
for tool in Xvfb xwininfo xdotool python3; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "smoke_window: $tool is missing (Debian packages xvfb, x11-utils, xdotool, python3)" >&2
    exit 1
  fi
done

caption='Лабораторная работа №1'
progress_caption='Генерация цепочек'

fail() {
  echo "smoke_window: $*" >&2
  [ -n "${pid:-}" ] && kill "$pid" 2>/dev/null
  exit 1
}

# Whether process $1 runs: a program that ended stays a zombie until the
# shell reaps it, which it does not while it waits on a command substitution.
running() {
  state=$(cut -d' ' -f3 "/proc/$1/stat" 2>/dev/null)
  [ -n "$state" ] && [ "$state" != Z ]
}

# Waits up to $2 tenths of a second for a visible window named $1; prints its id.
wait_for_window() {
  tries=0
  while [ $tries -lt "$2" ]; do
    running "$pid" || fail "the program ended while waiting for \"$1\""
    id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1)
    if [ -n "$id" ]; then
      echo "$id"
      return 0
    fi
    tries=$((tries + 1))
    sleep 0.1
  done
  return 1
}

# Waits up to $1 tenths of a second for the program to end.
wait_for_exit() {
  tries=0
  while [ $tries -lt "$1" ]; do
    running "$pid" || return 0
    tries=$((tries + 1))
    sleep 0.1
  done
  return 1
}

# The window comes up with its caption, at its size, centred.
check_window() {
  # 1280 by 1024 screen: a 570 by 615 window centred at 355, 204.
  expected='570x615+355+204'
  "$program" &
  pid=$!
  wait_for_window "$caption" 300 >/dev/null || fail "no window captioned \"$caption\" appeared"
  found=$(xwininfo -root -tree 2>/dev/null | grep -F "\"$caption\"")
  kill "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  echo "$found"
  case $found in
    *"$expected"*) echo "smoke_window: the window is up, $expected" ;;
    *) fail "the window is not $expected" ;;
  esac
}

# "Загрузить язык", then `$1` typed in the file dialog and Enter; returns
# once the dialog is gone. Focus is on the button again then.
# The dialog's title is Qt's own; the main window's file dialog keeps Qt's
# English texts while the other windows' are Russian.
open_title="Open"
load_file() {
  window=$(wait_for_window "$caption" 300) || fail "no window captioned \"$caption\" appeared"
  xdotool windowfocus --sync "$window"
  # From the terminal alphabet field, six Tabs to "Загрузить язык".
  xdotool key --delay 20 Tab Tab Tab Tab Tab Tab space
  dialog=$(wait_for_window "$open_title" 100) || fail "no file dialog appeared"
  xdotool windowfocus --sync "$dialog"
  xdotool type --delay 10 "$1"
  xdotool key Return
  # On a loaded machine the popup may already be up and take that Enter, as
  # it would a user's; the next one chooses the file.
  tries=0
  while xdotool search --onlyvisible --name "^$open_title\$" >/dev/null 2>&1; do
    tries=$((tries + 1))
    [ $tries -le 20 ] || fail "the file dialog did not close on Enter"
    sleep 0.2
    xdotool search --onlyvisible --name "^$open_title\$" >/dev/null 2>&1 && xdotool key Return
  done
}

# A run, then the close box once the progress dialog is up: the program
# ends. The program holds its first run back until it is cancelled
# (CHAINGEN_HOLD_JOBS=1), so the dialog is up however fast the machine lists
# the chains; closing the window raises the stop flag, and the run, released,
# ends at once. Ending takes a tenth of a second on an idle machine; the limit
# leaves room for a loaded one, and a close box that went unheard leaves the
# program running for good.
check_close_during_run() {
  CHAINGEN_HOLD_JOBS=1 "$program" &
  pid=$!
  window=$(wait_for_window "$caption" 300) || fail "no window captioned \"$caption\" appeared"
  xdotool windowfocus --sync "$window"
  # From the terminal alphabet field: eight Tabs to the length, one to
  # "Правосторонний вывод".
  xdotool key --delay 20 Tab Tab Tab Tab Tab Tab Tab Tab Tab space
  wait_for_window "$progress_caption" 300 >/dev/null || fail "no progress dialog appeared"
  python3 "$here/wm_close.py" "$window" || fail "could not send WM_DELETE_WINDOW"
  started=$(date +%s%N)
  wait_for_exit 50 || fail "the program did not end within 5 s of the close box"
  ended=$(date +%s%N)
  wait "$pid"
  status=$?
  [ "$status" -eq 0 ] || fail "the program ended with status $status"
  echo "smoke_window: the close box over the progress dialog ended the program" \
    "($(((ended - started) / 1000000)) ms)"
}

# "Загрузить язык", a file name typed and Enter at once; a second later a
# click on "Выход" must reach the window, not a completion popup left over.
check_file_dialog() {
  folder=$(mktemp -d)
  for name in sample.txt sample2.txt samples.txt; do
    printf 'VN=SA\nVT=ab\nS0=S\nS=aA\nS=bS\nA=aA\nA=a\n' >"$folder/$name"
  done
  (cd "$folder" && exec "$program") &
  pid=$!
  load_file sample.txt
  sleep 1
  # "Выход" sits at 384, 124 in the window, 137 by 25.
  eval "$(xdotool getwindowgeometry --shell "$window")"
  xdotool mousemove $((X + 452)) $((Y + 136)) click 1
  wait_for_exit 20 || fail "a click on \"Выход\" after the file dialog did not reach the window"
  rm -rf "$folder"
  echo "smoke_window: nothing of the file dialog outlived it"
}

# A server of our own. Xvfb takes display N only when no live server holds
# its lock file (/tmp/.XN-lock), so runs side by side never meet on one
# display; a number taken makes it exit, and the next is tried. (-displayfd,
# which picks a number itself, takes no lock file and can take over the
# display of a server that is still running.) -noreset: a server resets when
# its last client leaves, and refuses the next program while it does.
start_server() {
  number=$(( $$ % 400 + 100 ))
  attempts=0
  while :; do
    Xvfb ":$number" -screen 0 1280x1024x24 -nolisten tcp -noreset 2>/dev/null &
    server=$!
    tries=0
    while kill -0 "$server" 2>/dev/null && [ $tries -lt 100 ]; do
      if [ "$({ tr -d ' \n' <"/tmp/.X$number-lock"; } 2>/dev/null)" = "$server" ] &&
        xwininfo -root -display ":$number" >/dev/null 2>&1; then
        trap 'kill "$server" 2>/dev/null' EXIT
        DISPLAY=:$number
        export DISPLAY
        return 0
      fi
      tries=$((tries + 1))
      sleep 0.1
    done
    kill "$server" 2>/dev/null
    wait "$server" 2>/dev/null
    attempts=$((attempts + 1))
    [ $attempts -lt 20 ] || { echo "smoke_window: Xvfb did not start" >&2; exit 1; }
    number=$((number + 1))
  done
}

start_server
check_window
check_close_during_run
check_file_dialog

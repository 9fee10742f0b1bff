#!/bin/sh
# Times the result list's keys with a listening screen reader: starts a
# virtual screen of 1024x768, a session bus of its own (which starts the
# accessibility bus and its registry), the window with its accessibility
# always on, and list_keys_atspi.py (next to this script), which listens to
# the window as Orca does and presses the keys.
#
#   list_keys_atspi.sh [PROGRAM] [-- OPTIONS OF list_keys_atspi.py]
#
# PROGRAM is the window (default build/release/ui/chaingen). Needs Xvfb,
# xwininfo (x11-utils), dbus-run-session (dbus), at-spi2-core,
# python3-pyatspi and xdotool.
set -u
here=$(cd "$(dirname "$0")" && pwd)
program=build/release/ui/chaingen
if [ $# -gt 0 ] && [ "$1" != "--" ]; then
  program=$1
  shift
fi
[ $# -gt 0 ] && [ "$1" = "--" ] && shift
[ -x "$program" ] || { echo "list_keys_atspi: no program $program (build the release preset)" >&2; exit 2; }
program=$(cd "$(dirname "$program")" && pwd)/$(basename "$program")
for tool in Xvfb xwininfo dbus-run-session xdotool /usr/bin/python3; do
  command -v "$tool" >/dev/null 2>&1 || {
    echo "list_keys_atspi: $tool is missing (Debian packages xvfb, x11-utils, dbus, xdotool, python3-pyatspi)" >&2
    exit 2
  }
done

folder=$(mktemp -d)
chmod 700 "$folder"
trap 'rm -rf "$folder"' EXIT
# A server of our own, started as the window's smoke test starts it: Xvfb
# takes display N only when no live server holds that display's lock file,
# so a number taken makes it exit and the next is tried.
# (-displayfd, which picks a number itself, takes no lock file and can take
# over the display of a server that is still running.) -noreset: a server
# resets when its last client leaves.
number=$(( $$ % 400 + 100 ))
attempts=0
while :; do
  Xvfb ":$number" -screen 0 1024x768x24 -nolisten tcp -noreset 2>/dev/null &
  server=$!
  tries=0
  started=no
  while kill -0 "$server" 2>/dev/null && [ $tries -lt 100 ]; do
    if [ "$({ tr -d ' \n' <"/tmp/.X$number-lock"; } 2>/dev/null)" = "$server" ] &&
      xwininfo -root -display ":$number" >/dev/null 2>&1; then
      started=yes
      break
    fi
    tries=$((tries + 1))
    sleep 0.1
  done
  [ $started = yes ] && break
  kill "$server" 2>/dev/null
  wait "$server" 2>/dev/null
  attempts=$((attempts + 1))
  [ $attempts -lt 20 ] || { echo "list_keys_atspi: Xvfb did not start" >&2; exit 1; }
  number=$((number + 1))
done
trap 'kill "$server" 2>/dev/null; rm -rf "$folder"' EXIT
DISPLAY=:$number
# The accessibility bus's socket goes under the runtime folder: one of its
# own, so runs side by side never share a bus.
XDG_RUNTIME_DIR=$folder
QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
export DISPLAY XDG_RUNTIME_DIR QT_LINUX_ACCESSIBILITY_ALWAYS_ON

printf 'VN=S\nVT=ab\nS0=S\nS=aS\nS=bS\nS=a\nS=b\n' >"$folder/list.txt"
# The bus and its services write to bus.log; the script to the terminal.
dbus-run-session -- sh -c '
  script=$0 folder=$1 window_program=$2
  shift 2
  (cd "$folder" && exec "$window_program") >"$folder/window.log" 2>&1 &
  window=$!
  /usr/bin/python3 "$script" "$@" "$folder/list.txt" >&5 2>&4
  status=$?
  kill "$window" 2>/dev/null
  wait "$window" 2>/dev/null
  exit $status' "$here/list_keys_atspi.py" "$folder" "$program" "$@" \
  4>&2 5>&1 >"$folder/bus.log" 2>&1

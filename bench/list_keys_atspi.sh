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
# dbus-run-session (dbus), at-spi2-core, python3-pyatspi and xdotool.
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
for tool in Xvfb dbus-run-session xdotool /usr/bin/python3; do
  command -v "$tool" >/dev/null 2>&1 || {
    echo "list_keys_atspi: $tool is missing (Debian packages xvfb, dbus, xdotool, python3-pyatspi)" >&2
    exit 2
  }
done

folder=$(mktemp -d)
chmod 700 "$folder"
numberfile=$folder/display
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$numberfile" 2>/dev/null &
server=$!
trap 'kill "$server" 2>/dev/null; rm -rf "$folder"' EXIT
tries=0
until [ -s "$numberfile" ]; do
  kill -0 "$server" 2>/dev/null || { echo "list_keys_atspi: Xvfb did not start" >&2; exit 1; }
  tries=$((tries + 1))
  [ $tries -lt 100 ] || { echo "list_keys_atspi: Xvfb did not start" >&2; exit 1; }
  sleep 0.1
done
DISPLAY=:$(cat "$numberfile")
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

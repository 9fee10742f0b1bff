#!/bin/sh
# Starts the real program under a virtual X server and checks that its window
# appears with its caption, at its size, centred on the screen.
#
#   smoke_window.sh PROGRAM
#
# Needs xvfb-run (Debian: xvfb, xauth) and xwininfo (Debian: x11-utils).
set -u
program=${1:?usage: smoke_window.sh PROGRAM}
for tool in xvfb-run xwininfo; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "smoke_window: $tool is missing (Debian packages xvfb, xauth, x11-utils)" >&2
    exit 1
  fi
done

# Inside the server: start the program, wait for its window, stop it.
check() {
  program=$1
  caption='Лабораторная работа №1'
  # 1280 by 1024 screen: a 570 by 615 window centred at 355, 204.
  expected='570x615+355+204'
  "$program" &
  pid=$!
  tries=0
  found=
  while [ $tries -lt 300 ]; do
    if ! kill -0 "$pid" 2>/dev/null; then
      echo "smoke_window: the program ended before its window appeared" >&2
      exit 1
    fi
    found=$(xwininfo -root -tree 2>/dev/null | grep -F "\"$caption\"")
    [ -n "$found" ] && break
    tries=$((tries + 1))
    sleep 0.1
  done
  kill "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  if [ -z "$found" ]; then
    echo "smoke_window: no window captioned \"$caption\" appeared" >&2
    exit 1
  fi
  echo "$found"
  case $found in
    *"$expected"*) echo "smoke_window: the window is up, $expected" ;;
    *) echo "smoke_window: the window is not $expected" >&2; exit 1 ;;
  esac
}

if [ "${SMOKE_WINDOW_INSIDE:-}" = 1 ]; then
  check "$program"
else
  SMOKE_WINDOW_INSIDE=1 exec xvfb-run -a -s "-screen 0 1280x1024x24" sh "$0" "$program"
fi

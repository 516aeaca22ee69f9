#!/usr/bin/env bash
# Runs a command with an X display: the one already there, or a private Xvfb with a window manager (JUCE's
# window tests need one: keyboard focus, pointer moves, enter and exit). The server goes when the command ends.
set -euo pipefail

if [ -n "${DISPLAY:-}" ] || ! command -v Xvfb >/dev/null; then
  exec "$@"
fi

fail() {
  echo "with-display.sh: $*" >&2
  exit 1
}

# Xvfb takes the first free display number itself (its lock file is made atomically) and writes it out once
# it accepts clients: two of these started at the same moment, by the checking builds side by side or by
# anyone else on the machine, never end up on one display.
number_file=$(mktemp)
xvfb=""
wm=""
cleanup() {
  [ -n "$wm" ] && kill "$wm" 2>/dev/null || true
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -f "$number_file"
}
trap cleanup EXIT

Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$number_file" >/dev/null 2>&1 &
xvfb=$!

# Waits (up to a minute, however busy the machine) until `condition` holds; fails with `what` if the
# process `pid` ends first or time runs out.
wait_for() {
  local what=$1 pid=$2
  shift 2
  for _ in $(seq 1 1200); do
    "$@" && return 0
    kill -0 "$pid" 2>/dev/null || fail "$what: the process ended"
    sleep 0.05
  done
  fail "$what: still not there after a minute"
}

number_written() { grep -qE '^[0-9]+$' "$number_file"; }
wait_for "Xvfb did not report a display" "$xvfb" number_written
export DISPLAY=":$(head -n 1 "$number_file")"

if command -v openbox >/dev/null; then
  # The window manager is up once it has announced itself on the root window; windows mapped before that
  # get no frame, placement or focus from it.
  wm_announced() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; }
  command -v xprop >/dev/null || fail "xprop (x11-utils) is needed to see openbox start"
  wm_log=$(mktemp)
  # openbox has been seen to quit at once now and then while the machine was busy starting several
  # displays: it gets three tries, and what it said is shown if none takes.
  for try in 1 2 3; do
    openbox >"$wm_log" 2>&1 &
    wm=$!
    for _ in $(seq 1 1200); do
      wm_announced && break 2
      kill -0 "$wm" 2>/dev/null || break
      sleep 0.05
    done
    kill "$wm" 2>/dev/null || true
    wait "$wm" 2>/dev/null || true
    wm=""
    [ "$try" -lt 3 ] && echo "with-display.sh: openbox did not start on $DISPLAY (try $try): $(tr '\n' ' ' <"$wm_log")" >&2
  done
  if [ -z "$wm" ]; then
    cat "$wm_log" >&2
    rm -f "$wm_log"
    fail "openbox did not start on $DISPLAY"
  fi
  rm -f "$wm_log"
fi

"$@"

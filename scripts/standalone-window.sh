#!/usr/bin/env bash
# Opens the Standalone on the current X display as a user would, waits for its window, checks it and saves a
# picture of it, then closes the program and checks that it quits cleanly.
#   standalone-window.sh [--min-size WxH] [--title NAME] STANDALONE OUT.png
# The program runs with HOME in a temporary folder that holds a settings file choosing no audio device (and no
# "input muted" banner), so it neither opens the user's sound card nor reads or writes the user's settings.
# Fails, leaving nothing running, when the window does not appear within ORVANEL_WINDOW_TIMEOUT seconds
# (default 30), is smaller than --min-size (default 200x100), shows an editor that is (nearly) one flat colour,
# or when the program does not quit with status 0 within 10 seconds of the interrupt Ctrl+C sends.
# Needs DISPLAY (scripts/with-display.sh gives one), x11-utils and imagemagick.
set -euo pipefail

min_size=200x100
title="Orvanel Delay"
while [ $# -gt 0 ]; do
  case "$1" in
    --min-size) min_size=$2; shift 2 ;;
    --title) title=$2; shift 2 ;;
    --) shift; break ;;
    -*) echo "standalone-window: unknown option $1" >&2; exit 2 ;;
    *) break ;;
  esac
done
if [ $# -ne 2 ]; then
  echo "usage: standalone-window.sh [--min-size WxH] [--title NAME] STANDALONE OUT.png" >&2
  exit 2
fi
app=$1
out=$2
min_w=${min_size%x*}
min_h=${min_size#*x}
timeout=${ORVANEL_WINDOW_TIMEOUT:-30}

fail() {
  echo "standalone-window: $*" >&2
  exit 1
}

[ -x "$app" ] || fail "no Standalone program at $app (build the target OrvanelDelay_Standalone)"
[ -n "${DISPLAY:-}" ] || fail "no X display (run under scripts/with-display.sh)"
for tool in xwininfo xprop import identify convert; do
  command -v "$tool" >/dev/null || fail "$tool is missing (run scripts/install-deps.sh)"
done

work=$(mktemp -d "${TMPDIR:-/tmp}/orvanel-standalone.XXXXXX")
pid=""
cleanup() {
  if [ -n "$pid" ]; then
    # The whole process group: whatever the program started goes with it.
    kill -KILL -- "-$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# JUCE's Standalone keeps its settings in ~/.config/<name>.settings. A device setup naming no input and no
# output device opens none (as "<< none >>" in its audio settings would); without it the program would open
# the default sound card, or show an empty device on a machine that has none.
mkdir -p "$work/home/.config"
cat >"$work/home/.config/$title.settings" <<'EOF'
<?xml version="1.0" encoding="UTF-8"?>
<PROPERTIES>
  <VALUE name="audioSetup">
    <DEVICESETUP deviceType="ALSA" audioOutputDeviceName="" audioInputDeviceName=""/>
  </VALUE>
  <VALUE name="shouldMuteInput" val="0"/>
</PROPERTIES>
EOF

# In a session of its own (setsid execs in place here: a background job of a script leads no group), so
# that its process group holds the program and nothing else.
HOME="$work/home" setsid "$app" >"$work/app.log" 2>&1 &
pid=$!

show_log() {
  if [ -s "$work/app.log" ]; then
    echo "--- the program's output:" >&2
    cat "$work/app.log" >&2
  fi
}

# The program's own top-level window with that title, once it is mapped: other programs on a shared display
# may show windows of the same name.
find_window() {
  local id
  for id in $(xwininfo -root -tree 2>/dev/null | awk -v t="\"$title\":" 'index($0, t) { print $1 }'); do
    if xprop -id "$id" _NET_WM_PID 2>/dev/null | grep -qx "_NET_WM_PID(CARDINAL) = $pid" &&
       xwininfo -id "$id" 2>/dev/null | grep -q "Map State: IsViewable"; then
      echo "$id"
      return 0
    fi
  done
  return 1
}

# The editor's part of a picture: below the Standalone's own title bar (26 px and a border), which paints
# text and buttons whatever the editor does. Prints its distinct colours and the share of its commonest colour
# in thousandths: a window that has not painted yet, or an empty panel, is one flat colour or nearly.
title_bar=40
measure() {
  local file=$1 w=$2 h=$3
  convert "${file}[${w}x$((h - title_bar))+0+$title_bar]" -format %c histogram:info:- |
    awk -v total=$((w * (h - title_bar))) '{ n++; if ($1 + 0 > top) top = $1 + 0 } END { printf "%d %d\n", n, top * 1000 / total }'
}
painted() {
  local n top
  read -r n top < <(measure "$@")
  [ "$n" -ge 16 ] && [ "$top" -lt 980 ]
}

capture() {
  import -silent -window "$1" -strip -define png:exclude-chunks=date,time "png:$2"
}

deadline=$((SECONDS + timeout))
window=""
while [ -z "$window" ]; do
  kill -0 "$pid" 2>/dev/null || { show_log; wait "$pid" && rc=0 || rc=$?; fail "the program quit with status $rc before showing a window"; }
  [ "$SECONDS" -lt "$deadline" ] || { show_log; fail "no window titled \"$title\" within ${timeout} s"; }
  window=$(find_window) || { window=""; sleep 0.2; }
done

# The pointer of a fresh X server sits in the middle of the screen, over the editor: move it off the window so
# that no hover state or tooltip reaches the picture.
if command -v xdotool >/dev/null; then
  xdotool mousemove 0 0 2>/dev/null || true
fi

geometry=$(xwininfo -id "$window")
width=$(awk '/^ *Width:/ { print $2 }' <<<"$geometry")
height=$(awk '/^ *Height:/ { print $2 }' <<<"$geometry")
echo "standalone-window: window $window \"$title\" is ${width} x ${height}"
if [ "$width" -lt "$min_w" ] || [ "$height" -lt "$min_h" ] || [ "$height" -le $((title_bar + 10)) ]; then
  fail "the window is ${width} x ${height}, smaller than ${min_w} x ${min_h}"
fi

# Mapping comes before the first paint: wait until the window shows more than a flat colour, then give the
# rest of the first paints a moment before the picture that counts.
shot="$work/window.png"
until capture "$window" "$shot" 2>/dev/null && painted "$shot" "$width" "$height"; do
  [ "$SECONDS" -lt "$deadline" ] || { show_log; fail "the editor shows nothing but a flat colour, or nearly, after ${timeout} s"; }
  sleep 0.2
done
sleep 1
capture "$window" "$shot"
read -r shot_w shot_h < <(identify -format '%w %h\n' "$shot")
if [ "$shot_w" != "$width" ] || [ "$shot_h" != "$height" ]; then
  fail "the picture is ${shot_w} x ${shot_h}, the window ${width} x ${height}"
fi
read -r colours commonest < <(measure "$shot" "$width" "$height")
painted "$shot" "$width" "$height" ||
  fail "the editor shows $colours colours, its commonest on $((commonest / 10)) % of it: nearly blank"
mkdir -p "$(dirname "$out")"
# Copied beside it under a name of its own, then renamed: another run writing the same picture at the same
# time leaves one whole file.
part=$(mktemp "$(dirname "$out")/.$(basename "$out").XXXXXX")
cp "$shot" "$part" && chmod 644 "$part" && mv -f "$part" "$out" || { rm -f "$part"; fail "cannot save the picture to $out"; }
echo "standalone-window: the editor shows $colours colours, its commonest on $((commonest / 10)) % of it; saved to $out"

# JUCE quits its application on SIGINT, closing the window and the editor as the close button would.
kill -INT "$pid"
close_deadline=$((SECONDS + 10))
while kill -0 "$pid" 2>/dev/null; do
  [ "$SECONDS" -lt "$close_deadline" ] || { show_log; fail "the program did not quit within 10 s of SIGINT"; }
  sleep 0.1
done
wait "$pid" && rc=0 || rc=$?
kill -KILL -- "-$pid" 2>/dev/null || true
pid=""
if [ "$rc" -ne 0 ]; then
  show_log
  fail "the program quit with status $rc"
fi
echo "standalone-window: the program quit cleanly"

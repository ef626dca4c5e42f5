#!/usr/bin/env bash
# Takes the README's screenshot: the window in a virtual X display, group D(632), a stroke drawn
# on the thumbnail, the symmetry overlay on (Ctrl+G). Writes docs/window.png. Needs a build
# (scripts/setup.sh).
set -euo pipefail
cd "$(dirname "$0")/.."

source scripts/instala.sh
instala_o_que_falta xvfb xdotool imagemagick xauth

# Tall enough for the smallest window: the buttons, the thumbnail and the Symmetry button.
width=1440 height=900 display=:97
Xvfb "$display" -screen 0 "${width}x${height}x24" -nolisten tcp &
xvfb=$!
trap 'kill $app $xvfb 2>/dev/null || true' EXIT
export DISPLAY=$display
sleep 1
QT_QPA_PLATFORM=xcb ./build/tessamura &
app=$!
window=""
for _ in $(seq 50); do
    window=$(xdotool search --name '^Tessamura$' 2>/dev/null | head -n1) && [ -n "$window" ] && break
    sleep 0.2
done
[ -n "$window" ] || { echo "the window did not appear" >&2; exit 1; }
# No window manager runs here to maximize it, so fill the screen by hand.
xdotool windowmove "$window" 0 0 windowsize "$window" "$width" "$height"
sleep 1

panel=$((width - 125))
xdotool mousemove $((panel + 60)) $((565 + 15)) click 1 # D(632)
sleep 0.5
# A stroke on the thumbnail: the pattern follows it.
thumb_x=$((panel + 14)) thumb_y=608
xdotool mousemove $((thumb_x + 4)) $((thumb_y + 30)) mousedown 1
for i in $(seq 0 2 26); do
    xdotool mousemove $((thumb_x + 4 + i)) $((thumb_y + 30 - i / 2))
done
xdotool mouseup 1
sleep 0.5
# The symmetry overlay: the mirrors, glide axes, turn centres and cell of the pattern.
xdotool mousemove $((panel + 60)) $((748 + 15)) click 1 # Symmetry
sleep 1
mkdir -p docs
import -window root docs/window.png
echo "wrote docs/window.png"

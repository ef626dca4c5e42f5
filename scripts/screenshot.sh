#!/usr/bin/env bash
# Takes the README's screenshot as a user would make it, in a virtual X display with a window
# manager: a picture loaded and scaled (the first argument, if given; else the built-in motif),
# group D(632) from the Groups menu, a red pen 20 pixels wide with a soft edge, a stroke across
# the canvas, undone and redone, part of it erased, the symmetry overlay on (Ctrl+G), and the whole
# canvas fitted into the view (Ctrl+0, a zoom below 100 %). Writes docs/window.png, and the steps'
# screenshots to docs/steps/ when SCREENSHOT_STEPS is set. SCREENSHOT_DISPLAY names the virtual
# display (:97 unless set). Needs a build (scripts/setup.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
picture=${1:-}

source scripts/instala.sh
instala_o_que_falta xvfb xdotool imagemagick xauth openbox

width=1440 height=900 display=${SCREENSHOT_DISPLAY:-:97}
Xvfb "$display" -screen 0 "${width}x${height}x24" -nolisten tcp &
xvfb=$!
trap 'kill $app $wm $xvfb 2>/dev/null || true' EXIT
export DISPLAY=$display
sleep 1
openbox &
wm=$!
sleep 1
QT_QPA_PLATFORM=xcb ./build/tessamura &
app=$!
window=""
for _ in $(seq 50); do
    window=$(xdotool search --name '^Tessamura$' 2>/dev/null | head -n1) && [ -n "$window" ] && break
    sleep 0.2
done
[ -n "$window" ] || { echo "the window did not appear" >&2; exit 1; }
xdotool windowmove "$window" 0 0 windowsize "$window" "$width" "$height"
sleep 1
steps=${SCREENSHOT_STEPS:+docs/steps}
[ -n "$steps" ] && mkdir -p "$steps"
shot() { [ -n "$steps" ] && import -window root "$steps/$1.png" || true; }

if [ -n "$picture" ]; then
    xdotool key ctrl+o
    sleep 1.5
    xdotool type --delay 20 "$(realpath "$picture")"
    xdotool key Return
    sleep 1.5
    xdotool key Return # "Scale to W x H"
    sleep 1.5
fi
# D(632), the seventeenth of the Groups menu.
xdotool key alt+g
sleep 0.5
for _ in $(seq 16); do xdotool key Down; done
xdotool key Return
sleep 1
# Edit > Pen colour: red, the second of the basic colours' fourth row, then OK.
xdotool key alt+e c
sleep 1.5
dialog=$(xdotool search --name '^Pen colour$' | head -n1)
xdotool mousemove --window "$dialog" 52 117 click 1
sleep 0.3
xdotool key Return
sleep 0.5
for _ in $(seq 19); do xdotool key bracketright; done
xdotool key alt+e s # Soft edge
sleep 0.5
stroke() { # x0 y0 dx dy steps
    xdotool mousemove "$1" "$2" mousedown 1
    for i in $(seq 0 "$5"); do
        xdotool mousemove $(($1 + i * $3)) $(($2 + i * $4 + (i % 6) * 3))
    done
    xdotool mouseup 1
    sleep 0.5
}
stroke 120 260 9 4 90
shot 1-stroke
xdotool key ctrl+z
sleep 0.7
shot 2-undo
xdotool key ctrl+shift+z
sleep 0.7
shot 3-redo
xdotool key e # the eraser
stroke 420 330 6 2 40
xdotool key e
shot 4-erased
xdotool key ctrl+g # the symmetry overlay
sleep 1
shot 5-symmetry
xdotool key ctrl+0 # the whole canvas
sleep 1
xdotool mousemove 1200 860
sleep 0.5
mkdir -p docs
import -window root docs/window.png
echo "wrote docs/window.png"

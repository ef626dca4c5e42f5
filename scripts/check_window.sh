#!/usr/bin/env bash
# Drives the real program the way a new user would, in a virtual X display with a window
# manager (openbox): the lit group button, the tooltips of a button, the thumbnail and the
# canvas, Ctrl+E with a path typed into "Save tile as", Ctrl+O with a path typed into the open
# dialog and Return, Ctrl+S, the dialogs starting in the folder last used, un-maximizing the
# window by its title bar, a 4000 x 3000 photo offered shrunk and its canvas saved, and closing
# it with a motif not saved: the question, Escape, then Save. Prints what it
# measures, keeps its screenshots in build/window-check/ and exits non-zero when a check fails.
# Needs a build (scripts/setup.sh); installs the X tools it uses when they are missing.
set -euo pipefail
cd "$(dirname "$0")/.."

source scripts/instala.sh
instala_o_que_falta xvfb openbox xdotool x11-utils imagemagick xauth

out=build/window-check
mkdir -p "$out"
work=$(mktemp -d)
pids=()
finish() {
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[i]}" 2>/dev/null || true; done
    rm -rf "$work"
}
trap finish EXIT

# A display number that no other X server holds, from FIRST_DISPLAY on.
n=${FIRST_DISPLAY:-90}
while [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ]; do n=$((n + 1)); done
export DISPLAY=:$n
width=1366 height=768
Xvfb "$DISPLAY" -screen 0 "${width}x${height}x24" -nolisten tcp 2>"$work/xvfb.log" &
pids+=($!)
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
openbox 2>"$work/openbox.log" &
pids+=($!)
for _ in $(seq 50); do xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q window && break; sleep 0.1; done

# The program's settings (the dialogs remember their folder) stay in the scratch folder.
mkdir -m 700 "$work/config" "$work/runtime"
XDG_CONFIG_HOME=$work/config XDG_RUNTIME_DIR=$work/runtime QT_QPA_PLATFORM=xcb \
    ./build/tessamura 2>"$work/app.log" &
app=$!
pids+=($app)
w=""
for _ in $(seq 50); do
    w=$(xdotool search --onlyvisible --name '^Tessamura$' 2>/dev/null | head -n1) && [ -n "$w" ] && break
    sleep 0.2
done
[ -n "$w" ] || { echo "the window did not appear" >&2; exit 1; }
sleep 1

failed=0
check() { # check NAME CONDITION-EXIT-CODE DETAILS
    if [ "$2" -eq 0 ]; then echo "PASS  $1: $3"; else echo "FAIL  $1: $3"; failed=1; fi
}
shot() { import -window root "$out/$1.png"; }
# Geometry of a window as "X Y WxH", from xwininfo's description of it.
geometry_of() {
    awk '/Absolute upper-left X/{x=$4} /Absolute upper-left Y/{y=$4}
        /Width:/{wd=$2} /Height:/{h=$2} END{print x, y, wd "x" h}' <<<"$1"
}
geometry() { geometry_of "$(xwininfo -id "$1")"; }
# The window manager's frame around the program's window: its parent.
frame() { xwininfo -id "$1" -tree | sed -n 's/.*Parent window id: \(0x[0-9a-f]*\).*/\1/p'; }
# Every top-level window on the screen that is mapped (viewable), with geometry and name.
mapped() {
    xwininfo -root -children | awk '/^ +0x[0-9a-f]+ /{print $1}' | while read -r id; do
        # A window may go away between the listing and the look at it.
        info=$(xwininfo -id "$id" 2>/dev/null) || continue
        grep -q "Map State: IsViewable" <<<"$info" || continue
        echo "$id $(geometry_of "$info") $(sed -n 's/^xwininfo: Window id: 0x[0-9a-f]* //p' <<<"$info")"
    done | sort
}
# Waits until a top-level window that is not in the list $1 is mapped; prints its lines.
wait_new() {
    for _ in $(seq 50); do
        new=$(comm -13 <(echo "$1") <(mapped))
        [ -n "$new" ] && { echo "$new"; return 0; }
        sleep 0.1
    done
    return 1
}
# Ctrl+S, the name $1 typed into the save dialog at $2 ms a key, Return, then time for the write.
# Leaves in $before the windows mapped before the dialog; fails when no dialog appears.
save_canvas() {
    before=$(mapped)
    xdotool key ctrl+s
    wait_new "$before" >/dev/null || return 1
    sleep 0.5
    xdotool type --delay "$2" "$1"
    xdotool key Return
    sleep 1.5
}
pixel() { convert "$1" -crop "1x1+$2+$3" -depth 8 txt:- | awk 'NR==2{print $3}'; }

read -r cx cy _ < <(geometry "$w")
panel=$((cx + width - 125))
button() { echo $((panel + 60)) $((cy + $1 + 12)); } # centre of the button at top $1
echo "window $w: client area at $cx,$cy, maximized: $(xprop -id "$w" _NET_WM_STATE | cut -d= -f2)"

# 1. The current group's button stands out: Toro from start-up, D4(2) once pressed.
shot start
read -r bx by < <(button 390)
xdotool mousemove "$bx" "$by" click 1
sleep 0.7
shot d42
convert "$out/start.png" -crop "115x30+$((panel + 5))+$((cy + 5))" +repage "$work/toro-lit.png"
convert "$out/d42.png" -crop "115x30+$((panel + 5))+$((cy + 5))" +repage "$work/toro-unlit.png"
differ=$(compare -metric AE "$work/toro-lit.png" "$work/toro-unlit.png" null: 2>&1 || true)
check "current group" "$([ "$differ" -gt 100 ] && echo 0 || echo 1)" \
    "Toro's button lit at start-up and unlit after D4(2): $differ of 3450 pixels differ"
convert "$out/d42.png" -crop "130x600+$((panel - 5))+$cy" "$out/buttons-d42.png"

# 2. A tooltip over S442.
before=$(mapped)
read -r bx by < <(button 320)
xdotool mousemove "$bx" "$by"
tip=$(wait_new "$before" || true)
sleep 0.3
shot tooltip-s442
check "tooltip" "$([ -n "$tip" ] && echo 0 || echo 1)" "window mapped on hovering S442: ${tip:-none}"
xdotool mousemove $((cx + 300)) $((cy + 300))
sleep 0.8

# 6. D(632), Ctrl+E, a path typed into "Save tile as", Return: the tile is the PNG that the render
# tool writes as the cell of the same pattern.
read -r bx by < <(button 565)
xdotool mousemove "$bx" "$by" click 1 mousemove $((cx + 300)) $((cy + 300))
sleep 1
before=$(mapped)
xdotool key ctrl+e
if tile_dialog=$(wait_new "$before"); then
    sleep 0.5
    shot tile-dialog
    titled=$(xdotool search --onlyvisible --name '^Save tile as$' 2>/dev/null | head -n1 || true)
    check "tile dialog" "$([ -n "$titled" ] && echo 0 || echo 1)" \
        "Ctrl+E mapped $tile_dialog, a window titled \"Save tile as\": ${titled:-none}"
    xdotool type --delay 40 "$work/tile.png"
    xdotool key Return
    sleep 2
    ./build/tessamura-render --group 17 --cell "$work/cell17.png"
    check "Ctrl+E saves the tile" "$(cmp -s "$work/tile.png" "$work/cell17.png" && echo 0 || echo 1)" \
        "$(identify -format '%m %wx%h' "$work/tile.png" 2>/dev/null || echo "no file"), the same bytes as tessamura-render --group 17 --cell: $(cmp -s "$work/tile.png" "$work/cell17.png" && echo yes || echo no)"
    left=$(comm -13 <(echo "$before") <(mapped))
    check "tile dialog leaves nothing" "$([ -z "$left" ] && echo 0 || echo 1)" \
        "windows mapped after the dialog closed that were not before: ${left:-none}"
else
    check "Ctrl+E saves the tile" 1 "no dialog appeared"
fi

# 3 and 5. Toro, so that the canvas shows the motif as it is; then Ctrl+O, a path typed with the
# name completion showing, Return.
read -r bx by < <(button 5)
xdotool mousemove "$bx" "$by" click 1 mousemove $((cx + 300)) $((cy + 300))
sleep 0.5
convert -size 120x90 gradient:red-blue -depth 8 "$work/motif.png"
convert -size 120x90 gradient:green-yellow -depth 8 "$work/motif2.png"
before=$(mapped)
echo "mapped top-level windows before Ctrl+O:"
echo "$before" | sed 's/^/    /'
xdotool key ctrl+o
dialog=$(wait_new "$before") || { echo "FAIL  open dialog: Ctrl+O showed nothing"; exit 1; }
echo "Ctrl+O mapped: $dialog"
sleep 0.5
xdotool type --delay 80 "$work/moti"
sleep 0.8
typing=$(comm -13 <(echo "$before") <(mapped))
shot open-typing
echo "while typing, mapped besides the main window:"
echo "$typing" | sed 's/^/    /'
xdotool type --delay 80 "f.png"
sleep 0.5
xdotool key Return
sleep 1.5
after=$(mapped)
shot open-after
echo "mapped top-level windows after Return:"
echo "$after" | sed 's/^/    /'
left=$(comm -13 <(echo "$before") <(echo "$after"))
check "open dialog leaves nothing" "$([ -z "$left" ] && echo 0 || echo 1)" \
    "windows mapped after the dialog closed that were not before: ${left:-none}"
# The canvas starts at client (-8, 8): its pixel (8, 45) is at the client area's (0, 53).
got=$(pixel "$out/open-after.png" "$cx" $((cy + 53)))
want=$(pixel "$work/motif.png" 8 45)
check "Ctrl+O loads" "$([ "$got" = "$want" ] && echo 0 || echo 1)" \
    "canvas pixel $got, motif pixel $want"

# 3. Ctrl+S, a name typed, Return.
if save_canvas "$work/canvas.bmp" 40; then
    left=$(comm -13 <(echo "$before") <(mapped))
    saved=$(identify -format '%m %wx%h' "$work/canvas.bmp" 2>/dev/null || echo "no file")
    check "Ctrl+S saves" "$([[ "$saved" == BMP*" 1200x1000" ]] && echo 0 || echo 1)" "$saved"
    check "save dialog leaves nothing" "$([ -z "$left" ] && echo 0 || echo 1)" \
        "windows mapped after the dialog closed that were not before: ${left:-none}"
else
    check "Ctrl+S saves" 1 "no dialog appeared"
fi

# 6. The tooltips of the thumbnail and of the canvas.
hover() { # hover NAME X Y: the tooltip that hovering there maps, and a screenshot of it
    local before tip
    before=$(mapped)
    xdotool mousemove "$2" "$3"
    tip=$(wait_new "$before" || true)
    sleep 0.3
    shot "tooltip-$1"
    check "tooltip of the $1" "$([ -n "$tip" ] && echo 0 || echo 1)" "window mapped: ${tip:-none}"
    # Off to the panel's bare strip between the buttons and the thumbnail, where no tooltip is.
    xdotool mousemove $((panel + 60)) $((cy + 601))
    sleep 1.5
}
hover thumbnail $((panel + 14 + 50)) $((cy + 608 + 50))
hover canvas $((cx + 300)) $((cy + 300))

# 9. A 4000 x 3000 photo: Ctrl+O, its path, Return. The offer to shrink it comes within 1.5 s;
# Return takes it, and the canvas of Toro, saved with Ctrl+S, repeats every 400 columns and
# every 300 rows.
convert -seed 7 -size 400x300 plasma:fractal -resize '4000x3000!' -quality 92 "$work/photo.jpg"
before=$(mapped)
xdotool key ctrl+o
if wait_new "$before" >/dev/null; then
    sleep 0.5
    xdotool type --delay 20 "$work/photo.jpg"
    sleep 0.5
    start=$(date +%s%N)
    xdotool key Return
    # The question's window bears the program's name too.
    asked=""
    for _ in $(seq 100); do
        if [ "$(xdotool search --onlyvisible --name '^Tessamura$' 2>/dev/null | wc -l)" -ge 2 ]; then
            asked=$((($(date +%s%N) - start) / 1000000))
            break
        fi
        sleep 0.02
    done
    sleep 0.3
    shot scale-question
    check "scale question" "$([ -n "$asked" ] && [ "$asked" -le 1500 ] && echo 0 || echo 1)" \
        "shown ${asked:-never} ms after Return (at most 1500)"
    xdotool key Return
    sleep 1
    shot scaled
    save_canvas "$work/repeat.bmp" 20 || true
    if [ -f "$work/repeat.bmp" ]; then
        crop() { convert "$work/repeat.bmp" -crop "$1" +repage "$work/$2.png"; }
        crop 800x1000+0+0 left && crop 800x1000+400+0 right
        crop 1200x700+0+0 top && crop 1200x700+0+300 bottom
        across=$(compare -metric AE "$work/left.png" "$work/right.png" null: 2>&1 || true)
        down=$(compare -metric AE "$work/top.png" "$work/bottom.png" null: 2>&1 || true)
        colours=$(identify -format %k "$work/repeat.bmp")
        check "scaled canvas repeats" \
            "$([ "$across" = 0 ] && [ "$down" = 0 ] && [ "$colours" -gt 1000 ] && echo 0 || echo 1)" \
            "pixels differing 400 columns apart: $across, 300 rows apart: $down; $colours colours"
    else
        check "scaled canvas repeats" 1 "no canvas saved"
    fi
else
    check "scale question" 1 "Ctrl+O showed no dialog"
fi

# 7. The open dialog starts in the folder of the file last chosen (by Ctrl+S, the folder of
# canvas.bmp, which is that of the motifs): a bare name typed there loads from that folder.
before=$(mapped)
xdotool key ctrl+o
if wait_new "$before" >/dev/null; then
    sleep 0.5
    shot open-again
    xdotool type --delay 40 "motif2.png"
    xdotool key Return
    sleep 1.5
    shot open-again-after
    got=$(pixel "$out/open-again-after.png" "$cx" $((cy + 53)))
    want=$(pixel "$work/motif2.png" 8 45)
    check "dialog starts in the last folder" "$([ "$got" = "$want" ] && echo 0 || echo 1)" \
        "motif2.png typed without its folder: canvas pixel $got, motif2 pixel $want"
else
    check "dialog starts in the last folder" 1 "Ctrl+O showed nothing"
fi

# 4. Un-maximize by a double click on the title bar: the frame, title bar included, stays on
# the screen, at the layout's position.
f=$(frame "$w")
echo "maximized: frame $f at $(geometry "$f"), client at $(geometry "$w")," \
    "_NET_FRAME_EXTENTS$(xprop -id "$w" _NET_FRAME_EXTENTS | cut -d'=' -f2)"
xdotool mousemove $((width / 2)) $((cy / 2)) click --repeat 2 --delay 80 1
sleep 1
f=$(frame "$w")
read -r fx fy fsize < <(geometry "$f")
echo "restored:  frame $f at $fx $fy $fsize, client at $(geometry "$w")," \
    "_NET_FRAME_EXTENTS$(xprop -id "$w" _NET_FRAME_EXTENTS | cut -d'=' -f2)," \
    "state:$(xprop -id "$w" _NET_WM_STATE | cut -d'=' -f2)"
shot restored
check "restored frame" "$([ "$fx" -eq 419 ] && [ "$fy" -eq 4 ] && echo 0 || echo 1)" \
    "frame's top-left corner at $fx,$fy (the layout's 419,4)"

# 8. Close with Alt+F4 while the motif loaded in 7 is not saved: the question; Escape keeps the
# window; then Return (Save), the save dialog, a name and Return write the canvas and close.
# Alt+F4 as a user presses it: on the window that has the focus, which the dialogs before may
# have left elsewhere; the window manager then gives the question the focus.
before=$(mapped)
xdotool windowactivate --sync "$w" 2>/dev/null || true
xdotool key alt+F4
if question=$(wait_new "$before"); then
    sleep 0.5
    shot close-question
    echo "closing asked: $question"
    xdotool key Escape
    sleep 0.8
    still=$(kill -0 "$app" 2>/dev/null && xwininfo -id "$w" | grep -c IsViewable || echo 0)
    check "Escape keeps the window" "$([ "$still" = 1 ] && echo 0 || echo 1)" \
        "window still shown after Escape: $still"
    before=$(mapped)
    xdotool windowactivate --sync "$w" 2>/dev/null || true
    xdotool key alt+F4
    wait_new "$before" >/dev/null && sleep 0.5
    before=$(mapped)
    xdotool key Return
    if wait_new "$before" >/dev/null; then
        sleep 0.5
        xdotool type --delay 40 "$work/on-close.bmp"
        xdotool key Return
    fi
    for _ in $(seq 30); do kill -0 "$app" 2>/dev/null || break; sleep 0.2; done
    saved=$(identify -format '%m %wx%h' "$work/on-close.bmp" 2>/dev/null || echo "no file")
    closed=$(kill -0 "$app" 2>/dev/null && echo "still running" || echo "ended")
    check "Save closes once saved" \
        "$([[ "$saved" == BMP*" 1200x1000" && "$closed" == ended ]] && echo 0 || echo 1)" \
        "$saved, program $closed"
else
    check "close question" 1 "Alt+F4 with a motif not saved showed no question"
fi

echo "screenshots in $out/"
exit $failed

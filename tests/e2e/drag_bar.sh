#!/usr/bin/env bash
# End to end: the real ZORUVU.EXE on the X screen, dragged up and down with the real
# (X) mouse through xdotool, then across the middle of the screen to the left edge; what it
# shows is read back from screenshots of the root window and what it stores from ZORUVU.INI
# after it was closed.
#
# Needs DISPLAY (a 1024x768 screen without a window manager), WINEPREFIX and ZV_BIN
# (tools/test and tests/CMakeLists.txt provide them). Exit status 0 when every check
# passed, 1 otherwise. Screenshots and the bar's output are kept in the build folder
# (next to $ZV_BIN) under e2e_drag_bar/.
set -uo pipefail
source "$(dirname "$0")/lib.sh"
e2e_setup e2e_drag_bar

# The screen this test is written for and the bar's place on it with default settings.
SCREEN_W=1024
SCREEN_H=768
BAR_X=983          # left edge: the screen's right edge minus the bar's width
BAR_W=41
BAR_TOP=-1         # default top: one row above the screen
MID_X=1003         # a column inside the bar, away from both frame edges
GRAB_DY=21         # presses are made this far below the bar's top (on the logo area)
FACE=                # the bar's face: the platform's button face colour, read below
WHITE=255,255,255
SHADOW=128,128,128
BLACK=0,0,0

BAR_PID=
INI_BACKUP=
GRAB=              # in a drag: how far below the bar's top it was pressed


cleanup() {
    local rc=$?
    xdotool mouseup 1 >/dev/null 2>&1 || true
    if [ -n "$BAR_PID" ] && kill -0 "$BAR_PID" 2>/dev/null; then
        kill "$BAR_PID" 2>/dev/null || true
        for _ in $(seq 1 20); do kill -0 "$BAR_PID" 2>/dev/null || break; sleep 0.1; done
        kill -9 "$BAR_PID" 2>/dev/null || true
    fi
    # Leave the prefix's settings file as it was found.
    if [ -n "$INI_BACKUP" ] && [ -f "$INI_BACKUP" ]; then
        mv -f "$INI_BACKUP" "$INI"
    else
        rm -f "$INI"
    fi
    exit "$rc"
}
trap cleanup EXIT
trap 'exit 2' INT TERM

# ---- screenshots and pixels ------------------------------------------------------

# column FILE X: "y r,g,b" for every row of one column.
column() {
    convert "$1" -crop "1x${SCREEN_H}+$2+0" +repage -depth 8 txt:- |
        sed -n 's/^0,\([0-9]*\): *(\([0-9]*\),\([0-9]*\),\([0-9]*\)[,)].*/\1 \2,\3,\4/p'
}

# row FILE Y: "x r,g,b" for every pixel of one row.
row() {
    convert "$1" -crop "${SCREEN_W}x1+0+$2" +repage -depth 8 txt:- |
        sed -n 's/^\([0-9]*\),0: *(\([0-9]*\),\([0-9]*\),\([0-9]*\)[,)].*/\1 \2,\3,\4/p'
}

# first_nonblack FILE X: the first row of column X that is not black (or "none").
first_nonblack() {
    column "$1" "$2" | awk -v b="$BLACK" '$2 != b { print $1; found = 1; exit } END { if (!found) print "none" }'
}

# expect_pix FILE X Y RGB WHAT
expect_pix() {
    local got
    got=$(pix "$1" "$2" "$3")
    if [ "$got" = "$4" ]; then
        pass "$5: ($2,$3) is $got"
    else
        fail "$5: ($2,$3) is $got, expected $4  [$(basename "$1")]"
    fi
}

# expect_not_pix FILE X Y RGB WHAT
expect_not_pix() {
    local got
    got=$(pix "$1" "$2" "$3")
    if [ "$got" != "$4" ]; then
        pass "$5: ($2,$3) is $got"
    else
        fail "$5: ($2,$3) is $got, must not be $4  [$(basename "$1")]"
    fi
}

# Where the bar shows on a screenshot: its left and right columns (first and last pixel
# of row Y that is not black) in LEFT and RIGHT.
bar_columns() {
    local r
    r=$(row "$1" "$2" | awk -v b="$BLACK" '$2 != b { if (l == "") l = $1; r = $1 } END { print (l == "" ? "none none" : l " " r) }')
    LEFT=${r% *}
    RIGHT=${r#* }
}

# ---- the bar's X window -----------------------------------------------------------

# xgeom: X, Y, WIDTH, HEIGHT of the bar's X window (empty when none).
xgeom() {
    local w
    X=; Y=; WIDTH=; HEIGHT=
    w=$(bar_xwindow)
    [ -n "$w" ] || return 1
    eval "$(xdotool getwindowgeometry --shell "$w" | grep -E '^(X|Y|WIDTH|HEIGHT)=-?[0-9]+$')"
}

# ---- checks of the bar's vertical place ---------------------------------------------

# check_place NAME TOP: the bar's top edge is at TOP (>= 0, so its raised frame's white top
# row is on the screen with black root above it), x unchanged. Waits up to 3 s for the
# bar to be painted there. Leaves the last screenshot in SHOT.
check_place() {
    local name=$1 top=$2 seen="" i
    for i in $(seq 1 15); do
        shot "$name"
        seen=$(first_nonblack "$SHOT" "$MID_X")
        [ "$seen" = "$top" ] && [ "$(pix "$SHOT" "$MID_X" "$top")" = "$WHITE" ] && break
        sleep 0.2
    done
    if [ "$seen" = "$top" ]; then
        pass "$name: the bar's top edge is at y=$top"
    else
        fail "$name: the bar's top edge is at y=$seen (first row of column $MID_X that is not black), expected $top  [$(basename "$SHOT")]"
        log "      column $MID_X around the expected edge:"
        column "$SHOT" "$MID_X" | awk -v t="$top" -v s="$seen" '($1 >= t - 3 && $1 <= t + 3) || (s != "none" && $1 >= s - 2 && $1 <= s + 2) { print "        y=" $1 ": " $2 }'
    fi
    if [ "$top" -gt 0 ]; then
        expect_pix "$SHOT" "$MID_X" $((top - 1)) "$BLACK" "$name: root above the bar"
    fi
    expect_pix "$SHOT" "$MID_X" "$top" "$WHITE" "$name: raised frame, top row"
    check_columns "$name" $((top + 300 < SCREEN_H - 1 ? top + 300 : SCREEN_H - 1))
    if [ $((top + 100)) -lt "$SCREEN_H" ]; then
        expect_pix "$SHOT" "$MID_X" $((top + 100)) "$FACE" "$name: face below the top area"
    fi
    expect_pix "$SHOT" "$BAR_X" $((SCREEN_H - 1)) "$WHITE" "$name: the bar reaches the screen's bottom row"
    check_xgeom "$name" "$top"
}

# check_columns NAME Y: on row Y the bar covers exactly x BAR_X..1023 with its raised frame.
check_columns() {
    local name=$1 y=$2
    bar_columns "$SHOT" "$y"
    if [ "$LEFT" = "$BAR_X" ] && [ "$RIGHT" = $((BAR_X + BAR_W - 1)) ]; then
        pass "$name: on row $y the bar covers x $LEFT..$RIGHT"
    else
        fail "$name: on row $y the pixels that are not black span x $LEFT..$RIGHT, expected $BAR_X..$((BAR_X + BAR_W - 1))  [$(basename "$SHOT")]"
    fi
    expect_pix "$SHOT" "$BAR_X" "$y" "$WHITE" "$name: raised frame, left column"
    expect_pix "$SHOT" $((BAR_X + BAR_W - 1)) "$y" "$SHADOW" "$name: raised frame, right column"
    expect_pix "$SHOT" $((BAR_X - 3)) "$y" "$BLACK" "$name: root left of the bar"
}

# check_xgeom NAME TOP: Wine's X window for the bar sits at (BAR_X, TOP), BAR_W wide,
# BAR_H high.
check_xgeom() {
    if ! xgeom; then
        fail "$1: no visible X window named Pellik"
        return
    fi
    if [ "$X" = "$BAR_X" ] && [ "$Y" = "$2" ] && [ "$WIDTH" = "$BAR_W" ] && [ "$HEIGHT" = "$BAR_H" ]; then
        pass "$1: X window at ($X,$Y) ${WIDTH}x${HEIGHT}"
    else
        fail "$1: X window at ($X,$Y) ${WIDTH}x${HEIGHT}, expected ($BAR_X,$2) ${BAR_W}x${BAR_H}"
    fi
}

# ---- dragging ---------------------------------------------------------------------

# The bar shows its tab area beside the column: the pointer is on it.
tabs_shown() { xgeom && [ "$WIDTH" -gt "$BAR_W" ]; }

# The bar is its button column alone: no tab area shown.
bar_column_only() { xgeom && [ "$WIDTH" = "$BAR_W" ] && [ "$X" = "$BAR_X" ]; }

bar_top_is() { xgeom && [ "$Y" = "$1" ]; }

# capture on|off WHAT: waits up to 5 s until the bar's window holds the mouse capture (a drag
# has begun) or no longer holds it (the drag has ended), as the bar's thread reports it.
capture() {
    wine "$ZV_BIN/zvping.exe" -capture "$1" 5000 >/dev/null 2>"$OUT/zvping.err" </dev/null ||
        { fail "$2: $(tr -d '\r' <"$OUT/zvping.err")"; return 1; }
}

# drag_top Y: the bar's top with the pointer at row Y in a drag that grabbed the bar GRAB rows
# below its top: the row grabbed stays under the pointer, the top within -1 and LOWEST.
drag_top() {
    local t=$(( $1 - GRAB + 1 ))
    [ "$t" -lt 0 ] && t=0
    [ "$t" -gt $((LOWEST + 1)) ] && t=$((LOWEST + 1))
    echo $((t - 1))
}

# follows X Y: waits until the bar's top is where the drag puts it with the pointer at (X,Y).
follows() {
    local top
    top=$(drag_top "$2")
    wait_for 3 "the bar follows the pointer to ($1,$2): top at $top" bar_top_is "$top"
}

# drag FROM_Y TO_Y [X...]: press on the bar at (MID_X, FROM_Y), move in steps of at most
# 25 rows (x taken in turn from the list given, MID_X when none) to TO_Y, release, then
# take the pointer off the bar. Each step waits until the bar has taken it: the pointer on
# the bar shows its tab area, the press gives the bar the capture, each move brings the bar's
# X window to the row the drag puts it at, the release takes the capture back.
drag() {
    local from=$1 to=$2 y step xs=("${@:3}") k=0 x following=1 over
    [ ${#xs[@]} -gt 0 ] || xs=("$MID_X")
    xdotool mousemove "$MID_X" "$from"
    wait_for 3 "the tab area shown with the pointer on the bar at y=$from" tabs_shown
    xgeom
    GRAB=$((from - Y))
    # The bar notes the row grabbed when it takes the press: that must be before the pointer
    # moves on, or the row noted is one of the move's.
    xdotool mousedown 1
    capture on "the press at y=$from began a drag"
    y=$from
    step=$(( to > from ? 25 : -25 ))
    while [ "$y" != "$to" ]; do
        y=$((y + step))
        if { [ "$step" -gt 0 ] && [ "$y" -gt "$to" ]; } || { [ "$step" -lt 0 ] && [ "$y" -lt "$to" ]; }; then
            y=$to
        fi
        x=${xs[$((k % ${#xs[@]}))]}
        k=$((k + 1))
        xdotool mousemove "$x" "$y"
        # One complaint per drag: the later steps would only repeat it.
        [ -n "$following" ] && ! follows "$x" "$y" && following=
    done
    xdotool mousemove "$MID_X" "$to"
    [ -n "$following" ] && follows "$MID_X" "$to"
    xdotool mouseup 1
    capture off "the release at y=$to ended the drag"
    # Off the bar the timer takes the tab area away within two ticks; over the bar again
    # without a button the bar takes the move (its tab area comes back) and must not follow
    # it. Once the bar answers a message the move's own message has been handled too.
    xdotool mousemove 500 700
    wait_for 3 "the tab area gone with the pointer off the bar" bar_column_only
    # 150 rows from the release, towards the middle of the screen, but on the bar: at the
    # lowest place only its top rows are on the screen.
    over=$(( to > 384 ? to - 150 : to + 150 ))
    [ "$over" -ge $(( $(drag_top "$to") + 5 )) ] || over=$(( $(drag_top "$to") + 5 ))
    xdotool mousemove "$MID_X" "$over"
    if wait_for 3 "the tab area back with the pointer over the bar at y=$over" tabs_shown &&
       wine "$ZV_BIN/zvping.exe" 5000 >/dev/null 2>&1 </dev/null; then
        xgeom
        [ "$Y" = "$(drag_top "$to")" ] ||
            fail "a move over the bar without a button moved it: top $Y, expected $(drag_top "$to")"
    fi
    xdotool mousemove 500 700
    wait_for 3 "the tab area gone after the drag" bar_column_only
}

# ---- 1. settings ------------------------------------------------------------------

log "screenshots and logs: $OUT"
if [ -n "$(bar_xwindow)" ]; then
    fail "a window named Pellik is already on the screen; another bar runs"
    exit 1
fi
if [ -f "$INI" ]; then
    INI_BACKUP="$OUT/ZORUVU.INI.before"
    cp -p "$INI" "$INI_BACKUP"
fi
printf '%s\r\n' \
    '[Startup]' 'AlwaysShowTab=FALSE' \
    '[Section1]' 'ITEM0=!' \
    '[Section2]' 'ITEM0=,,,,,-1,0,0,0,-1,0' 'ITEM1=!' \
    '[Section3]' 'ITEM0=!' \
    '[Section4]' 'ITEM0=!' >"$INI"

# The bar's background is the system's button face colour: 192,192,192 in the classic
# scheme, another grey under a theme (Wine 8's default theme has 245,245,245).
FACE=$(wine reg query 'HKCU\Control Panel\Colors' /v ButtonFace 2>/dev/null </dev/null |
       tr -d '\r' | awk '$1 == "ButtonFace" { print $3 "," $4 "," $5 }')
case "$FACE" in
    [0-9]*,[0-9]*,[0-9]*) ;;
    *) log "no ButtonFace colour in the prefix's registry; taking the classic grey"; FACE=192,192,192 ;;
esac
log "button face colour: $FACE"

# ---- 2. start and wait until the bar is on the screen --------------------------------

xdotool mousemove 500 700
(cd "$ZV_BIN" && exec wine "$ZV_BIN/ZORUVU.EXE") >"$OUT/bar.log" 2>&1 </dev/null &
BAR_PID=$!
log "started ZORUVU.EXE (pid $BAR_PID)"

mapped=
deadline=$((SECONDS + 20))
while [ "$SECONDS" -lt "$deadline" ]; do
    if ! kill -0 "$BAR_PID" 2>/dev/null; then
        wait "$BAR_PID"; rc=$?
        fail "ZORUVU.EXE ended by itself with status $rc before showing a window"
        log "---- bar output:"; cat "$OUT/bar.log"
        exit 1
    fi
    if [ -n "$(bar_xwindow)" ]; then
        shot waiting
        if [ "$(pix "$SHOT" "$BAR_X" 400)" = "$WHITE" ]; then
            mapped=1
            break
        fi
        rm -f "$SHOT"
    fi
    sleep 0.2
done
if [ -z "$mapped" ]; then
    shot notmapped
    fail "after 20 s there is no bar on the screen"
    log "      X windows named Pellik (visible or not):"
    for w in $(xdotool search --name '^Pellik$' 2>/dev/null); do
        log "        $w: $(xwininfo -id "$w" 2>/dev/null | grep -E 'Absolute|Width|Height|Map State' | tr -s ' ' | tr '\n' ';')"
    done
    log "      pixel ($BAR_X,400) is $(pix "$SHOT" "$BAR_X" 400), ($MID_X,400) is $(pix "$SHOT" "$MID_X" 400)  [$(basename "$SHOT")]"
    log "---- bar output:"; cat "$OUT/bar.log"
    exit 1
fi
rm -f "$OUT"/*-waiting.png
# Mapped is not yet painted through: the face and the frame's top rows are awaited.
start_painted() {
    shot start
    [ "$(pix "$SHOT" 1000 400)" = "$FACE" ] && [ "$(pix "$SHOT" "$BAR_X" 0)" = "$WHITE" ]
}
wait_for 3 "the bar painted" start_painted
pass "the bar is on the screen (X window $(bar_xwindow))"

# ---- 3. its place at start -----------------------------------------------------------

xgeom
BAR_H=$HEIGHT
log "the bar's X window: ($X,$Y) ${WIDTH}x${HEIGHT}"
if [ -z "$BAR_H" ] || [ "$BAR_H" -lt $((SCREEN_H + 1)) ]; then
    fail "the bar is $BAR_H rows high; it must reach from row -1 past the screen's bottom"
    BAR_H=779
fi
LOWEST=$((BAR_H - 36))   # the lowest top: 36 rows of the bar stay above the full-screen height
log "bar height $BAR_H, lowest top $LOWEST"

check_xgeom "start" "$BAR_TOP"
expect_pix "$SHOT" 1000 400 "$FACE" "start: face"
expect_not_pix "$SHOT" 980 400 "$FACE" "start: left of the bar"
check_columns "start" 400
# Top -1: the frame's top row is off the screen, the left frame column starts at row 0.
for y in 0 1 5 20; do
    expect_pix "$SHOT" "$BAR_X" "$y" "$WHITE" "start: left frame column near the top"
done
expect_not_pix "$SHOT" "$MID_X" 0 "$BLACK" "start: no gap above the bar"

# ---- 4. a drag of 100 rows down, in steps, through the logo ----------------------------

drag $((BAR_TOP + GRAB_DY)) $((BAR_TOP + GRAB_DY + 100)) 1003 995 1012
check_place "down100" $((BAR_TOP + 100))

# ---- 5. far down to the limit, then far up to the default top ----------------------------

drag $((BAR_TOP + 100 + GRAB_DY)) $((SCREEN_H - 1))
check_place "bottom" "$LOWEST"

drag $((LOWEST + GRAB_DY)) 0
shot top
check_xgeom "top" "$BAR_TOP"
for y in 0 1 5 20; do
    expect_pix "$SHOT" "$BAR_X" "$y" "$WHITE" "top: left frame column near the top"
done
expect_not_pix "$SHOT" "$MID_X" 0 "$BLACK" "top: no gap above the bar"
check_columns "top" 400
expect_pix "$SHOT" "$BAR_X" $((SCREEN_H - 1)) "$WHITE" "top: the bar reaches the screen's bottom row"

# ---- 6. one last drag to a known place, close, read the settings file ------------------------

drag $((BAR_TOP + GRAB_DY)) 220
FINAL_TOP=$((220 - GRAB_DY))
check_place "final" "$FINAL_TOP"

# ---- 7. across the middle of the screen: the bar docks at the left edge ----------------------

xdotool mousemove "$MID_X" $((FINAL_TOP + GRAB_DY))
wait_for 3 "the tab area shown with the pointer on the bar" tabs_shown
xdotool mousedown 1
capture on "the press began a drag"
at_left() { xgeom && [ "$X" = 0 ] && [ "$Y" = "$FINAL_TOP" ]; }
for x in 900 700 520 480 300 20; do
    xdotool mousemove "$x" $((FINAL_TOP + GRAB_DY))
done
wait_for 3 "the bar at the left edge, its top kept, once the pointer passed the middle" at_left &&
    pass "dragged past the middle, the bar docks at the left edge: X window at ($X,$Y) ${WIDTH}x${HEIGHT}"
xdotool mouseup 1
capture off "the release ended the drag"
xdotool mousemove 500 700
shot left
expect_pix "$SHOT" 0 400 "$WHITE" "left: raised frame, left column"
expect_not_pix "$SHOT" $((SCREEN_W - 10)) 400 "$FACE" "left: nothing left at the right edge"
BAR_X=0

if wine "$ZV_BIN/zvclose.exe" 10 >>"$OUT/bar.log" 2>&1 </dev/null; then
    pass "zvclose closed the bar"
else
    fail "zvclose.exe could not close the bar (status $?)"
fi
for _ in $(seq 1 50); do kill -0 "$BAR_PID" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$BAR_PID" 2>/dev/null; then
    fail "the bar's process $BAR_PID still runs after WM_CLOSE"
else
    wait "$BAR_PID"; rc=$?
    BAR_PID=
    [ "$rc" = 0 ] && pass "the bar ended with status 0" || fail "the bar ended with status $rc"
fi

cp -f "$INI" "$OUT/ZORUVU.INI.after" 2>/dev/null
if ! grep -q $'\r$' "$INI" || grep -qv $'\r$' "$INI"; then
    fail "ZORUVU.INI has lines that do not end in CR LF"
fi
for kv in "WindowPos_Y=$FINAL_TOP" "WindowPos_X=$BAR_X" "AlwaysShowTab=FALSE" "PlaceLeftSide=TRUE"; do
    got=$(ini_value Startup "${kv%%=*}")
    if [ "$got" = "${kv#*=}" ]; then
        pass "ZORUVU.INI [Startup] $kv"
    else
        fail "ZORUVU.INI [Startup] ${kv%%=*}=$got, expected ${kv#*=}"
    fi
done

finish

#!/usr/bin/env bash
# End to end: the real ZORUVU.EXE holds its screen edge as the shell's app bar while
# "adjust maximized windows" is on (the default): another program's app bar asking for the
# right edge (zvappbar.exe) is put beside the bar's column, the left edge stays free; after
# the bar is closed the right edge is free again. An app bar that held the right edge before
# the bar started keeps it: the bar docks beside it, and back at the edge once it is gone.
# Needs DISPLAY (a 1024x768 screen without a window manager), WINEPREFIX and ZV_BIN
# (tools/test and tests/CMakeLists.txt provide them). Exit status 0 when every check passed,
# 1 otherwise; logs go to the build folder under e2e_appbar/.
set -uo pipefail
source "$(dirname "$0")/lib.sh"
e2e_setup e2e_appbar

BAR_PID=
end_bar_on_exit

bar_up() { [ -n "$(bar_xwindow)" ]; }
# edge_at SIDE: the right (or left) edge the shell gives another app bar's strip, in EDGE.
edge_at() {
    local r
    r=$(wine "$ZV_BIN/zvappbar.exe" "$1" 2>"$OUT/zvappbar.err" </dev/null | tr -d '\r') || return 1
    read -r L T R B <<<"$r"
    [ "$1" = right ] && EDGE=$R || EDGE=$L
}
right_edge_is() { edge_at right && [ "$EDGE" = "$1" ]; }

no_bar_yet
# The edges as the shell gives them before the bar runs (app bars of programs killed earlier
# in the session may hold some of them).
edge_at right || { fail "zvappbar.exe: $(cat "$OUT/zvappbar.err")"; give_up; }
FREE_RIGHT=$EDGE
edge_at left || give_up
FREE_LEFT=$EDGE
printf '%s\r\n' '[Startup]' 'AlwaysShowTab=FALSE' 'AdjustMinMax=TRUE' \
    '[Section1]' 'ITEM0=,,,,,-1,0,0,0,-1,0' 'ITEM1=!' >"$INI"
xdotool mousemove 500 700
start_bar ""
wait_for 20 "the bar on the screen" bar_up || give_up
wait_for 5 "another app bar at the right edge put beside the bar's column (x $((FREE_RIGHT - 41)))" \
    right_edge_is $((FREE_RIGHT - 41)) &&
    pass "the bar holds the right edge: another app bar's strip ends at x $EDGE"
edge_at left && [ "$EDGE" = "$FREE_LEFT" ] && pass "the left edge is free (x $EDGE)" ||
    fail "another app bar's strip at the left edge starts at x ${EDGE:-?}: $(cat "$OUT/zvappbar.err")"
close_bar
wait_for 5 "the right edge free after the bar closed" right_edge_is "$FREE_RIGHT" &&
    pass "closed, the bar gave its edge back (x $EDGE)"

# Another app bar 60 pixels wide holds the right edge first.
STOP="$OUT/stop-holding"
rm -f "$STOP" "$OUT/held.txt"
wine "$ZV_BIN/zvappbar.exe" hold right 60 "$(wine winepath -w "$STOP" 2>/dev/null | tr -d '\r')" \
    >"$OUT/held.txt" 2>"$OUT/zvappbar.err" </dev/null &
HOLD_PID=$!
held() { [ -s "$OUT/held.txt" ]; }
wait_for 10 "the other app bar holding the right edge" held || { touch "$STOP"; give_up; }
read -r _ _ HELD_RIGHT _ <<<"$(tr -d '\r' <"$OUT/held.txt")"
[ "$HELD_RIGHT" = "$FREE_RIGHT" ] || fail "the other app bar got right = $HELD_RIGHT, not $FREE_RIGHT"
bar_right_is() { bar_geometry && [ $((X + WIDTH)) = "$1" ]; }
start_bar ""
wait_for 20 "the bar on the screen" bar_up || { touch "$STOP"; give_up; }
wait_for 5 "the bar beside the other app bar (right edge at x $((FREE_RIGHT - 60)))" \
    bar_right_is $((FREE_RIGHT - 60)) &&
    pass "the bar docks beside the app bar held before it (right edge x $((X + WIDTH)))"
touch "$STOP"
wait "$HOLD_PID" 2>/dev/null
wait_for 5 "the bar back at the edge after the other app bar left (x $FREE_RIGHT)" \
    bar_right_is "$FREE_RIGHT" &&
    pass "the other app bar gone, the bar follows the shell back to the edge"
close_bar

finish

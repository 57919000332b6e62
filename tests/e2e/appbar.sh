#!/usr/bin/env bash
# End to end: the real ZORUVU.EXE holds its screen edge as the shell's app bar while
# "adjust maximized windows" is on (the default): another program's app bar asking for the
# right edge (zvappbar.exe) is put beside the bar's column, the left edge stays free; after
# the bar is closed the right edge is free again.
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

finish

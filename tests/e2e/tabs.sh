#!/usr/bin/env bash
# End to end: the tab area of the real ZORUVU.EXE with the real (X) mouse through xdotool.
#   - The pointer coming over the bar widens it by the tab area, on its left at the right
#     screen edge; the pointer leaving it narrows it again within two ticks of the
#     one-second timer.
#   - A click on the clip pins the area (AlwaysShowTab=TRUE in ZORUVU.INI): it stays after
#     the pointer has left; a second click unpins it and it goes.
#   - A click on the History tab shows the history (CurrentSection=4).
# Needs DISPLAY (a 1024x768 screen without a window manager), WINEPREFIX and ZV_BIN
# (tools/test and tests/CMakeLists.txt provide them). Exit status 0 when every check passed,
# 1 otherwise; the bar's output and the screenshots go to the build folder under e2e_tabs/.
set -uo pipefail
source "$(dirname "$0")/lib.sh"
e2e_setup e2e_tabs

SCREEN_W=1024
COLUMN=41                   # the button column, the bar's width without the tab area
ON_X=1010;  ON_Y=400        # over the bar's background, in the column
AWAY_X=500; AWAY_Y=400      # over nothing
HIDE_S=3                    # two timer ticks and some slack

BAR_PID=

cleanup() {
    local rc=$?
    end_bar_and_restore
    exit "$rc"
}
trap cleanup EXIT
trap 'exit 2' INT TERM

bar_narrow() { bar_geometry && [ "$WIDTH" -eq $COLUMN ] && [ "$X" -eq $((SCREEN_W - COLUMN)) ]; }
# Wider, with its right edge still at the screen's: the tab area lies left of the column.
bar_wide() { bar_geometry && [ "$WIDTH" -gt $COLUMN ] && [ $((X + WIDTH)) -eq $SCREEN_W ]; }
pinned()   { [ "$(ini_value Startup AlwaysShowTab)" = TRUE ]; }
unpinned() { [ "$(ini_value Startup AlwaysShowTab)" = FALSE ]; }
history_shown() { [ "$(ini_value Startup CurrentSection)" = 4 ]; }

# stays_wide SECONDS: the bar keeps its tab area for that long (polled; fails at once when
# it narrows).
stays_wide() {
    local start
    start=$(now_ms)
    while [ $(( $(now_ms) - start )) -lt $(($1 * 1000)) ]; do
        bar_wide || return 1
        sleep 0.1
    done
}

widen() {
    xdotool mousemove $ON_X $ON_Y
    xdotool mousemove $((ON_X + 1)) $((ON_Y + 1))
    wait_for 5 "the tab area with the pointer over the bar" bar_wide
}

no_bar_yet
printf '%s\r\n' \
    '[Startup]' 'AlwaysShowTab=FALSE' 'CurrentSection=0' \
    '[Section1]' 'ITEM0=!' '[Section2]' 'ITEM0=!' '[Section3]' 'ITEM0=!' '[Section4]' 'ITEM0=!' >"$INI"

xdotool mousemove $AWAY_X $AWAY_Y
start_bar ""
wait_for 20 "the bar, 41 pixels wide at the right edge" bar_narrow || give_up
pass "the bar starts without its tab area: x $X, width $WIDTH"

# ---- over and away ------------------------------------------------------------------------
widen || give_up
TAB_W=$((WIDTH - COLUMN))
shot widened
pass "over the bar: x $X, width $WIDTH, the tab area ($TAB_W pixels) on the left  [$(basename "$SHOT")]"
xdotool mousemove $AWAY_X $AWAY_Y
wait_for $HIDE_S "the tab area gone after the pointer left" bar_narrow &&
    pass "the pointer away: the bar is $WIDTH pixels wide again"

# ---- the clip -----------------------------------------------------------------------------
CLIP_X=$((SCREEN_W - COLUMN - TAB_W + TAB_W / 2)); CLIP_Y=15
widen || give_up
xdotool mousemove $CLIP_X $CLIP_Y click 1
wait_for 5 "AlwaysShowTab=TRUE after a click on the clip" pinned && pass "the clip pins: AlwaysShowTab=TRUE"
xdotool mousemove $AWAY_X $AWAY_Y
if stays_wide $HIDE_S; then
    pass "pinned, the tab area stays $HIDE_S s after the pointer left"
else
    fail "pinned, the tab area went after the pointer left"
fi
widen || give_up
xdotool mousemove $CLIP_X $CLIP_Y click 1
wait_for 5 "AlwaysShowTab=FALSE after a second click on the clip" unpinned &&
    pass "a second click unpins: AlwaysShowTab=FALSE"
xdotool mousemove $AWAY_X $AWAY_Y
wait_for $HIDE_S "the unpinned tab area gone after the pointer left" bar_narrow &&
    pass "unpinned, the tab area goes once the pointer has left"

# ---- the History tab ----------------------------------------------------------------------
widen || give_up
# Tabs share the bar's height below the 35-pixel clip: h = (height - top - 35) / 6.
TAB_H=$(( (HEIGHT - Y - 35) / 6 ))
HIST_Y=$((Y + 35 + 4 * TAB_H + TAB_H / 2))
xdotool mousemove $CLIP_X $HIST_Y click 1
if wait_for 5 "CurrentSection=4 after a click on the History tab" history_shown; then
    shot history
    pass "the History tab shows the history  [$(basename "$SHOT")]"
fi
xdotool mousemove $AWAY_X $AWAY_Y

close_bar
finish

#!/usr/bin/env bash
# End to end: the clock add-in's 12-hour choice on the real ZORUVU.EXE, chosen with the real
# (X) mouse from its button's menu, is still the clock's after a click on another section's
# tab and back, and after the bar is closed and started again: the menu then offers the
# 24-hour clock, and ZORUVU.INI keeps "12" as the clock's parameter text.
# Needs DISPLAY (a 1024x768 screen without a window manager), WINEPREFIX and ZV_BIN
# (tools/test and tests/CMakeLists.txt provide them). Exit status 0 when every check passed,
# 1 otherwise; screenshots and logs go to the build folder under e2e_clock/.
set -uo pipefail
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/addinlib.sh"
e2e_setup e2e_clock

SCREEN_W=1024
COLUMN=41                   # the button column, the bar's width without the tab area
AWAY_X=500; AWAY_Y=700      # over nothing
IDM_ADDIN_FIRST=$(resource_id IDM_ADDIN_FIRST)
BAR_PID=

end_bar_on_exit

bar_wide() { bar_geometry && [ "$WIDTH" -gt $COLUMN ] && [ $((X + WIDTH)) -eq $SCREEN_W ]; }
section_is() { [ "$(ini_value Startup CurrentSection)" = "$1" ]; }
clock_param_is() { tr -d '\r' <"$INI" | grep -q "^ITEM0=clock\.kpx,$1,"; }
click_tab() {
    tab_centre "$1"
    xdotool mousemove "$TAB_CX" "$TAB_CY" click 1
}

# clock_entry WHAT: opens the clock button's menu with a right click and puts its own entry's
# text in ENTRY and its place in MENU_X, MENU_Y; gives up when there is none.
clock_entry() {
    local line
    xdotool mousemove $BTN_X "$(btn_y 0)" click 3
    if ! line=$(wine "$ZV_BIN/zvmenu.exe" -text "$IDM_ADDIN_FIRST" 5 2>"$OUT/zvmenu.err" </dev/null | tr -d '\r'); then
        shot nomenu
        fail "$1: no entry of the clock's own on its menu: $(cat "$OUT/zvmenu.err")  [$(basename "$SHOT")]"
        give_up
    fi
    read -r MENU_X MENU_Y ENTRY <<<"$line"
}

# expect_entry TEXT WHAT: the clock's menu offers TEXT; the menu then goes with Escape.
expect_entry() {
    clock_entry "$2"
    [ "$ENTRY" = "$1" ] && pass "$2: the clock's menu offers \"$ENTRY\"" ||
        fail "$2: the clock's menu offers \"$ENTRY\", expected \"$1\""
    xdotool key Escape
    xdotool mousemove $AWAY_X $AWAY_Y
}

if [ -z "$IDM_ADDIN_FIRST" ]; then
    fail "no IDM_ADDIN_FIRST in module/resource.h"
    exit 1
fi
no_bar_yet
printf '%s\r\n' \
    '[Startup]' 'AlwaysShowTab=TRUE' 'FloatStatus=FALSE' 'CurrentSection=0' \
    '[Section1]' 'ITEM0=clock.kpx,,Clock,,,0,0,0,-1,32,0' 'ITEM1=!' \
    '[Section2]' 'ITEM0=!' '[Section3]' 'ITEM0=!' '[Section4]' 'ITEM0=!' >"$INI"

xdotool mousemove $AWAY_X $AWAY_Y
start_bar ""
wait_for 20 "the bar with its tab area pinned" bar_wide || give_up
TAB_W=$((WIDTH - COLUMN)); TAB_X=$X

# ---- the 12-hour clock chosen from the menu -------------------------------------------------
clock_entry "the first menu"
[ "$ENTRY" = "12-&Hour Clock" ] || fail "the first menu offers \"$ENTRY\", expected \"12-&Hour Clock\""
xdotool mousemove "$MENU_X" "$MENU_Y" click 1
xdotool mousemove $AWAY_X $AWAY_Y
wait_for 5 "ZORUVU.INI keeps 12 as the clock's parameter text" clock_param_is 12 &&
    pass "the choice is in ZORUVU.INI at once: $(tr -d '\r' <"$INI" | grep '^ITEM0=clock')"

# ---- a section switch and back --------------------------------------------------------------
click_tab 1
wait_for 5 "CurrentSection=1 after a click on the Section 2 tab" section_is 1 || give_up
click_tab 0
wait_for 5 "CurrentSection=0 after a click on the Section 1 tab" section_is 0 || give_up
expect_entry "24-&Hour Clock" "after a section switch"

# ---- a restart ------------------------------------------------------------------------------
close_bar
start_bar "(again)"
wait_for 20 "the bar with its tab area pinned, again" bar_wide || give_up
expect_entry "24-&Hour Clock" "after a restart"
clock_param_is 12 && pass "ZORUVU.INI still keeps 12" || fail "the restart lost the clock's 12"
close_bar
finish

#!/usr/bin/env bash
# End to end: the real ZORUVU.EXE started the first time, with no ZORUVU.INI, says down its
# empty column what to do; once a program is dropped on it from another process the hint is
# gone and the column shows the new button alone.
# Needs DISPLAY (a 1024x768 screen without a window manager), WINEPREFIX and ZV_BIN
# (tools/test and tests/CMakeLists.txt provide them). Exit status 0 when every check passed,
# 1 otherwise; screenshots and logs go to the build folder under e2e_firststart/.
set -uo pipefail
source "$(dirname "$0")/lib.sh"
e2e_setup e2e_firststart

# Docked at the right edge, its column x 984 to 1020; the first button spans rows 34 to 70.
COL_L=984; COL_R=1020
BELOW_BUTTON=80; BOTTOM=740
BAR_PID=
PROBE_W=$(wine winepath -w "$ZV_BIN/zvprobe.exe" 2>/dev/null </dev/null | tr -d '\r')

end_bar_on_exit

bar_up() { [ -n "$(bar_xwindow)" ]; }
# ink SHOT: how many pixels of the column below the first button differ from its commonest
# colour (the bar's face), in INK.
ink() {
    local face
    face=$(pixels "$1" $COL_L $BELOW_BUTTON $COL_R $BOTTOM | sort | uniq -c | sort -rn | head -n 1 |
           awk '{ print $2 "," $3 "," $4 }')
    INK=$(other_than "$1" $COL_L $BELOW_BUTTON $COL_R $BOTTOM "$face")
}
hint_shown() { shot hint; ink "$SHOT"; [ "$INK" -ge 300 ]; }
column_plain() { shot plain; ink "$SHOT"; [ "$INK" -eq 0 ]; }
saved() { ini_value Section1 ITEM0 | grep -qiF "$PROBE_W"; }

[ -n "$PROBE_W" ] || { fail "winepath gave no Windows name for the probe"; exit 1; }
no_bar_yet
rm -f "$INI"
xdotool mousemove 500 700
start_bar "(no ZORUVU.INI: a first start)"
wait_for 20 "the bar on the screen" bar_up || give_up
wait_for 5 "the first-start hint down the empty column" hint_shown &&
    pass "the empty bar says what to do: $INK pixels of text down its column  [$(basename "$SHOT")]"

if wine "$ZV_BIN/zvdrop.exe" bar "$PROBE_W" >"$OUT/zvdrop.txt" 2>&1 </dev/null; then
    wait_for 10 "the dropped program saved as Section1's first item" saved || give_up
    wait_for 5 "the column plain below the new button" column_plain &&
        pass "after the drop the hint is gone  [$(basename "$SHOT")]"
else
    fail "zvdrop.exe could not drop on the bar: $(tr -d '\r' <"$OUT/zvdrop.txt")"
fi
close_bar
finish

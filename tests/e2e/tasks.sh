#!/usr/bin/env bash
# End to end: the task section of the real ZORUVU.EXE with the real (X) mouse through
# xdotool. The windows it lists belong to zvwindows.exe, another process, whose icon is
# solid magenta: every task button of its windows shows a magenta square, counted in the
# bar's column on screenshots.
#   - A click on the Tasks tab lists a shown, titled window; a window whose class KOVTASK.INI
#     masks, a dialog box without an owner ("#32770") and a window without a title get no
#     button. With the mask taken out of the file, "Reload Task Masks" lists the masked
#     window too.
#   - While the Tasks tab is shown, windows another program opens and closes get and lose
#     their buttons within two seconds without a click.
#   - A click on the button of a minimised window brings it back.
#   - With 70 such windows the section shows 64 buttons, and the bar still takes a click on a
#     user section's tab. No task reaches ZORUVU.INI.
#   - A task's menu copies it to Section 2 as an item of its program (zvprobe.exe, started
#     by hand), kept in ZORUVU.INI at once; a click on that item starts the program again.
# Needs DISPLAY (a 1024x768 screen without a window manager), WINEPREFIX and ZV_BIN
# (tools/test and tests/CMakeLists.txt provide them). Exit status 0 when every check passed,
# 1 otherwise; the bar's output and the screenshots go to the build folder under e2e_tasks/.
set -uo pipefail
source "$(dirname "$0")/lib.sh"
e2e_setup e2e_tasks

SCREEN_W=1024
COLUMN=41                   # the button column, the bar's width without the tab area
AWAY_X=500; AWAY_Y=700      # over nothing
ICON=6                      # DxpIcon: 11-pixel buttons, so 70 would fit on the screen
MAGENTA=255,0,255           # zvwindows.exe's icon (tests/helpers/zvwindows.h)
IDM_RELOADMASKS=$(resource_id IDM_RELOADMASKS)
TASKINI="$WINEPREFIX/drive_c/windows/KOVTASK.INI"   # beside ZORUVU.INI, where the bar reads it

BAR_PID=
WINDOWS_PIDS=()

cleanup() {
    local rc=$? p
    for p in "${WINDOWS_PIDS[@]}"; do kill "$p" 2>/dev/null || true; done
    end_bar_and_restore
    if [ -f "$OUT/KOVTASK.INI.before" ]; then
        mv -f "$OUT/KOVTASK.INI.before" "$TASKINI"
    else
        rm -f "$TASKINI"
    fi
    exit "$rc"
}
trap cleanup EXIT
trap 'exit 2' INT TERM

# windows NAME ARGS...: starts zvwindows.exe with ARGS and waits until its windows are shown
# (its ready file, $OUT/NAME.txt).
windows() {
    local name=$1 ready_w
    shift
    ready_w=$(wine winepath -w "$OUT/$name.txt" 2>/dev/null </dev/null | tr -d '\r')
    wine "$ZV_BIN/zvwindows.exe" -ready "$ready_w" -ms 100000 "$@" >>"$OUT/zvwindows.log" 2>&1 </dev/null &
    WINDOWS_PIDS+=($!)
    wait_for 30 "zvwindows.exe ($name) with its windows shown" test -s "$OUT/$name.txt" || give_up
}

# close_windows CLASS: WM_CLOSE to the zvwindows.exe that has a window of CLASS; waits for
# its end.
close_windows() {
    wine "$ZV_BIN/zvclose.exe" 10 "$1" >/dev/null 2>&1 </dev/null ||
        fail "zvclose.exe could not close the windows of class $1 (status $?)"
}

# window_state CLASS: "iconic=0|1 visible=0|1" of the window of that class.
window_state() { wine "$ZV_BIN/zvwindows.exe" -query "$1" 2>/dev/null </dev/null | tr -d '\r'; }
not_iconic() { [ "$(window_state ZvTaskMinimised)" = "iconic=0 visible=1" ]; }

bar_wide() { bar_geometry && [ "$WIDTH" -gt $COLUMN ] && [ $((X + WIDTH)) -eq $SCREEN_W ]; }

# task_buttons N: a screenshot shows N magenta task buttons in the column (RUNS, PIXELS).
task_buttons() {
    shot "buttons$1"
    read -r RUNS PIXELS < <(colour_runs "$SHOT" $((SCREEN_W - COLUMN)) 0 $((SCREEN_W - 1)) 767 "$MAGENTA")
    [ "$RUNS" -eq "$1" ]
}
# expect_buttons N SECONDS WHAT: waits for N task buttons; then a second screenshot must
# show them too (nothing was still being drawn).
expect_buttons() {
    local t0
    t0=$(now_ms)
    if wait_for "$2" "$3: $1 task buttons" task_buttons "$1"; then
        local ms=$(( $(now_ms) - t0 ))
        if task_buttons "$1"; then
            pass "$3: $1 task buttons, $PIXELS magenta pixels, within $ms ms  [$(basename "$SHOT")]"
            return 0
        fi
        fail "$3: $1 task buttons at first, then $RUNS  [$(basename "$SHOT")]"
    else
        log "      the last screenshot shows $RUNS  [$(basename "$SHOT")]"
    fi
    return 1
}
RUNS=0; PIXELS=0

click_tab() {
    tab_centre "$1"
    xdotool mousemove "$TAB_CX" "$TAB_CY" click 1
}
section_is() { [ "$(ini_value Startup CurrentSection)" = "$1" ]; }

no_bar_yet
[ -f "$TASKINI" ] && cp -p "$TASKINI" "$OUT/KOVTASK.INI.before"
if [ -z "$IDM_RELOADMASKS" ]; then
    fail "no IDM_RELOADMASKS in module/resource.h"
    exit 1
fi
printf '%s\r\n' \
    '[Startup]' 'AlwaysShowTab=TRUE' 'CurrentSection=0' "DxpIcon=$ICON" \
    '[Section1]' 'ITEM0=!' '[Section2]' 'ITEM0=!' '[Section3]' 'ITEM0=!' '[Section4]' 'ITEM0=!' >"$INI"
# Every probe started from here on, by hand or by the bar, notes its start in one log.
STARTLOG="$OUT/starts.txt"
STARTLOG_W=$(wine winepath -w "$STARTLOG" 2>/dev/null </dev/null | tr -d '\r')
export ZVPROBE_LOG="$STARTLOG_W" ZVPROBE_MS=60000
# Two class names, an empty piece and a trailing comma.
printf '%s\r\n' '[KOV Task Manager]' 'Mask=ZvOtherMasked,,ZvMasked,' >"$TASKINI"

# ---- one window listed, the masked one, the dialog box and the untitled one not ---------------
windows first -w ZvTaskShown "Task probe" -w ZvMasked "Masked probe" -d "Dialog probe" \
    -w ZvUntitled ""
T0=$SECONDS
xdotool mousemove $AWAY_X $AWAY_Y
start_bar ""
wait_for 20 "the bar with its tab area pinned" bar_wide || give_up
TAB_W=$((WIDTH - COLUMN)); TAB_X=$X
task_buttons 0 && pass "Section1 shows no task button" ||
    fail "$RUNS magenta buttons in Section1  [$(basename "$SHOT")]"

click_tab 5
wait_for 5 "CurrentSection=5 after a click on the Tasks tab" section_is 5
expect_buttons 1 10 "the Tasks tab: the shown window only; none for the masked class, the dialog box, the untitled window"

# The mask is what kept the masked window out: without it, "Reload Task Masks" lists it.
printf '%s\r\n' '[KOV Task Manager]' 'Mask=ZvOtherMasked' >"$TASKINI"
xdotool mousemove "$TAB_CX" "$TAB_CY" click 3
if menu_place "$IDM_RELOADMASKS" 5; then
    xdotool mousemove "$MENU_X" "$MENU_Y" click 1
    expect_buttons 2 10 "Reload Task Masks with ZvMasked out of the mask"
else
    shot nomenu
    fail "no Reload Task Masks entry on the tab's menu: $(tr -d '\r' <"$OUT/zvmenu.err")  [$(basename "$SHOT")]"
fi
xdotool mousemove $AWAY_X $AWAY_Y

# ---- the shown section follows the desktop without a click ----------------------------------
windows live -w ZvTaskLive "Live probe"
expect_buttons 3 2 "a window another program opens while the Tasks tab is shown, no click"
close_windows ZvTaskLive
expect_buttons 2 2 "that window closed, no click"
close_windows ZvTaskShown
expect_buttons 0 2 "the first program's two windows closed, no click"

# ---- a minimised window brought back ------------------------------------------------------
windows minimised -m ZvTaskMinimised "Minimised probe"
got=$(window_state ZvTaskMinimised)
[ "$got" = "iconic=1 visible=1" ] && pass "zvwindows.exe's window is minimised ($got)" ||
    fail "zvwindows.exe's window: $got, expected iconic=1 visible=1"
click_tab 5
if expect_buttons 1 10 "the Tasks tab again: only the minimised window"; then
    # The button's centre: 35 rows below the bar's top, (ICON + 5) / 2 into the button.
    xdotool mousemove $((SCREEN_W - COLUMN / 2)) $((Y + 35 + (ICON + 5) / 2)) click 1
    t0=$(now_ms)
    wait_for 5 "the minimised window brought back by a click on its button" not_iconic &&
        pass "a click on its button brings the minimised window back within $(( $(now_ms) - t0 )) ms ($(window_state ZvTaskMinimised))"
fi
xdotool mousemove $AWAY_X $AWAY_Y
close_windows ZvTaskMinimised

# ---- 70 windows: 64 buttons, and the bar goes on ----------------------------------------------
windows seventy -n 70 ZvTaskMany "Task probe"
click_tab 5
expect_buttons 64 20 "70 windows"
click_tab 1
wait_for 5 "CurrentSection=1 after a click on the Section 2 tab" section_is 1 &&
    expect_buttons 0 5 "then the Section 2 tab"
xdotool mousemove $AWAY_X $AWAY_Y
close_windows ZvTaskMany

n=$(grep -c 'probe' "$INI")
[ "$n" = 0 ] && pass "ZORUVU.INI holds no task" || fail "ZORUVU.INI names a task window $n times"

# ---- Copy To from a task's menu: an item of the program that starts it again ------------------
# zvprobe.exe, started here as any program would be, is then the only task; each start of it
# adds a line to the start log.
IDM_BTN_COPYTO2=$(resource_id IDM_BTN_COPYTO2)
wine "$ZV_BIN/zvprobe.exe" >>"$OUT/zvprobe.log" 2>&1 </dev/null &
WINDOWS_PIDS+=($!)
wait_for 20 "zvprobe.exe started by hand" bash -c "[ \$(tr -d '\r' <'$STARTLOG' 2>/dev/null | grep -c '^pid=') -ge 1 ]" || give_up
click_tab 5
FIRST_BUTTON_Y=$((Y + 35 + (ICON + 5) / 2))
probe_listed() { shot probetask; [ "$(probe_blue_in "$SHOT" $((SCREEN_W - COLUMN)) $((Y + 35)) $((SCREEN_W - 1)) $((Y + 35 + ICON + 5)))" -gt 0 ]; }
wait_for 10 "zvprobe.exe's window as the first task" probe_listed || give_up
xdotool mousemove $((SCREEN_W - COLUMN / 2)) $FIRST_BUTTON_Y click 3
if menu_place -opener "$IDM_BTN_COPYTO2" 5; then
    xdotool mousemove "$MENU_X" "$MENU_Y" click 1
fi
if menu_place "$IDM_BTN_COPYTO2" 5; then
    shot copyto
    pass "the task's menu has Copy To, Section 2  [$(basename "$SHOT")]"
    xdotool mousemove "$MENU_X" "$MENU_Y" click 1 mousemove $AWAY_X $AWAY_Y
else
    shot nomenu
    fail "no Copy To, Section 2 (command $IDM_BTN_COPYTO2) on the task's menu: $(tr -d '\r' <"$OUT/zvmenu.err")  [$(basename "$SHOT")]"
    give_up
fi
copied() { ini_value Section2 ITEM0 | grep -qi 'zvprobe\.exe'; }
wait_for 5 "Section 2's first item the probe's program, in ZORUVU.INI at once" copied &&
    pass "Copy To made Section 2's item: $(ini_value Section2 ITEM0)"
click_tab 1
wait_for 5 "CurrentSection=1 after a click on the Section 2 tab" section_is 1 || give_up
xdotool mousemove $((SCREEN_W - COLUMN / 2)) $FIRST_BUTTON_Y click 1 mousemove $AWAY_X $AWAY_Y
two_starts() { [ "$(tr -d '\r' <"$STARTLOG" | grep -c '^pid=')" -ge 2 ]; }
wait_for 10 "a click on the copied item starting the probe again" two_starts &&
    pass "a click on the copied item starts the program: $(tr -d '\r' <"$STARTLOG" | tail -n 1)"
wine "$ZV_BIN/zvclose.exe" 5 ZvProbeClass >/dev/null 2>&1 </dev/null
wine "$ZV_BIN/zvclose.exe" 5 ZvProbeClass >/dev/null 2>&1 </dev/null

close_bar
log "time taken: $((SECONDS - T0)) s"
finish

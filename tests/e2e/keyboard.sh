#!/usr/bin/env bash
# End to end: the real ZORUVU.EXE from the keyboard alone, with real keys (xdotool), while
# another program's window (zvwindows.exe) has the keyboard.
#   - Ctrl+Alt+K brings the bar up: it takes the keyboard, its tab area shows and the first
#     button wears the focus ring; Down Down Enter starts the third item's program.
#   - Shift+F10 opens the focused button's menu; Ctrl+Page Down shows the next section; a
#     letter goes to the item it starts and Enter starts that one; Escape gives the keyboard
#     back to the window that had it.
#   - Another process reads each button's description as its window text and from the
#     accessibility layer as a push button's name, and each tab's section name.
#   - A hotkey chosen on the window page of the settings (Ctrl+Alt+J) is kept in ZORUVU.INI
#     and brings the bar up after a restart; the old one no longer does.
# Needs DISPLAY (a 1024x768 screen without a window manager), WINEPREFIX and ZV_BIN
# (tools/test and tests/CMakeLists.txt provide them). Exit status 0 when every check passed,
# 1 otherwise; screenshots and logs go to the build folder under e2e_keyboard/.
set -uo pipefail
source "$(dirname "$0")/lib.sh"
e2e_setup e2e_keyboard

SCREEN_W=1024
COLUMN=41                   # the button column, the bar's width without the tab area
BTN_LEFT=984; BTN_TOP=34; BTN_STEP=36
AWAY_X=500; AWAY_Y=700      # over nothing
TARGET=ZvKeyTarget          # the class of the window that has the keyboard first
BAR_CLASS=ZORUvulikClass
ROLE_PUSHBUTTON=43; ROLE_CLIENT=10
IDM_SETTINGS=$(resource_id IDM_SETTINGS)
IDM_BTN_DELETE=$(resource_id IDM_BTN_DELETE)
HUB=$(resource_id IDC_DEF_WINDOW)
TOPMOST=$(resource_id IDC_DEF_TOPMOST)
HOTKEYBOX=$(resource_id IDC_DEF_HOTKEY)
for v in IDM_SETTINGS IDM_BTN_DELETE HUB TOPMOST HOTKEYBOX; do
    if [ -z "${!v}" ]; then
        fail "no id for $v in module/resource.h"
        exit 1
    fi
done

RECORD="$OUT/probe.txt"
STARTLOG="$OUT/starts.txt"
{ read -r PROBE_W; read -r RECORD_W; read -r STARTLOG_W; } < <(
    wine winepath -w "$ZV_BIN/zvprobe.exe" "$RECORD" "$STARTLOG" 2>/dev/null </dev/null | tr -d '\r')
if [ -z "${STARTLOG_W:-}" ]; then
    fail "winepath gave no Windows names for the probe and its files"
    exit 1
fi

BAR_PID=
WINDOWS_PID=
cleanup() {
    local rc=$?
    [ -n "$WINDOWS_PID" ] && kill "$WINDOWS_PID" 2>/dev/null
    close_programs 'zvprobe\.exe$'
    end_bar_and_restore
    exit "$rc"
}
trap cleanup EXIT
trap 'exit 2' INT TERM

fore() { wine "$ZV_BIN/zvkeys.exe" -fore 2>/dev/null </dev/null | tr -d '\r'; }
fore_is() { [[ "$(fore)" == "class=$1 "* ]]; }
bar_wide() { bar_geometry && [ "$WIDTH" -gt $COLUMN ] && [ $((X + WIDTH)) -eq $SCREEN_W ]; }
bar_narrow() { bar_geometry && [ "$WIDTH" -eq $COLUMN ]; }
btn_top() { echo $((BTN_TOP + $1 * BTN_STEP)); }
# ring_on N: a screenshot shows the focus ring on button N: the ring's top row, two pixels
# inside the button, is the selection colour across (RING_PIXELS of the 33 ring pixels).
ring_on() {
    shot "ring$1"
    local y=$(( $(btn_top "$1") + 2 ))
    RING_PIXELS=$(same_as "$SHOT" $((BTN_LEFT + 2)) $y $((BTN_LEFT + 34)) $y "$HIGHLIGHT")
    [ "$RING_PIXELS" -ge 30 ]
}
started() { [ "$(starts)" -ge "$1" ]; }
record_has() { tr -d '\r' <"$RECORD" 2>/dev/null | grep -q "^cmdline=.*$1"; }
# give_target: a click on the other program's window (zvwindows puts it at 40,40, 240 by
# 120) gives it the keyboard.
click_target() {
    xdotool mousemove 150 90 click 1 mousemove $AWAY_X $AWAY_Y
    fore_is "$TARGET"
}
give_target() { wait_for 10 "the other program's window has the keyboard" click_target; }
hotkey() {
    xdotool key "$1"
    wait_for 10 "$2: the bar has the keyboard" fore_is "$BAR_CLASS"
}

HIGHLIGHT=$(wine "$ZV_BIN/zvkeys.exe" -colour 2>/dev/null </dev/null | tr -d '\r')
[[ "$HIGHLIGHT" =~ ^[0-9]+,[0-9]+,[0-9]+$ ]] || { fail "zvkeys.exe gave no selection colour"; exit 1; }

# ---- 1. four probe items in Section1, one in Section2; the tab area not pinned ----------------

no_bar_yet
item() { echo "$PROBE_W,$1,$1,C:\\windows,,0,0,0,0,32,0"; }
printf '%s\r\n' \
    '[Startup]' 'AlwaysShowTab=FALSE' 'FloatStatus=FALSE' 'CurrentSection=0' \
    '[Section1]' "ITEM0=$(item alpha)" "ITEM1=$(item bravo)" "ITEM2=$(item charlie)" \
    "ITEM3=$(item delta)" 'ITEM4=!' \
    '[Section2]' "ITEM0=$(item echo)" 'ITEM1=!' '[Section3]' 'ITEM0=!' '[Section4]' 'ITEM0=!' >"$INI"
export ZVPROBE_OUT="$RECORD_W" ZVPROBE_LOG="$STARTLOG_W" ZVPROBE_MS=30000

READY_W=$(wine winepath -w "$OUT/target.txt" 2>/dev/null </dev/null | tr -d '\r')
wine "$ZV_BIN/zvwindows.exe" -ready "$READY_W" -ms 600000 -w "$TARGET" "Keyboard target" \
    >>"$OUT/zvwindows.log" 2>&1 </dev/null &
WINDOWS_PID=$!
wait_for 30 "the other program's window shown" test -s "$OUT/target.txt" || give_up
xdotool mousemove $AWAY_X $AWAY_Y
start_bar "with four items"
wait_for 20 "the bar at the right edge, its tab area hidden" bar_narrow || give_up
give_target || give_up

# ---- 2. the hotkey, Down Down Enter ----------------------------------------------------------

hotkey ctrl+alt+k "Ctrl+Alt+K" || give_up
pass "Ctrl+Alt+K: the bar has the keyboard"
wait_for 5 "the tab area shown with the hotkey" bar_wide && pass "the tab area shows ($WIDTH pixels wide)"
wait_for 5 "the focus ring on the first button" ring_on 0 &&
    pass "the first button wears the focus ring ($RING_PIXELS pixels)  [$(basename "$SHOT")]"
ring_on 1 && fail "the second button wears a ring too  [$(basename "$SHOT")]"
xdotool key Down Down
wait_for 5 "the focus ring on the third button after Down Down" ring_on 2 &&
    pass "Down Down: the third button wears the ring  [$(basename "$SHOT")]"
xdotool key Return
if wait_for 15 "a program started by Enter" started 1; then
    record_has charlie && pass "Enter started the third item's program (charlie)" ||
        fail "Enter started $(kv "$RECORD" cmdline), not charlie"
fi

# ---- 3. Shift+F10, Ctrl+Page Down, a letter, Escape ----------------------------------------

close_programs 'zvprobe\.exe$'
give_target || give_up
hotkey ctrl+alt+k "Ctrl+Alt+K again" || give_up
xdotool key shift+F10
if menu_place "$IDM_BTN_DELETE" 5; then
    shot menu
    pass "Shift+F10 opened the focused button's menu (its Delete at $MENU_X,$MENU_Y)  [$(basename "$SHOT")]"
    xdotool key Escape
else
    fail "Shift+F10 opened no button menu: $(tr -d '\r' <"$OUT/zvmenu.err")"
fi
xdotool key ctrl+Next
wait_for 5 "Ctrl+Page Down shows Section2" eval '[ "$(ini_value Startup CurrentSection)" = 1 ]' &&
    pass "Ctrl+Page Down: Section2 shown (kept in ZORUVU.INI)"
wait_for 5 "the focus ring on Section2's first button" ring_on 0 &&
    pass "the focus is on Section2's first button  [$(basename "$SHOT")]"
xdotool key ctrl+Prior
wait_for 5 "Ctrl+Page Up shows Section1 again" eval '[ "$(ini_value Startup CurrentSection)" = 0 ]'
xdotool key d
wait_for 5 "the letter d goes to delta, the fourth button" ring_on 3 &&
    pass "the letter d: the fourth button (delta) wears the ring  [$(basename "$SHOT")]"
xdotool key Escape
wait_for 10 "Escape gives the keyboard back" fore_is "$TARGET" &&
    pass "Escape: the other program's window has the keyboard again"
wait_for 5 "the ring gone once the keyboard went" eval '! ring_on 3' && pass "the focus ring is gone"

# ---- 4. names for screen readers ----------------------------------------------------------

wine "$ZV_BIN/zvkeys.exe" -names "$BAR_CLASS" 2>"$OUT/zvkeys.err" </dev/null | tr -d '\r' >"$OUT/names.txt"
names_ok=1
for d in alpha bravo charlie delta; do
    line=$(grep -m1 "^Button|$d|" "$OUT/names.txt")
    if [ -z "$line" ]; then
        fail "no button window reads \"$d\" from another process"; names_ok=0; continue
    fi
    IFS='|' read -r _ text msg acc role <<<"$line"
    # Windows' accessibility layer has a proxy for the standard button class that reports a
    # push button; Wine's reports every such window as a client area (role 10), by name.
    [ "$msg" = "$d" ] && [ "$acc" = "$d" ] && { [ "$role" = $ROLE_PUSHBUTTON ] || [ "$role" = $ROLE_CLIENT ]; } ||
        { fail "button \"$d\": WM_GETTEXT \"$msg\", accessible name \"$acc\", role $role"; names_ok=0; }
    ROLE=$role
done
[ $names_ok = 1 ] && pass "each button reads as its description, and the accessibility layer names it so (role $ROLE)"
for n in 1 2 3 4; do
    grep -q "^ZORUVUTabClass|Section $n|" "$OUT/names.txt" ||
        fail "no tab window reads \"Section $n\" (see names.txt)"
done
grep -q "^ZORUVUTabClass|Section 4|" "$OUT/names.txt" && pass "the tabs read as their sections' names"

# ---- 5. another hotkey from the settings, after a restart ------------------------------------

xdotool mousemove $((BTN_LEFT + 10)) 700 click 3
if ! menu_place "$IDM_SETTINGS" 5; then
    fail "no Settings entry on the bar's menu: $(tr -d '\r' <"$OUT/zvmenu.err")"
    give_up
fi
xdotool mousemove "$MENU_X" "$MENU_Y" click 1
ctl_xy() {
    local r
    r=$(wine "$ZV_BIN/zvctl.exe" "$1" "$2" 10 2>"$OUT/zvctl.err" </dev/null | tr -d '\r') || return 1
    read -r L T R B <<<"$r"
    CX=$(( (L + R) / 2 )); CY=$(( (T + B) / 2 ))
}
ctl_xy "$HUB" "$HUB" || { fail "the settings did not open"; give_up; }
xdotool mousemove $CX $CY click 1
ctl_xy "$TOPMOST" "$HOTKEYBOX" || { fail "the window page has no hotkey box"; give_up; }
xdotool mousemove $CX $CY click 1
xdotool key ctrl+alt+j
shot hotkey-box
xdotool key Return
ctl_xy "$HUB" 1 || { fail "the hub did not come back after the window page"; give_up; }
xdotool mousemove $CX $CY click 1 mousemove $AWAY_X $AWAY_Y
wait_for 10 "ZORUVU.INI keeps the new hotkey" eval '[ "$(ini_value Startup HotKey)" = Ctrl+Alt+J ]' &&
    pass "ZORUVU.INI [Startup] HotKey=Ctrl+Alt+J"

close_bar
start_bar "again"
wait_for 20 "the bar back at the right edge" bar_narrow || give_up
give_target || give_up
# Modifiers as RegisterHotKey takes them: Alt 1, Ctrl 2.
hotkey_free() { wine "$ZV_BIN/zvkeys.exe" -free 3 "$1" >/dev/null 2>&1 </dev/null; }
hotkey_free 75 && pass "after the restart Ctrl+Alt+K is free again" ||
    fail "after the restart Ctrl+Alt+K is still held"
hotkey_free 74 && fail "after the restart nobody holds Ctrl+Alt+J" ||
    pass "after the restart the bar holds Ctrl+Alt+J"
hotkey ctrl+alt+j "after the restart, Ctrl+Alt+J" && pass "after the restart Ctrl+Alt+J brings the bar up"
xdotool key Escape
wait_for 10 "Escape gives the keyboard back" fore_is "$TARGET"

close_bar
[ "$FAILS" -eq 0 ] && log "all checks passed" || log "$FAILS check(s) failed; screenshots in $OUT"
[ "$FAILS" -eq 0 ]

#!/usr/bin/env bash
# End to end: the bar's own add-ins (clock, meter, drop target) on the real ZORUVU.EXE, next to
# a recorder add-in and three that fault: in KPXInit (access violation), in KPXPaint (divide
# by zero) and in KPXCommand (stack overflow, on a click with the real mouse). The clock's
# face must change from one second to the next; two files dropped on the drop target must
# put both paths on the clipboard; the faults must leave the bar running, the other buttons
# answering, each faulted button with its red cross, the user told once per add-in, and
# ZORUVU.INI byte for byte as the bar itself wrote it before.
#
# Needs DISPLAY (a 1024x768 screen without a window manager), WINEPREFIX and ZV_BIN
# (tools/test and tests/CMakeLists.txt provide them). Exit status 0 when every check
# passed, 1 otherwise. Screenshots and logs are kept under build/e2e_addins/.
set -uo pipefail
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/addinlib.sh"
e2e_setup e2e_addins

CLOCK=0 METER=1 DROP=2 GOOD=3 F_INIT=4 F_PAINT=5 F_COMMAND=6

BAR_PID=
LOG="$OUT/calls.log"
for f in good f_init f_paint f_command; do
    cp -f "$ZV_BIN/zvrec.kpx" "$OUT/$f.kpx"
done
printf 'one\r\n' >"$OUT/first file.txt"
printf 'two\r\n' >"$OUT/second.txt"
{ read -r GOOD_W; read -r INIT_W; read -r PAINT_W; read -r COMMAND_W; read -r LOG_W;
  read -r FIRST_W; read -r SECOND_W; } < <(
    wine winepath -w "$OUT/good.kpx" "$OUT/f_init.kpx" "$OUT/f_paint.kpx" "$OUT/f_command.kpx" \
        "$LOG" "$OUT/first file.txt" "$OUT/second.txt" 2>/dev/null </dev/null | tr -d '\r')
if [ -z "${SECOND_W:-}" ]; then
    fail "winepath gave no Windows names for the add-ins and files"
    exit 1
fi
export ZV_ADDIN_LOG="$LOG_W"

cleanup() {
    local rc=$?
    end_bar_and_restore
    exit "$rc"
}
trap cleanup EXIT
trap 'exit 2' INT TERM

# ---- helpers -------------------------------------------------------------------------------

# face_hash I FILE: a digest of button I's face in the screenshot.
face_hash() {
    local b
    b=($(face_box "$1"))
    pixels "$2" "${b[@]}" | md5sum | cut -d' ' -f1
}

CLOCK_BEFORE=
clock_changed() {
    shot clock
    [ "$(face_hash $CLOCK "$SHOT")" != "$CLOCK_BEFORE" ]
}
good_clicks() { [ -f "$LOG" ] && tr -d '\r' <"$LOG" | grep -c '^good.kpx KPXCommand 0 0$' || echo 0; }
two_good_clicks() { [ "$(good_clicks)" -ge 2 ]; }
one_good_click() { [ "$(good_clicks)" -ge 1 ]; }
CLIP_WANT=$(printf '%s\r\n%s' "$FIRST_W" "$SECOND_W")
clipboard_has_both() {
    [ "$(wine "$ZV_BIN/zvclip.exe" 2>/dev/null </dev/null)" = "$CLIP_WANT" ]
}
bar_up() { [ -n "$(bar_xwindow)" ]; }

# ---- 1. settings, and ZORUVU.INI as the bar writes it ------------------------------------

no_bar_yet
printf '%s\r\n' \
    '[Startup]' 'AlwaysShowTab=FALSE' 'FloatStatus=FALSE' 'CurrentSection=0' \
    '[Section1]' \
    'ITEM0=clock.kpx,,Clock,,,0,0,0,-1,32,0' \
    'ITEM1=meter.kpx,,Meter,,,0,0,0,-1,32,0' \
    'ITEM2=clipdrop.kpx,,Drop,,,0,0,0,-1,32,0' \
    "ITEM3=$GOOD_W,click=1,Good,,,0,0,0,-1,32,0" \
    "ITEM4=$INIT_W,fault=init:av,Init,,,0,0,0,-1,32,0" \
    "ITEM5=$PAINT_W,fault=paint:div,Paint,,,0,0,0,-1,32,0" \
    "ITEM6=$COMMAND_W,fault=command:stack,Command,,,0,0,0,-1,32,0" \
    'ITEM7=!' '[Section2]' 'ITEM0=!' '[Section3]' 'ITEM0=!' '[Section4]' 'ITEM0=!' >"$INI"

# A first run only lets the bar write the file in its own form; its faults are not looked at.
xdotool mousemove 500 700
start_bar "(first run: the settings file in the bar's own form)"
wait_for 20 "the bar on the screen" bar_up || give_up
close_bar
[ -n "${BAR_PID:-}" ] && give_up
cp -f "$INI" "$OUT/ZORUVU.INI.written"
rm -f "$LOG"

# ---- 2. the second run: the faults at start-up ---------------------------------------------

start_bar "(second run)"
wait_for 20 "the bar on the screen" bar_up || give_up
take_notice "a notice of the first faulted add-in" || give_up
take_notice "a notice of the second faulted add-in" || give_up
got=$(echo $NOTICES | tr ' ' '\n' | sort | tr '\n' ' ')
[ "$got" = "f_init.kpx f_paint.kpx " ] && pass "told of f_init.kpx and f_paint.kpx, once each" ||
    fail "the notices named [$got], expected [f_init.kpx f_paint.kpx ]"
kill -0 "$BAR_PID" 2>/dev/null && pass "the bar runs on after the faults in KPXInit and KPXPaint" ||
    give_up

# ---- 3. the clock ticks ------------------------------------------------------------------

shot clock-before
CLOCK_BEFORE=$(face_hash $CLOCK "$SHOT")
wait_for 5 "the clock's face changes within a few seconds" clock_changed &&
    pass "the clock's face changed  [$(basename "$SHOT")]"

# ---- 4. two files dropped on the drop target -----------------------------------------------

if wine "$ZV_BIN/zvdrop.exe" $DROP "$FIRST_W" "$SECOND_W" >"$OUT/zvdrop.txt" 2>&1 </dev/null; then
    wait_for 10 "both paths on the clipboard, one per line" clipboard_has_both &&
        pass "the clipboard holds both paths, one per line"
else
    fail "zvdrop.exe could not drop on the drop target: $(tr -d '\r' <"$OUT/zvdrop.txt")"
fi

# ---- 5. a click on the recorder, then on the add-in that faults in KPXCommand ------------------

xdotool mousemove $BTN_X "$(btn_y $GOOD)" click 1
wait_for 10 "the recorder gets the click" one_good_click && pass "the recorder got KPXCommand (0, 0)"
xdotool mousemove $BTN_X "$(btn_y $F_COMMAND)" click 1
NOTICES=
take_notice "a notice of the add-in that faulted on its click" &&
    { [ "$NOTICES" = " f_command.kpx" ] && pass "told of f_command.kpx" ||
          fail "the notice named [$NOTICES], expected f_command.kpx"; }
kill -0 "$BAR_PID" 2>/dev/null && pass "the bar runs on after the stack overflow in KPXCommand" ||
    give_up
xdotool mousemove $BTN_X "$(btn_y $GOOD)" click 1
wait_for 10 "the recorder gets a second click after the fault" two_good_clicks &&
    pass "the other buttons still answer"
grep -q '^f_command.kpx KPXCommand' <(tr -d '\r' <"$LOG") && pass "f_command.kpx did get the click"
xdotool mousemove $BTN_X "$(btn_y $F_COMMAND)" click 1
# Another click on it: nothing is called and nobody is told again (the recorder's click
# after it shows the bar took the click in order).
xdotool mousemove $BTN_X "$(btn_y $GOOD)" click 1
wait_for 10 "a third recorder click" bash -c "[ \$(tr -d '\r' <'$LOG' | grep -c '^good.kpx KPXCommand 0 0$') -ge 3 ]"
n=$(tr -d '\r' <"$LOG" | grep -c '^f_command.kpx KPXCommand')
[ "$n" = 1 ] && pass "the faulted add-in was not called again" || fail "f_command.kpx got $n commands"
notice_gone && pass "no second notice" || fail "a second notice came for the same add-in"

# ---- 6. the faces --------------------------------------------------------------------------

shot faces
for i in $F_INIT $F_PAINT $F_COMMAND; do
    n=$(red_in $i "$SHOT")
    [ "$n" -ge 40 ] && pass "button $i shows the faulted face ($n red pixels)" ||
        fail "button $i has $n red pixels, expected the faulted face  [$(basename "$SHOT")]"
done
for i in $CLOCK $METER $DROP $GOOD; do
    n=$(red_in $i "$SHOT")
    [ "$n" -eq 0 ] && pass "button $i is not marked faulted" || fail "button $i has $n red pixels  [$(basename "$SHOT")]"
done

# ---- 7. the settings file ------------------------------------------------------------------

cmp -s "$INI" "$OUT/ZORUVU.INI.written" && pass "ZORUVU.INI unchanged while the bar runs" ||
    fail "ZORUVU.INI changed while the bar ran"
close_bar
cmp -s "$INI" "$OUT/ZORUVU.INI.written" && pass "ZORUVU.INI byte for byte as before after the bar closed" ||
    { fail "ZORUVU.INI differs after the bar closed"; diff <(tr -d '\r' <"$OUT/ZORUVU.INI.written") <(tr -d '\r' <"$INI"); }
finish

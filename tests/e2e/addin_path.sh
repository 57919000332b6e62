#!/usr/bin/env bash
# End to end: an add-in in folders with Japanese names (three bytes a character in UTF-8),
# its full path 200 bytes and more, on the real ZORUVU.EXE (whose code page is UTF-8). The
# item is read from ZORUVU.INI; the add-in must be loaded (its KPXInit called), paint its
# red face on the button and be kept in the file under its whole name.
#
# Needs DISPLAY (a 1024x768 screen without a window manager), WINEPREFIX and ZV_BIN
# (tools/test and tests/CMakeLists.txt provide them). Exit status 0 when every check passed,
# 1 otherwise. The screenshot and the add-in's log are kept under build/e2e_addin_path/.
set -uo pipefail
source "$(dirname "$0")/lib.sh"
e2e_setup e2e_addin_path

SCREEN_W=1024
BAR_PID=
LOG="$OUT/calls.log"
FOLDER='日本語の道具箱'                 # 7 characters, 21 bytes
# Windows sees the Unix root as drive Z: (Wine's default).
win_name() { printf 'Z:%s' "$1" | tr '/' '\\'; }
DIR="$OUT"
while [ "$(printf '%s' "$(win_name "$DIR/deep.kpx")" | wc -c)" -lt 200 ]; do
    DIR="$DIR/$FOLDER"
done
mkdir -p "$DIR" && cp -f "$ZV_BIN/zvrec.kpx" "$DIR/deep.kpx" || { fail "no copy of the add-in"; exit 1; }
KPX_W=$(win_name "$DIR/deep.kpx")
BYTES=$(printf '%s' "$KPX_W" | wc -c)
log "the add-in at $BYTES bytes: $KPX_W"
export ZV_ADDIN_LOG
ZV_ADDIN_LOG=$(win_name "$LOG")

cleanup() {
    local rc=$?
    end_bar_and_restore
    exit "$rc"
}
trap cleanup EXIT
trap 'exit 2' INT TERM

bar_up() { [ -n "$(bar_xwindow)" ]; }
logged() { [ -f "$LOG" ] && tr -d '\r' <"$LOG" | grep -q "^deep.kpx $1"; }
loaded() { logged KPXInit; }
painted() { logged KPXPaint; }
# Pure red pixels in the bar's column.
red_pixels() {
    convert "$1" -crop "140x300+$((SCREEN_W - 140))+0" +repage -depth 8 txt:- |
        grep -c '(255,0,0)'
}
face_red() { shot face; [ "$(red_pixels "$SHOT")" -gt 0 ]; }

no_bar_yet
printf '%s\r\n' '[Startup]' 'AlwaysShowTab=FALSE' 'FloatStatus=FALSE' 'CurrentSection=0' \
    '[Section1]' "ITEM0=$KPX_W,paint=0xFF0000,Deep,,,0,0,0,-1,32,0" 'ITEM1=!' \
    '[Section2]' 'ITEM0=!' '[Section3]' 'ITEM0=!' '[Section4]' 'ITEM0=!' >"$INI"
xdotool mousemove 500 700
start_bar ""
wait_for 30 "the bar on the screen" bar_up || give_up
wait_for 10 "the add-in at $BYTES bytes loaded (KPXInit)" loaded &&
    pass "the add-in at $BYTES bytes was loaded"
wait_for 10 "the add-in asked to paint (KPXPaint)" painted &&
    pass "the add-in painted its face"
wait_for 5 "its red face on the button" face_red &&
    pass "its face is on the button ($(red_pixels "$SHOT") red pixels)  [$(basename "$SHOT")]"
close_bar
if grep -qF -- "ITEM0=$KPX_W," "$INI"; then
    pass "ZORUVU.INI keeps the add-in's whole name"
else
    fail "ZORUVU.INI lost the add-in's name: $(grep -a ITEM0 "$INI" | head -n 1)"
fi
finish

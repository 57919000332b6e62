#!/usr/bin/env bash
# End to end: the real ZORUVU.EXE on a screen of 144 and of 192 DPI (Wine's LogPixels, in a
# prefix of its own: every program of a prefix sees it). Its button column is 41 pixels at
# 96 DPI scaled (62, 82), and the face of an item whose icon file has a 32-pixel red image
# and a 48-pixel blue one is drawn from the blue one, 48 (and 64) pixels square, with no red.
# A screenshot of each goes to the build folder under e2e_dpi/ (bar-144.png, bar-192.png).
# On each screen the dialogs' size previews are checked too, by test_faces.exe run there.
# Needs DISPLAY (a 1024x768 screen without a window manager), WINEPREFIX and ZV_BIN
# (tools/test and tests/CMakeLists.txt provide them). Exit status 0 when every check passed,
# 1 otherwise.
set -uo pipefail
source "$(dirname "$0")/lib.sh"
e2e_setup e2e_dpi
source "$(dirname "$0")/../../tools/common.sh"

SCREEN_W=1024
BAR_PID=
export WINEPREFIX
WINEPREFIX="$(cd "$ZV_BIN/.." && pwd)/wineprefix-dpi"
INI="$WINEPREFIX/drive_c/windows/ZORUVU.INI"

cleanup() {
    local rc=$?
    end_bar_and_restore
    wineserver -k 2>/dev/null || true
    exit "$rc"
}
trap cleanup EXIT
trap 'exit 2' INT TERM

log "a prefix of its own: $WINEPREFIX"
zv_prefix
zv_unmanaged
python3 "$(dirname "$0")/../helpers/solidicon.py" "$OUT/sizes.ico" FF0000 0000FF
{ read -r PROBE_W; read -r ICO_W; } < <(
    wine winepath -w "$ZV_BIN/zvprobe.exe" "$OUT/sizes.ico" 2>/dev/null </dev/null | tr -d '\r')
[ -n "${ICO_W:-}" ] || { fail "winepath gave no Windows names"; exit 1; }

bar_up() { [ -n "$(bar_xwindow)" ]; }
column_is() { bar_geometry && [ "$WIDTH" = "$1" ] && [ $((X + WIDTH)) -eq $SCREEN_W ]; }
# face_box SHOT: the bounding box and count of pure blue and of pure red pixels in the
# column, into BOX ("x0 y0 x1 y1"), BLUE and RED.
face_box() {
    read -r BLUE RED BOX < <(convert "$1" -crop "140x200+$((SCREEN_W - 140))+0" +repage -depth 8 txt:- |
        sed -n 's/^\([0-9]*\),\([0-9]*\): *(\([0-9]*\),\([0-9]*\),\([0-9]*\)[,)].*/\1 \2 \3 \4 \5/p' |
        awk -v off=$((SCREEN_W - 140)) '
            $3 == 0 && $4 == 0 && $5 == 255 { b++; x = $1 + off
                if (b == 1 || x < x0) x0 = x; if (x > x1) x1 = x
                if (b == 1 || $2 < y0) y0 = $2; if ($2 > y1) y1 = $2 }
            $3 == 255 && $4 == 0 && $5 == 0 { r++ }
            END { print b + 0, r + 0, x0 + 0, y0 + 0, x1 + 0, y1 + 0 }')
}
face_drawn() { shot "face$DPI"; face_box "$SHOT"; [ "$BLUE" -gt 0 ]; }

no_bar_yet
for DPI in 144 192; do
    COLUMN=$(( (41 * DPI + 48) / 96 ))
    FACE=$(( (32 * DPI + 48) / 96 ))
    wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$DPI" /f >/dev/null 2>&1 </dev/null
    wineserver -k 2>/dev/null || true
    wineserver -w 2>/dev/null || true
    printf '%s\r\n' '[Startup]' 'AlwaysShowTab=FALSE' 'CurrentSection=0' \
        '[Section1]' "ITEM0=$PROBE_W,,Probe,,$ICO_W,0,0,0,0,32,0" 'ITEM1=!' \
        '[Section2]' 'ITEM0=!' '[Section3]' 'ITEM0=!' '[Section4]' 'ITEM0=!' >"$INI"
    xdotool mousemove 500 700
    start_bar "at $DPI DPI"
    wait_for 30 "$DPI DPI: the bar on the screen" bar_up || give_up
    wait_for 5 "$DPI DPI: the button column $COLUMN pixels wide at the right edge" column_is "$COLUMN" &&
        pass "$DPI DPI: the column is $WIDTH pixels wide (41 at 96 DPI)"
    if wait_for 5 "$DPI DPI: the item's face drawn" face_drawn; then
        read -r x0 y0 x1 y1 <<<"$BOX"
        w=$((x1 - x0 + 1)); h=$((y1 - y0 + 1))
        if [ "$w" = "$FACE" ] && [ "$h" = "$FACE" ] && [ "$BLUE" = $((FACE * FACE)) ] && [ "$RED" = 0 ]; then
            pass "$DPI DPI: the face is ${w}x${h}, all from the icon's 48-pixel image ($BLUE blue, no red)  [$(basename "$SHOT")]"
        else
            fail "$DPI DPI: the face is ${w}x${h} with $BLUE blue and $RED red pixels; expected ${FACE}x${FACE}, all blue  [$(basename "$SHOT")]"
        fi
    fi
    cp -f "$SHOT" "$OUT/bar-$DPI.png"
    close_bar
    # The dialogs' size previews on this screen, where the system's icons are scaled too.
    if (cd "$ZV_BIN" && wine ./test_faces.exe \
            --gtest_filter=FaceTest.SizePreviewsShowTheWholeIconAtTheScreensDpi) \
            >"$OUT/previews-$DPI.log" 2>&1 </dev/null &&
        grep -q '^\[  PASSED  \] 1 test' "$OUT/previews-$DPI.log"; then
        pass "$DPI DPI: the size previews show the whole icon"
    else
        fail "$DPI DPI: a size preview is not the whole icon  [$OUT/previews-$DPI.log]"
    fi
done
finish

#!/usr/bin/env bash
# End to end: the settings dialog of the real ZORUVU.EXE with the real (X) mouse and keys
# through xdotool.
#   - The bar's menu opens the settings; its Window button opens the window page, a click
#     on "Dock at the left edge" and Return (OK) move the bar to the left screen edge at
#     once, with its pinned tab area now right of the buttons; closing the settings writes
#     PlaceLeftSide=TRUE to ZORUVU.INI.
#   - The icons page shows one button design at a time: clicks on the picker's up arrow
#     bring the next designs into view, drawn as the bar draws its buttons (pixels read);
#     OK gives the bar's buttons that design at once, and ZORUVU.INI has it after the
#     settings close.
# Controls of the dialogs are found by zvctl.exe (their screen rectangles), menu entries by
# zvmenu.exe. Needs DISPLAY (a 1024x768 screen without a window manager), WINEPREFIX and
# ZV_BIN (tools/test and tests/CMakeLists.txt provide them). Exit status 0 when every check
# passed, 1 otherwise; the bar's output and the screenshots go to the build folder under
# e2e_settings/.
set -uo pipefail
source "$(dirname "$0")/lib.sh"
e2e_setup e2e_settings

SCREEN_W=1024
COLUMN=41                   # the button column, the bar's width without the tab area
BTN_TOP=34; BTN_BOTTOM=70   # the probe's button, first in the column (bar top at -1)
MENU_Y=400                  # a right click on the column here (bare bar) opens the menu
WHITE=255,255,255; BLACK=0,0,0; GREY=127,127,127; LTGRAY=192,192,192
TAB0_RED=192,0,0            # the chip of the selected tab (section 1)
PROBE_ICON_MIN=100

# Command and control ids as the program's resource header has them.
rid() {
    awk -v n="$1" '$1 == "#define" && $2 == n { print $3 }' \
        "$(dirname "$0")/../../module/resource.h" 2>/dev/null
}
IDM_SETTINGS=$(rid IDM_SETTINGS)
HUB=$(rid IDC_DEF_WINDOW)           # the hub's window button; also what marks the hub
ICONS=$(rid IDC_DEF_ICONS)
TOPMOST=$(rid IDC_DEF_TOPMOST)      # marks the window page
LEFTSIDE=$(rid IDC_DEF_LEFTSIDE)
DESIGN=$(rid IDC_DEF_DESIGN)        # the button design picker; marks the icons page
for v in IDM_SETTINGS HUB ICONS TOPMOST LEFTSIDE DESIGN; do
    if [ -z "${!v}" ]; then
        fail "no id for $v in module/resource.h"
        exit 1
    fi
done

BAR_PID=

cleanup() {
    local rc=$?
    close_programs 'zvprobe\.exe$'
    end_bar_and_restore
    exit "$rc"
}
trap cleanup EXIT
trap 'exit 2' INT TERM

# With its tab area at the right screen edge, the tabs left of the column.
bar_wide_right() { bar_geometry && [ "$WIDTH" -gt $COLUMN ] && [ $((X + WIDTH)) -eq $SCREEN_W ]; }
bar_wide_left() { bar_geometry && [ "$WIDTH" -gt $COLUMN ] && [ "$X" -eq 0 ]; }

# ctl MARKER CONTROL: the control's screen rectangle in L T R B and its centre in CX CY.
ctl() {
    local r
    r=$(wine "$ZV_BIN/zvctl.exe" "$1" "$2" 10 2>"$OUT/zvctl.err" </dev/null | tr -d '\r') || return 1
    read -r L T R B <<<"$r"
    [[ "${L:-}" =~ ^-?[0-9]+$ && "${B:-}" =~ ^-?[0-9]+$ ]] || return 1
    CX=$(( (L + R) / 2 )); CY=$(( (T + B) / 2 ))
}
# click_ctl MARKER CONTROL WHAT: a real click on the control's centre.
click_ctl() {
    if ! ctl "$1" "$2"; then
        shot "no-$2"
        fail "$3: control $2 not found: $(tr -d '\r' <"$OUT/zvctl.err")  [$(basename "$SHOT")]"
        give_up
    fi
    xdotool mousemove "$CX" "$CY" click 1
}
dialog_gone() { wine "$ZV_BIN/zvctl.exe" -gone "$1" 10 >/dev/null 2>&1 </dev/null; }
top_index() { wine "$ZV_BIN/zvctl.exe" -top "$1" "$2" 2>/dev/null </dev/null | tr -d '\r'; }

# open_settings X: a right click on the bar's column at X opens the menu; its Settings entry
# is clicked.
open_settings() {
    xdotool mousemove "$1" $MENU_Y click 3
    if ! menu_place "$IDM_SETTINGS" 5; then
        shot nomenu
        fail "no Settings entry (command $IDM_SETTINGS) on the bar's menu: $(tr -d '\r' <"$OUT/zvmenu.err")  [$(basename "$SHOT")]"
        give_up
    fi
    xdotool mousemove "$MENU_X" "$MENU_Y" click 1
}

# ---- 1. a bar at the right edge, its tab area pinned, the probe's button in Section1 ----------

{ read -r PROBE_W; } < <(wine winepath -w "$ZV_BIN/zvprobe.exe" 2>/dev/null </dev/null | tr -d '\r')
[ -n "${PROBE_W:-}" ] || { fail "winepath gave no Windows name for the probe"; exit 1; }
no_bar_yet
printf '%s\r\n' \
    '[Startup]' 'AlwaysShowTab=TRUE' 'PlaceLeftSide=FALSE' 'ButtonDesign=0' 'CurrentSection=0' \
    '[Section1]' "ITEM0=$PROBE_W,,Probe,,,0,0,0,0,32,0" 'ITEM1=!' \
    '[Section2]' 'ITEM0=!' '[Section3]' 'ITEM0=!' '[Section4]' 'ITEM0=!' >"$INI"

T0=$SECONDS
xdotool mousemove 500 700
start_bar ""
wait_for 20 "the bar at the right edge with its tab area" bar_wide_right || give_up
TABW=$((WIDTH - COLUMN))
pass "the bar is at x $X, $WIDTH wide (tab area $TABW) after $((SECONDS - T0)) s"
COL_LEFT=$((X + TABW))
# The window is placed before its first paint: the icon is awaited on the screen.
probe_icon_right() {
    shot start
    n=$(probe_blue_in "$SHOT" $COL_LEFT $BTN_TOP $((SCREEN_W - 1)) $BTN_BOTTOM)
    [ "$n" -ge $PROBE_ICON_MIN ]
}
wait_for 10 "the probe's icon in the column at x $COL_LEFT.. (at least $PROBE_ICON_MIN pixels)" probe_icon_right &&
    pass "the probe's icon is in the column at x $COL_LEFT..  [$(basename "$SHOT")]" ||
    log "$n pixels of the probe's icon in the column  [$(basename "$SHOT")]"

# ---- 2. the window page: dock at the left edge ---------------------------------------------

open_settings $((COL_LEFT + 20))
click_ctl "$HUB" "$HUB" "the hub's Window button"
click_ctl "$TOPMOST" "$LEFTSIDE" "the window page's left edge box"
shot window-page
# Keyboard input follows the pointer, which is on the page: Return is its default button.
xdotool key Return
wait_for 10 "the bar at the left edge as the window page closes" bar_wide_left || give_up
pass "with the settings still open the bar moved to x 0, $WIDTH wide"
[ "$WIDTH" -eq $((TABW + COLUMN)) ] && pass "the tab area kept its width" ||
    fail "the bar is $WIDTH wide, expected $((TABW + COLUMN))"
ctl "$HUB" 1 || { fail "the hub did not come back after the window page"; give_up; }
[ -z "$(ini_value Startup PlaceLeftSide | grep -x TRUE)" ] &&
    pass "ZORUVU.INI does not have the side yet" ||
    fail "ZORUVU.INI has PlaceLeftSide=TRUE before the settings closed"
click_ctl "$HUB" 1 "the hub's Close button"
dialog_gone "$HUB" && pass "the settings closed" || { fail "the settings are still shown"; give_up; }
wait_for 3 "PlaceLeftSide=TRUE saved" ini_is Startup PlaceLeftSide TRUE
got=$(ini_value Startup PlaceLeftSide)
[ "$got" = TRUE ] && pass "ZORUVU.INI [Startup] PlaceLeftSide=TRUE" ||
    fail "ZORUVU.INI [Startup] PlaceLeftSide=$got, expected TRUE"
bar_geometry && [ "$X" -eq 0 ] && pass "the bar stays at x 0" || fail "the bar is at x ${X:-?}, expected 0"

# The whole bar moved: the buttons in the column at x 0..40, the tabs and the clip right of
# them, nothing left at the right edge.
shot left
n=$(probe_blue_in "$SHOT" 0 $BTN_TOP $((COLUMN - 1)) $BTN_BOTTOM)
[ "$n" -ge $PROBE_ICON_MIN ] && pass "the probe's icon is in the column at x 0..40  [$(basename "$SHOT")]" ||
    fail "$n pixels of the probe's icon at x 0..40; at least $PROBE_ICON_MIN expected  [$(basename "$SHOT")]"
red=$(pixels "$SHOT" $COLUMN 35 $((COLUMN + TABW - 1)) 300 | awk -v c="$TAB0_RED" '($1 "," $2 "," $3) == c { n++ } END { print n + 0 }')
[ "$red" -gt 0 ] && pass "the selected tab's chip is at x $COLUMN.., right of the buttons ($red pixels)" ||
    fail "no chip of the selected tab at x $COLUMN..$((COLUMN + TABW - 1))  [$(basename "$SHOT")]"
n=$(other_than "$SHOT" $COLUMN 0 $((COLUMN + TABW - 1)) 33 "$(pix "$SHOT" 20 500)")
[ "$n" -gt 0 ] && pass "the clip is drawn above the tabs" || fail "nothing drawn where the clip should be  [$(basename "$SHOT")]"
n=$(probe_blue_in "$SHOT" $((SCREEN_W - TABW - COLUMN)) 0 $((SCREEN_W - 1)) 200)
[ "$n" -eq 0 ] && pass "nothing of the bar is left at the right edge" ||
    fail "$n pixels of the probe's icon still at the right edge  [$(basename "$SHOT")]"

# ---- 3. the icons page: the design picker, scrolled with the mouse -------------------------

# sample_at TOP: the pixels that tell the designs apart, in SHOT. The picker's one entry is
# 32 by 32 inside the list's frame; the sample is drawn 2 pixels inside the entry: its top
# row and the row below, 5 pixels from its left.
sample_pixels() {
    local f=$(( (B - T - 32) / 2 ))
    EX=$((L + f)); EY=$((T + f))
    FILL=$(pix "$SHOT" "$EX" "$EY")
    ROW0=$(pix "$SHOT" $((EX + 7)) $((EY + 2)))
    ROW1=$(pix "$SHOT" $((EX + 7)) $((EY + 3)))
}
# design_value: the design the picker shows. Its entries run from the highest design down
# (its up arrow raises the number), so the top entry's index counts from design 3.
design_value() {
    local top
    top=$(top_index "$DESIGN" "$DESIGN")
    [[ "$top" =~ ^[0-9]+$ ]] && echo $((3 - top))
}
# design_shows N: the picker shows design N and the sample drawn looks like design N.
design_shows() {
    [ "$(design_value)" = "$1" ] || return 1
    shot "design$1"
    sample_pixels
    [ "$FILL" = "$LTGRAY" ] || return 1
    case $1 in
    0) [ "$ROW0" = "$BLACK" ] && [ "$ROW1" = "$WHITE" ] ;;
    1) [ "$ROW0" = "$BLACK" ] && [ "$ROW1" = "$GREY" ] ;;
    2) [ "$ROW0" = "$WHITE" ] && [ "$ROW1" = "$GREY" ] ;;
    3) [ "$ROW0" = "$GREY" ] && [ "$ROW1" = "$WHITE" ] ;;
    esac
}
show_sample() { log "      entry at ($EX,$EY): fill $FILL, top row $ROW0, next row $ROW1  [$(basename "$SHOT")]"; }

open_settings 20
click_ctl "$HUB" "$ICONS" "the hub's Icons button"
if ! ctl "$DESIGN" "$DESIGN"; then
    fail "the icons page's design picker not found: $(tr -d '\r' <"$OUT/zvctl.err")"
    give_up
fi
[ $((B - T)) -ge 32 ] && [ $((B - T)) -le 38 ] && pass "the design picker is $((B - T)) pixels high: one entry" ||
    fail "the design picker is $((B - T)) pixels high; one 32-pixel entry expected"
for d in 0 1 2 3; do
    if [ "$d" -gt 0 ]; then
        # The scroll bar's up arrow, the upper half of the bar at the list's right: like
        # every spinner's, it raises the number.
        f=$(( (B - T - 32) / 2 ))
        xdotool mousemove $((R - f - 6)) $((T + f + 4)) click 1
    fi
    if wait_for 5 "button design $d in view" design_shows "$d"; then
        pass "design $d shows in the picker, drawn as the bar draws it  [$(basename "$SHOT")]"
    else
        show_sample
    fi
done
[ "$(design_value)" = 3 ] || give_up
# Back to design 2 with the down arrow, then OK.
f=$(( (B - T - 32) / 2 ))
xdotool mousemove $((R - f - 6)) $((B - f - 4)) click 1
wait_for 5 "button design 2 in view again" design_shows 2 && pass "the down arrow brings design 2 back" || show_sample
xdotool key Return
ctl "$HUB" 1 || { fail "the hub did not come back after the icons page"; give_up; }

# The bar's button takes design 2 at once: its top row is white (engraved), not black.
button_engraved() {
    shot bar-design2
    [ "$(pix "$SHOT" 6 $BTN_TOP)" = "$WHITE" ] && [ "$(pix "$SHOT" 6 $((BTN_TOP + 1)))" = "$GREY" ]
}
wait_for 5 "the bar's button in design 2 while the settings are open" button_engraved &&
    pass "the bar's button shows design 2 at once  [$(basename "$SHOT")]" ||
    log "      pixels at (6,$BTN_TOP), (6,$((BTN_TOP + 1))): $(pix "$SHOT" 6 $BTN_TOP) $(pix "$SHOT" 6 $((BTN_TOP + 1)))"
click_ctl "$HUB" 1 "the hub's Close button"
dialog_gone "$HUB" || { fail "the settings are still shown"; give_up; }
wait_for 3 "ButtonDesign=2 saved" ini_is Startup ButtonDesign 2
got=$(ini_value Startup ButtonDesign)
[ "$got" = 2 ] && pass "ZORUVU.INI [Startup] ButtonDesign=2" ||
    fail "ZORUVU.INI [Startup] ButtonDesign=$got, expected 2"

# ---- 4. close ----------------------------------------------------------------------------------

close_bar
cp -f "$INI" "$OUT/ZORUVU.INI.after" 2>/dev/null
got=$(ini_value Startup PlaceLeftSide)
[ "$got" = TRUE ] && pass "after the bar closed ZORUVU.INI still has PlaceLeftSide=TRUE" ||
    fail "after the bar closed ZORUVU.INI has PlaceLeftSide=$got"
log "time taken: $((SECONDS - T0)) s"
finish

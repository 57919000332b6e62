#!/usr/bin/env bash
# End to end: the tab area of the real ZORUVU.EXE with the real (X) mouse through xdotool.
# Usage: tabs.sh [left]: with "left" the bar is docked at the left screen edge
# (PlaceLeftSide=TRUE), else at the right.
#   - The pointer coming over the bar widens it by the tab area: right-docked on its left,
#     the bar's right edge staying at the screen's; left-docked at x 41, the bar at x 0. The
#     pointer leaving it narrows it again within two ticks of the one-second timer.
#   - Every tab shows its name, turned to run downwards: dark text pixels inside each tab,
#     over a longer run for "Section 1" than for "Tasks".
#   - A click on the clip pins the area (AlwaysShowTab=TRUE in ZORUVU.INI): it stays after
#     the pointer has left; a second click unpins it and it goes.
#   - A click on the History tab shows the history (CurrentSection=4).
#   - A right click on a tab while section 2 ("Section 3") is shown opens the section menu
#     with its entry for section 2 (the command that would show the section already shown)
#     greyed and the other section entries not; its "Section 1" entry then shows section 0.
# Needs DISPLAY (a 1024x768 screen without a window manager), WINEPREFIX and ZV_BIN
# (tools/test and tests/CMakeLists.txt provide them). Exit status 0 when every check passed,
# 1 otherwise; the bar's output and the screenshots go to the build folder under e2e_tabs/
# (e2e_tabs_left/).
set -uo pipefail
source "$(dirname "$0")/lib.sh"

SCREEN_W=1024
COLUMN=41                   # the button column, the bar's width without the tab area
ON_Y=400                    # over the bar's background, in the column
AWAY_X=500; AWAY_Y=400      # over nothing
HIDE_S=3                    # two timer ticks and some slack
SECTION_CHIP=128,0,128      # the Tasks tab's chip while another section is shown
IDM_SECTION1=$(resource_id IDM_SECTION1)
# The section menu's entries that switch sections: Section 1 to 4, History, Tasks.
SECTION_IDS="$(resource_id IDM_SECTION1) $(resource_id IDM_SECTION2) $(resource_id IDM_SECTION3)
    $(resource_id IDM_SECTION4) $(resource_id IDM_HISTORY) $(resource_id IDM_TASKS)"
GREYED_ID=$(resource_id IDM_SECTION3)   # 2069 + 2, with section 2 shown

if [ "${1:-right}" = left ]; then
    e2e_setup e2e_tabs_left
    LEFT=TRUE
    ON_X=20
    # Docked at x 0 and 41 wide; with the tab area right of the column.
    bar_narrow() { bar_geometry && [ "$WIDTH" -eq $COLUMN ] && [ "$X" -eq 0 ]; }
    bar_wide()   { bar_geometry && [ "$WIDTH" -gt $COLUMN ] && [ "$X" -eq 0 ]; }
    COLUMN_X=0                  # where the button column starts while the tab area shows
else
    e2e_setup e2e_tabs
    LEFT=FALSE
    ON_X=1010
    bar_narrow() { bar_geometry && [ "$WIDTH" -eq $COLUMN ] && [ "$X" -eq $((SCREEN_W - COLUMN)) ]; }
    # Wider, with its right edge still at the screen's: the tab area lies left of the column.
    bar_wide()   { bar_geometry && [ "$WIDTH" -gt $COLUMN ] && [ $((X + WIDTH)) -eq $SCREEN_W ]; }
    COLUMN_X=$((SCREEN_W - COLUMN))
fi

BAR_PID=

cleanup() {
    local rc=$?
    xdotool key Escape >/dev/null 2>&1 || true
    end_bar_and_restore
    exit "$rc"
}
trap cleanup EXIT
trap 'exit 2' INT TERM

pinned()   { [ "$(ini_value Startup AlwaysShowTab)" = TRUE ]; }
unpinned() { [ "$(ini_value Startup AlwaysShowTab)" = FALSE ]; }
section_is() { [ "$(ini_value Startup CurrentSection)" = "$1" ]; }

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

# away_and_narrow WHAT: the pointer leaves the bar; the tab area must go within HIDE_S
# seconds. The time it took is in HIDE_MS.
away_and_narrow() {
    local t0
    xdotool mousemove $AWAY_X $AWAY_Y
    t0=$(now_ms)
    wait_for $HIDE_S "$1" bar_narrow || return 1
    HIDE_MS=$(( $(now_ms) - t0 ))
}

# dark_rows FILE X0 Y0 X1 Y1: "PIXELS ROWS" of the rectangle's dark (text) pixels: how many,
# and over how many rows from the first to the last that has one.
dark_rows() {
    convert "$1" -crop "$(($4 - $2 + 1))x$(($5 - $3 + 1))+$2+$3" +repage -depth 8 txt:- |
        sed -n 's/^[0-9]*,\([0-9]*\): *(\([0-9]*\),\([0-9]*\),\([0-9]*\)[,)].*/\1 \2 \3 \4/p' |
        awk '$2 < 64 && $3 < 64 && $4 < 64 { n++; if (!f++) first = $1; last = $1 }
             END { print n + 0, n ? last - first + 1 : 0 }'
}

# tabs_drawn: a screenshot shows the tab area drawn: the Tasks chip in it, and the name of
# each tab in its tab. Each name starts 20 rows below its tab's top, inside the 2-pixel
# outline, and is clipped 3 rows above the tab's bottom; the bottom rows, where the next
# tab's outline bends, are left out.
tabs_drawn() {
    local i top n rows short=0
    shot widened
    IN_TABS=$(same_as "$SHOT" $TAB_X 0 $((TAB_X + TAB_W - 1)) 767 "$SECTION_CHIP")
    NAMES=""
    for i in 0 1 2 3 4 5; do
        top=$((Y + 35 + i * TAB_H))
        read -r n rows < <(dark_rows "$SHOT" $((TAB_X + 3)) $((top + 20)) $((TAB_X + TAB_W - 4)) $((top + TAB_H - 8)))
        NAMES="$NAMES $n/$rows"
        eval "NAME_ROWS_$i=$rows"
        [ "$n" -ge 20 ] || short=1
    done
    [ "$IN_TABS" -gt 0 ] && [ $short = 0 ]
}

no_bar_yet
printf '%s\r\n' \
    '[Startup]' 'AlwaysShowTab=FALSE' 'CurrentSection=0' "PlaceLeftSide=$LEFT" \
    '[Section1]' 'ITEM0=!' '[Section2]' 'ITEM0=!' '[Section3]' 'ITEM0=!' '[Section4]' 'ITEM0=!' >"$INI"

xdotool mousemove $AWAY_X $AWAY_Y
start_bar "(PlaceLeftSide=$LEFT)"
wait_for 20 "the bar, 41 pixels wide at its edge" bar_narrow || give_up
pass "the bar starts without its tab area: x $X, width $WIDTH"

# ---- over and away ------------------------------------------------------------------------
widen || give_up
TAB_W=$((WIDTH - COLUMN))
if [ $LEFT = TRUE ]; then TAB_X=$COLUMN; else TAB_X=$X; fi

# ---- the tab area drawn: the Tasks chip and the names ----------------------------------------
TAB_H=$(( (HEIGHT - Y - 35) / 6 ))
if wait_for 5 "the tab area drawn: the Tasks chip and every tab's name (at least 20 dark pixels)" tabs_drawn; then
    pass "over the bar: x $X, width $WIDTH; the tab area ($TAB_W pixels) at x $TAB_X, its Tasks chip there ($IN_TABS pixels)  [$(basename "$SHOT")]"
    in_column=$(same_as "$SHOT" $COLUMN_X 0 $((COLUMN_X + COLUMN - 1)) 767 "$SECTION_CHIP")
    [ "$in_column" -eq 0 ] && pass "no Tasks chip in the column at x $COLUMN_X" ||
        fail "$in_column pixels of the Tasks chip in the column at x $COLUMN_X  [$(basename "$SHOT")]"
    # The names differ: "Section 1" runs over more rows than "Tasks".
    if [ "$NAME_ROWS_0" -gt "$NAME_ROWS_5" ]; then
        pass "every tab ($TAB_H pixels high) shows its name (dark pixels/rows, tab 0 to 5:$NAMES)"
    else
        fail "\"Section 1\" should run over more rows than \"Tasks\" (dark pixels/rows, tab 0 to 5:$NAMES)  [$(basename "$SHOT")]"
    fi
else
    log "      Tasks chip pixels at x $TAB_X..$((TAB_X + TAB_W - 1)): $IN_TABS; dark pixels/rows, tab 0 to 5:$NAMES  [$(basename "$SHOT")]"
fi

away_and_narrow "the tab area gone after the pointer left" &&
    pass "the pointer away: the tab area goes within $HIDE_MS ms, the bar is $WIDTH pixels wide at x $X again"

# ---- the clip -----------------------------------------------------------------------------
CLIP_X=$((TAB_X + TAB_W / 2)); CLIP_Y=15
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
away_and_narrow "the unpinned tab area gone after the pointer left" &&
    pass "unpinned, the tab area goes within $HIDE_MS ms once the pointer has left"

# ---- the History tab ----------------------------------------------------------------------
widen || give_up
tab_centre 4
xdotool mousemove "$TAB_CX" "$TAB_CY" click 1
if wait_for 5 "CurrentSection=4 after a click on the History tab" section_is 4; then
    shot history
    pass "the History tab shows the history  [$(basename "$SHOT")]"
fi

# ---- the section menu of a tab --------------------------------------------------------------
tab_centre 2
xdotool mousemove "$TAB_CX" "$TAB_CY" click 1
wait_for 5 "CurrentSection=2 after a click on the Section 3 tab" section_is 2 || give_up
tab_centre 0
xdotool mousemove "$TAB_CX" "$TAB_CY" click 3
states=""
for id in $SECTION_IDS; do
    if ! st=$(wine "$ZV_BIN/zvmenu.exe" -state "$id" 5 2>"$OUT/zvmenu.err" </dev/null | tr -d '\r'); then
        shot nomenu
        fail "no entry $id on the tab's menu: $(tr -d '\r' <"$OUT/zvmenu.err")  [$(basename "$SHOT")]"
        give_up
    fi
    read -r mx my state l t r b <<<"$st"
    states="$states $id:$state"
    [ "$id" = "$GREYED_ID" ] && { GREY_RECT="$l $t $((r - 1)) $((b - 1))"; }
    [ "$id" = "$IDM_SECTION1" ] && { S1_X=$mx; S1_Y=$my; S1_RECT="$l $t $((r - 1)) $((b - 1))"; }
    if [ "$id" = "$GREYED_ID" ]; then [ "$state" = grayed ]; else [ "$state" = enabled ]; fi ||
        fail "entry $id of the section menu is $state"
done
shot menu
# What a person sees: the greyed entry's text has no black pixel, an enabled one's has.
# shellcheck disable=SC2086
black_grey=$(same_as "$SHOT" $GREY_RECT 0,0,0)
# shellcheck disable=SC2086
black_s1=$(same_as "$SHOT" $S1_RECT 0,0,0)
if [ "$black_grey" -eq 0 ] && [ "$black_s1" -gt 0 ]; then
    pass "with section 2 shown a tab's menu greys $GREYED_ID only:$states; its text has no black pixel ($black_s1 in Section 1's)  [$(basename "$SHOT")]"
else
    fail "black text pixels: $black_grey in entry $GREYED_ID (none expected), $black_s1 in entry $IDM_SECTION1 (some expected):$states  [$(basename "$SHOT")]"
fi
xdotool mousemove "$S1_X" "$S1_Y" click 1
wait_for 5 "CurrentSection=0 after the menu's Section 1 entry" section_is 0 &&
    pass "the menu's Section 1 entry shows the first section"
xdotool mousemove $AWAY_X $AWAY_Y

close_bar
finish

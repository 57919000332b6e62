#!/usr/bin/env bash
# End to end: the real ZORUVU.EXE clicked with the real (X) mouse through xdotool. A click
# on a button starts its program (zvprobe.exe records how it was started), Alt with a click
# opens the item's properties and starts nothing, and the started program shows in the history section, chosen from the
# bar's menu with the mouse. What the bar shows is read back from screenshots of the root
# window, what it stores from ZORUVU.INI after it was closed.
#
# Needs DISPLAY (a 1024x768 screen without a window manager), WINEPREFIX and ZV_BIN
# (tools/test and tests/CMakeLists.txt provide them). Exit status 0 when every check
# passed, 1 otherwise. Screenshots, the probe's records and the bar's output are kept in
# the build folder (next to $ZV_BIN) under e2e_click_bar/.
set -uo pipefail
source "$(dirname "$0")/lib.sh"
e2e_setup e2e_click_bar

# The bar with default settings on the 1024x768 screen: docked at x 983, top at -1, so
# screen y = client y - 1. Its button column starts at client y 35; a spacer takes 16 rows
# (DxpSpace) from client (1,36); a button for a 32-pixel icon is 37 by 37, centred in the
# column at client x 1, its icon drawn 2 pixels inside.
BTN_LEFT=984; BTN_RIGHT=1020                # x of every button and spacer
SPACER_TOP=35; SPACER_BOTTOM=50             # Section1's spacer, first in the column
USER_TOP=51;  USER_BOTTOM=87                # the probe's button below it
HIST_TOP=34;  HIST_BOTTOM=70                # the history's only button, first in the column
BELOW_TOP=$((HIST_BOTTOM + 1)); BELOW_BOTTOM=200   # below it the history shows bare bar
FACE_X=1002;  FACE_Y=400                    # a point of bare bar, far below every button
CLICK_X=1002; CLICK_Y=$(( (USER_TOP + USER_BOTTOM) / 2 ))
# Clicks that follow each other quickly land 8 pixels apart on the button, outside the
# double-click rectangle (4 by 4): each is a click of its own, never a double click.
ALT_CLICK_X=$((CLICK_X - 8)); NEXT_CLICK_X=$((CLICK_X + 8))
LOGO_X=1003;  LOGO_Y=20                     # a right click here opens the bar's menu
LTGRAY=192,192,192                          # a spacer's face
PROBE_ICON_MIN=100  # of the 128 title-bar pixels of the probe's 32-pixel icon (tools/genart.py)

# The menu command that shows the history (2073), as the program's resource header has it.
IDM_HISTORY=$(awk '$1 == "#define" && $2 == "IDM_HISTORY" { print $3 }' \
    "$(dirname "$0")/../../module/resource.h" 2>/dev/null)
# The probe's window class (tests/helpers/zvprobe.h).
PROBE_CLASS=ZvProbeClass

BAR_PID=

# ---- the probe's traces ------------------------------------------------------------

RECORD="$OUT/probe.txt"        # the latest probe's start record
STARTLOG="$OUT/starts.txt"     # one line per probe started
{ read -r PROBE_W; read -r RECORD_W; read -r STARTLOG_W; } < <(
    wine winepath -w "$ZV_BIN/zvprobe.exe" "$RECORD" "$STARTLOG" 2>/dev/null </dev/null | tr -d '\r')
if [ -z "$IDM_HISTORY" ]; then
    fail "no IDM_HISTORY in module/resource.h"
    exit 1
fi
if [ -z "${PROBE_W:-}" ] || [ -z "${RECORD_W:-}" ] || [ -z "${STARTLOG_W:-}" ]; then
    fail "winepath gave no Windows names for the probe and its files"
    exit 1
fi

# record_value KEY: a value of the probe's start record.
record_value() { kv "$RECORD" "$1"; }

probe_pids() { program_pids 'zvprobe\.exe$'; }
no_probe_runs() { [ -z "$(probe_pids)" ]; }

cleanup() {
    local rc=$?
    xdotool keyup alt mouseup 1 >/dev/null 2>&1 || true
    close_programs 'zvprobe\.exe$'
    end_bar_and_restore
    exit "$rc"
}
trap cleanup EXIT
trap 'exit 2' INT TERM

# ---- screenshots and pixels ----------------------------------------------------------

probe_blue() { probe_blue_in "$@"; }

# ---- waiting ----------------------------------------------------------------------------

# The bar is mapped and shows Section1: the spacer, then the probe's button with its icon.
# Leaves the screenshot in SHOT.
bar_shows_user_section() {
    [ -n "$(bar_xwindow)" ] || return 1
    shot user
    [ "$(pix "$SHOT" "$CLICK_X" $(( (SPACER_TOP + SPACER_BOTTOM) / 2 )))" = "$LTGRAY" ] &&
        [ "$(probe_blue "$SHOT" $BTN_LEFT $USER_TOP $BTN_RIGHT $USER_BOTTOM)" -ge $PROBE_ICON_MIN ]
}

# The bar shows the history: the probe's icon at the top of the column, nothing below it.
bar_shows_history() {
    shot history
    [ "$(probe_blue "$SHOT" $BTN_LEFT $HIST_TOP $BTN_RIGHT $SPACER_BOTTOM)" -ge $PROBE_ICON_MIN ] &&
        [ "$(other_than "$SHOT" $BTN_LEFT $BELOW_TOP $BTN_RIGHT $BELOW_BOTTOM "$FACE")" -eq 0 ]
}

record_written() { [ -s "$RECORD" ]; }

# ---- 1. settings: Section1 holds a spacer, then the probe -----------------------------

no_bar_yet
# The probe: parameters "one two", started in C:\windows, shown normally, a 32-pixel button.
printf '%s\r\n' \
    '[Startup]' 'AlwaysShowTab=FALSE' 'MaxHistory=10' 'CurrentSection=0' \
    '[Section1]' 'ITEM0=,,,,,-1,0,0,0,-1,0' "ITEM1=$PROBE_W,one two,Probe,C:\\windows,,0,0,0,0,32,0" 'ITEM2=!' \
    '[Section2]' 'ITEM0=!' '[Section3]' 'ITEM0=!' '[Section4]' 'ITEM0=!' >"$INI"

# ---- 2. start; wait until the bar shows its user section ------------------------------

T0=$SECONDS
xdotool mousemove 500 700
# The probes inherit these through the bar. They live long enough that a probe started by
# mistake is still running when it is looked for; the test closes each one itself.
export ZVPROBE_OUT="$RECORD_W" ZVPROBE_LOG="$STARTLOG_W" ZVPROBE_MS=30000
start_bar ""
wait_for 20 "the bar on the screen with a spacer and the probe's button below it" \
    bar_shows_user_section || give_up
pass "the bar shows Section1 after $((SECONDS - T0)) s: a spacer, then the probe's icon  [$(basename "$SHOT")]"
START_SHOT=$SHOT
FACE=$(pix "$START_SHOT" $FACE_X $FACE_Y)
log "the bar's face colour: $FACE"
n=$(probe_blue "$START_SHOT" $BTN_LEFT $HIST_TOP $BTN_RIGHT $SPACER_BOTTOM)
[ "$n" -eq 0 ] && pass "no probe icon above the probe's button (rows $HIST_TOP..$SPACER_BOTTOM)" ||
    fail "$n pixels of the probe icon's blue in rows $HIST_TOP..$SPACER_BOTTOM, where the spacer is  [$(basename "$START_SHOT")]"
n=$(other_than "$START_SHOT" $BTN_LEFT $BELOW_TOP $BTN_RIGHT $BELOW_BOTTOM "$FACE")
[ "$n" -gt 0 ] && pass "the probe's button reaches below row $BELOW_TOP" ||
    fail "rows $BELOW_TOP..$BELOW_BOTTOM are bare bar; the probe's button should reach to row $USER_BOTTOM  [$(basename "$START_SHOT")]"

# ---- 3. a click starts the probe as the item says ----------------------------------------

xdotool mousemove $CLICK_X $CLICK_Y click 1
if wait_for 10 "the probe's start record after a click on its button" record_written; then
    cp -f "$RECORD" "$OUT/probe1.txt"
    want="\"$PROBE_W\" one two"
    got=$(record_value cmdline)
    [ "$got" = "$want" ] && pass "command line: $got" || fail "command line: [$got], expected [$want]"
    got=$(record_value cwd)
    [ "${got,,}" = 'c:\windows' ] && pass "working directory: $got" || fail "working directory: [$got], expected [C:\\windows]"
    got=$(record_value showwindow)
    [ "$got" = 1 ] && pass "show state: 1 (normal)" || fail "show state: [$got], expected 1 (normal)"
else
    give_up
fi
PID1=$(record_value pid)
n=$(starts)
[ "$n" = 1 ] && pass "one probe started" || fail "$n probe starts logged after one click, expected 1"

# The first probe goes before the Alt-click, so whatever runs afterwards was started then.
wine "$ZV_BIN/zvclose.exe" 10 "$PROBE_CLASS" >/dev/null 2>&1 </dev/null ||
    fail "zvclose.exe could not close the first probe (status $?)"
wait_for 5 "the first probe's process gone" no_probe_runs || give_up

# ---- 4. Alt with a click opens the properties and starts nothing ------------------------

# The Alt-click opens the item's properties ("Item Properties"); Escape closes them. An
# ordinary click follows. The bar takes clicks in order, and a program it starts exists once
# the start has returned: when the probe of the ordinary click has written its record, a
# probe started by the Alt-click would be running too (probes live 30 s here). The start log
# counts every probe that got as far as its record.
PROP_TITLE="Item Properties"
prop_window() { xdotool search --onlyvisible --name "^$PROP_TITLE\$" 2>/dev/null | head -n 1; }
prop_up() { PROP=$(prop_window); [ -n "$PROP" ]; }
prop_gone() { [ -z "$(prop_window)" ]; }
rm -f "$RECORD"
xdotool mousemove $ALT_CLICK_X $CLICK_Y keydown alt click 1 keyup alt
if wait_for 5 "the properties titled \"$PROP_TITLE\" after the Alt-click" prop_up; then
    pass "Alt with a click opened \"$PROP_TITLE\""
    # Keys follow the pointer: it rests on the dialog first.
    eval "$(xdotool getwindowgeometry --shell "$PROP" 2>/dev/null)"
    xdotool mousemove $((X + WIDTH / 2)) $((Y + 5)) key Escape
    wait_for 5 "the properties closed by Escape" prop_gone || give_up
else
    shot noprops
    give_up
fi
xdotool mousemove $NEXT_CLICK_X $CLICK_Y click 1
if wait_for 10 "the probe's start record after the ordinary click that follows the Alt-click" \
        record_written; then
    PID2=$(record_value pid)
    cp -f "$RECORD" "$OUT/probe2.txt"
    n=$(starts)
    [ "$n" = 2 ] && pass "Alt with a click starts nothing: two starts logged for the three clicks" ||
        fail "$n probe starts logged for a click, an Alt-click and a click; expected 2"
    tr -d '\r' <"$STARTLOG" | tail -n 1 | grep -q "^pid=$PID2 " &&
        pass "the last start logged is the probe of the last click (pid $PID2)" ||
        fail "the last start logged is not the probe that wrote the record (pid $PID2)"
    running=$(probe_pids | wc -l)
    [ "$running" = 1 ] && pass "one probe runs" || fail "$running probes run, expected 1 (the last click's)"
else
    give_up
fi
cp -f "$STARTLOG" "$OUT/starts-after-clicks.txt" 2>/dev/null

# ---- 5. the history, chosen from the bar's menu ----------------------------------------------

xdotool mousemove $LOGO_X $LOGO_Y click 3
history_entry
shot menu
pass "the bar's menu shows; its History entry is at ($MENU_X,$MENU_Y)  [$(basename "$SHOT")]"
xdotool mousemove "$MENU_X" "$MENU_Y" click 1
wait_for 5 "the history section with the probe as its only button" bar_shows_history || {
    log "      pixels of the probe icon's blue in rows $HIST_TOP..$SPACER_BOTTOM: $(probe_blue "$SHOT" $BTN_LEFT $HIST_TOP $BTN_RIGHT $SPACER_BOTTOM) (at least $PROBE_ICON_MIN expected)"
    log "      pixels other than the face in rows $BELOW_TOP..$BELOW_BOTTOM: $(other_than "$SHOT" $BTN_LEFT $BELOW_TOP $BTN_RIGHT $BELOW_BOTTOM "$FACE") (none expected)  [$(basename "$SHOT")]"
}
[ "$(pix "$SHOT" "$CLICK_X" $(( (SPACER_TOP + SPACER_BOTTOM) / 2 )))" != "$LTGRAY" ] &&
    pass "the history shows the probe's icon at the top, nothing below it, no spacer  [$(basename "$SHOT")]" ||
    fail "the spacer's grey is still at the top of the column  [$(basename "$SHOT")]"

# ---- 6. close; the history is the section stored ------------------------------------------

close_programs 'zvprobe\.exe$'
close_bar
cp -f "$INI" "$OUT/ZORUVU.INI.after" 2>/dev/null
got=$(ini_value Startup CurrentSection)
[ "$got" = 4 ] && pass "ZORUVU.INI [Startup] CurrentSection=4 (the history)" ||
    fail "ZORUVU.INI [Startup] CurrentSection=$got, expected 4 (the history)"

log "time taken: $((SECONDS - T0)) s"
finish

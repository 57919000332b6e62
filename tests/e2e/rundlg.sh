#!/usr/bin/env bash
# End to end: the run dialog of the real ZORUVU.EXE, opened from the bar's menu with the real
# (X) mouse through xdotool, a command line typed into it with the real keyboard, and Enter.
# The program typed (zvprobe.exe) records how it was started: its path, then the parameters
# that followed two blanks, as one blank-separated text. The dialog is seen on screenshots of
# the root window: shown centred, with the typed text in it, and gone after Enter.
#
# Needs DISPLAY (a 1024x768 screen without a window manager), WINEPREFIX and ZV_BIN
# (tools/test and tests/CMakeLists.txt provide them). Exit status 0 when every check
# passed, 1 otherwise. Screenshots, the probe's records and the bar's output are kept in the
# build folder (next to $ZV_BIN) under e2e_rundlg/.
set -uo pipefail
source "$(dirname "$0")/lib.sh"
e2e_setup e2e_rundlg

LOGO_X=1003;  LOGO_Y=20                     # a right click here opens the bar's menu
AWAY_X=500;   AWAY_Y=700                    # the mouse waits here, over nothing
RUN_TITLE='^Run$'                           # the English module's run dialog

# The menu command that opens the run dialog (2032), as the program's resource header has it.
IDM_RUN=$(awk '$1 == "#define" && $2 == "IDM_RUN" { print $3 }' \
    "$(dirname "$0")/../../module/resource.h" 2>/dev/null)

BAR_PID=

# ---- the probe's traces ------------------------------------------------------------------

RECORD="$OUT/probe.txt"        # the probe's start record
STARTLOG="$OUT/starts.txt"     # one line per probe started
{ read -r PROBE_W; read -r RECORD_W; read -r STARTLOG_W; } < <(
    wine winepath -w "$ZV_BIN/zvprobe.exe" "$RECORD" "$STARTLOG" 2>/dev/null </dev/null | tr -d '\r')
if [ -z "$IDM_RUN" ]; then
    fail "no IDM_RUN in module/resource.h"
    exit 1
fi
if [ -z "${PROBE_W:-}" ] || [ -z "${RECORD_W:-}" ] || [ -z "${STARTLOG_W:-}" ]; then
    fail "winepath gave no Windows names for the probe and its files"
    exit 1
fi
if [[ "$PROBE_W" == *' '* ]]; then
    fail "[$PROBE_W] holds a blank; this test types the program unquoted: build in a folder without one"
    exit 1
fi

record_value() { kv "$RECORD" "$1"; }
record_written() { [ -s "$RECORD" ]; }

cleanup() {
    local rc=$?
    xdotool mouseup 1 >/dev/null 2>&1 || true
    close_programs 'zvprobe\.exe$'
    end_bar_and_restore
    exit "$rc"
}
trap cleanup EXIT
trap 'exit 2' INT TERM

# ---- the dialog on the screen --------------------------------------------------------------

# The visible X window of the run dialog, or nothing.
run_xwindow() { xdotool search --onlyvisible --name "$RUN_TITLE" 2>/dev/null | head -n 1; }
run_shown() { [ -n "$(run_xwindow)" ]; }
run_gone() { [ -z "$(run_xwindow)" ]; }

# The dialog's rectangle on the screen into DLG_X0 DLG_Y0 DLG_X1 DLG_Y1.
run_rect() {
    local geo
    geo=$(xdotool getwindowgeometry --shell "$(run_xwindow)" 2>/dev/null) || return 1
    local X= Y= WIDTH= HEIGHT=
    eval "$(grep -E '^(X|Y|WIDTH|HEIGHT)=[0-9]+$' <<<"$geo")"
    [ -n "$X" ] && [ -n "$WIDTH" ] || return 1
    DLG_X0=$X; DLG_Y0=$Y; DLG_X1=$((X + WIDTH - 1)); DLG_Y1=$((Y + HEIGHT - 1))
}

# area_diff FILE_A FILE_B X0 Y0 X1 Y1: how many pixels of the rectangle differ.
area_diff() {
    paste -d' ' <(pixels "$1" "$3" "$4" "$5" "$6") <(pixels "$2" "$3" "$4" "$5" "$6") |
        awk 'NF != 6 || $1 != $4 || $2 != $5 || $3 != $6 { n++ } END { print n + 0 }'
}

# ---- 1. the bar, with nothing in its sections -----------------------------------------------

no_bar_yet
printf '%s\r\n' \
    '[Startup]' 'AlwaysShowTab=FALSE' 'CurrentSection=0' \
    '[Section1]' 'ITEM0=!' '[Section2]' 'ITEM0=!' '[Section3]' 'ITEM0=!' '[Section4]' 'ITEM0=!' >"$INI"

T0=$SECONDS
xdotool mousemove $AWAY_X $AWAY_Y
export ZVPROBE_OUT="$RECORD_W" ZVPROBE_LOG="$STARTLOG_W" ZVPROBE_MS=30000
start_bar ""
wait_for 20 "the bar on the screen" eval '[ -n "$(bar_xwindow)" ]' || give_up
shot bar
BEFORE_SHOT=$SHOT
pass "the bar is on the screen after $((SECONDS - T0)) s  [$(basename "$SHOT")]"

# ---- 2. Run... chosen from the bar's menu with a click ----------------------------------------

xdotool mousemove $LOGO_X $LOGO_Y click 3
if ! menu_place "$IDM_RUN" 5; then
    shot nomenu
    fail "no Run entry (command $IDM_RUN) on a shown menu: $(tr -d '\r' <"$OUT/zvmenu.err")  [$(basename "$SHOT")]"
    give_up
fi
shot menu
pass "the bar's menu shows; its Run entry is at ($MENU_X,$MENU_Y)  [$(basename "$SHOT")]"
xdotool mousemove "$MENU_X" "$MENU_Y" click 1
wait_for 10 "the run dialog shown after its menu entry was clicked" run_shown || { shot nodialog; give_up; }
run_rect || { fail "the run dialog's place on the screen is unknown"; give_up; }
shot dialog
OPEN_SHOT=$SHOT
mid_x=$(( (DLG_X0 + DLG_X1) / 2 )); mid_y=$(( (DLG_Y0 + DLG_Y1) / 2 ))
[ $((mid_x - 512)) -ge -2 ] && [ $((mid_x - 512)) -le 2 ] && [ $((mid_y - 384)) -ge -20 ] && [ $((mid_y - 384)) -le 20 ] &&
    pass "the run dialog is centred on the screen: ($DLG_X0,$DLG_Y0)-($DLG_X1,$DLG_Y1)" ||
    fail "the run dialog is at ($DLG_X0,$DLG_Y0)-($DLG_X1,$DLG_Y1), not centred on the 1024x768 screen"
n=$(area_diff "$BEFORE_SHOT" "$OPEN_SHOT" $DLG_X0 $DLG_Y0 $DLG_X1 $DLG_Y1)
total=$(( (DLG_X1 - DLG_X0 + 1) * (DLG_Y1 - DLG_Y0 + 1) ))
[ "$n" -ge $((total / 2)) ] && pass "the dialog is drawn: $n of its $total pixels changed  [$(basename "$OPEN_SHOT")]" ||
    fail "only $n of the dialog's $total pixels changed on the screen  [$(basename "$OPEN_SHOT")]"
[ "$(starts)" = 0 ] && pass "nothing started yet" || fail "$(starts) probe starts before anything was typed"

# ---- 3. a command typed, Enter ------------------------------------------------------------------

# Keys go to the window under the pointer: it rests on the dialog, clear of its buttons
# (which sit in its bottom quarter).
xdotool mousemove "$mid_x" $(( DLG_Y0 + (DLG_Y1 - DLG_Y0) / 4 ))
TYPED="$PROBE_W  file name"
xdotool type --delay 15 "$TYPED"
typed_shows() {
    shot typed
    [ "$(area_diff "$OPEN_SHOT" "$SHOT" $DLG_X0 $DLG_Y0 $DLG_X1 $DLG_Y1)" -ge 100 ]
}
wait_for 10 "the typed command line drawn in the dialog" typed_shows &&
    pass "the typed command line shows in the dialog  [$(basename "$SHOT")]"
[ "$(starts)" = 0 ] && pass "typing starts nothing" || fail "$(starts) probe starts while typing"

xdotool key Return
if wait_for 15 "the probe's start record after Enter" record_written; then
    want="\"$PROBE_W\" file name"
    got=$(record_value cmdline)
    [ "$got" = "$want" ] && pass "command line: $got (the parameters after the two blanks)" ||
        fail "command line: [$got], expected [$want]"
else
    give_up
fi
wait_for 5 "the run dialog gone after the start" run_gone && pass "the run dialog closed after the start"
n=$(starts)
[ "$n" = 1 ] && pass "one probe started" || fail "$n probe starts logged after one Enter, expected 1"

# ---- 4. close -------------------------------------------------------------------------------------

close_programs 'zvprobe\.exe$'
close_bar
log "time taken: $((SECONDS - T0)) s"
finish

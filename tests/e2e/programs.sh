#!/usr/bin/env bash
# End to end: programs of three kinds started from the real ZORUVU.EXE with the real (X)
# mouse through xdotool, and what the history makes of them.
#   - A DDE client (zvddeclient.exe) asks the bar, while it starts, for the description and
#     working directory of its item, and gets them.
#   - The probe (zvprobe.exe) started hidden shows nothing and stays out of the history.
#   - The probe built without its icon (zvplain.exe) shows its window and is the history's
#     one entry, with the system's program icon its Section1 button has too.
# What the bar shows is read back from screenshots of the root window; what the programs got
# from the files they write.
#
# Needs DISPLAY (a 1024x768 screen without a window manager), WINEPREFIX and ZV_BIN
# (tools/test and tests/CMakeLists.txt provide them). Exit status 0 when every check
# passed, 1 otherwise. Screenshots, the programs' records and the bar's output are kept in
# the build folder (next to $ZV_BIN) under e2e_programs/.
set -uo pipefail
source "$(dirname "$0")/lib.sh"
e2e_setup e2e_programs

# The bar with default settings on the 1024x768 screen: docked at x 983, top at -1, so
# screen y = client y - 1. Its buttons, 37 by 37 for 32-pixel icons, follow each other down
# the column from screen y 34, each one's top frame row on the bottom frame row of the one
# above; the icon is drawn 2 pixels inside the button.
BTN_LEFT=984; BTN_RIGHT=1020                # x of every button
BTN_TOP=34                                  # the first button's top row
BTN_H=37;     BTN_STEP=36                   # a button's height; from one button's top to the next
ICON_INSET=2; ICON=32
CLICK_X=1002
DDE_BTN=0; HIDDEN_BTN=1; PLAIN_BTN=2        # Section1's buttons, top to bottom
FACE_X=1002;  FACE_Y=400                    # a point of bare bar, far below every button
BARE_BOTTOM=200                             # rows down to here are checked for bare bar
LOGO_X=1003;  LOGO_Y=20                     # a right click here opens the bar's menu
AWAY_X=500;   AWAY_Y=700                    # the mouse waits here, over nothing
# Where a probe's first window appears (tests/helpers/zvprobe.cpp: at 100,100, 160 by 100).
WIN_LEFT=100; WIN_TOP=100; WIN_RIGHT=259; WIN_BOTTOM=199
PROBE_ICON_MIN=100  # of the 128 title-bar pixels of the probe's 32-pixel icon (tools/genart.py)

# What the DDE client's item says, and the value areas its answers come in (bytes).
DDE_DESCRIPTION='Props test'
DDE_DIR='C:\windows'
DESCRIPTION_AREA=33; DIR_AREA=131

# The menu command that shows the history, as the program's resource header has it.
IDM_HISTORY=$(awk '$1 == "#define" && $2 == "IDM_HISTORY" { print $3 }' \
    "$(dirname "$0")/../../module/resource.h" 2>/dev/null)
# The probes' window class and title (tests/helpers/zvprobe.h).
PROBE_CLASS=ZvProbeClass
PROBE_TITLE=zvprobe

BAR_PID=
FACE=               # the bar's face colour, read from the first screenshot that shows it

# ---- the programs and their traces -----------------------------------------------------

RECORD="$OUT/probe.txt"        # the latest probe's start record
STARTLOG="$OUT/starts.txt"     # one line per probe started
DDE_OUT="$OUT/dde.txt"         # what the DDE client got
{ read -r PROBE_W; read -r PLAIN_W; read -r DDE_W; read -r RECORD_W; read -r STARTLOG_W
  read -r DDE_OUT_W; } < <(
    wine winepath -w "$ZV_BIN/zvprobe.exe" "$ZV_BIN/zvplain.exe" "$ZV_BIN/zvddeclient.exe" \
        "$RECORD" "$STARTLOG" "$DDE_OUT" 2>/dev/null </dev/null | tr -d '\r')
if [ -z "$IDM_HISTORY" ]; then
    fail "no IDM_HISTORY in module/resource.h"
    exit 1
fi
if [ -z "${DDE_OUT_W:-}" ]; then
    fail "winepath gave no Windows names for the programs and their files"
    exit 1
fi
# An item line has no quoting: none of its fields can hold a comma.
for f in "$PROBE_W" "$PLAIN_W" "$DDE_W" "$DDE_OUT_W"; do
    if [[ "$f" == *,* ]]; then
        fail "[$f] holds a comma, which no field of an item line can: build in a folder without one"
        exit 1
    fi
done
for f in zvprobe.exe zvplain.exe zvddeclient.exe; do
    if [ ! -f "$ZV_BIN/$f" ]; then
        fail "$ZV_BIN/$f is missing (built with the zvhelpers target)"
        exit 1
    fi
done

record_value() { kv "$RECORD" "$1"; }       # a value of the probe's start record
dde_value()    { kv "$DDE_OUT" "$1"; }      # a value the DDE client wrote

PROGRAMS='zv(probe|plain|ddeclient)\.exe$'     # what this test's bar starts
cleanup() {
    local rc=$?
    xdotool mouseup 1 >/dev/null 2>&1 || true
    close_programs "$PROGRAMS"
    end_bar_and_restore
    exit "$rc"
}
trap cleanup EXIT
trap 'exit 2' INT TERM

# ---- screenshots and pixels ----------------------------------------------------------

# btn_top N, btn_bottom N: the rows of the column's button N (0 for the first); btn_below N
# the first row under it; btn_mid N the row the mouse clicks.
btn_top()    { echo $((BTN_TOP + $1 * BTN_STEP)); }
btn_bottom() { echo $((BTN_TOP + $1 * BTN_STEP + BTN_H - 1)); }
btn_below()  { echo $((BTN_TOP + $1 * BTN_STEP + BTN_H)); }
btn_mid()    { echo $((BTN_TOP + $1 * BTN_STEP + BTN_H / 2)); }

# icon_pixels FILE N: "r g b" for every pixel of the icon on button N.
icon_pixels() {
    local x=$((BTN_LEFT + ICON_INSET)) y=$(( $(btn_top "$2") + ICON_INSET ))
    pixels "$1" $x $y $((x + ICON - 1)) $((y + ICON - 1))
}

# icon_diff FILE_A N FILE_B M: how many pixels of button N's icon in FILE_A differ from
# button M's in FILE_B.
icon_diff() {
    paste -d' ' <(icon_pixels "$1" "$2") <(icon_pixels "$3" "$4") |
        awk 'NF != 6 || $1 != $4 || $2 != $5 || $3 != $6 { n++ } END { print n + 0 }'
}

# area_diff FILE_A FILE_B X0 Y0 X1 Y1: how many pixels of the rectangle differ between the
# two screenshots.
area_diff() {
    paste -d' ' <(pixels "$1" "$3" "$4" "$5" "$6") <(pixels "$2" "$3" "$4" "$5" "$6") |
        awk 'NF != 6 || $1 != $4 || $2 != $5 || $3 != $6 { n++ } END { print n + 0 }'
}

# probe_blue FILE N: how many pixels of button N have the blue of the probe icon.
probe_blue() { probe_blue_in "$1" $BTN_LEFT "$(btn_top "$2")" $BTN_RIGHT "$(btn_bottom "$2")"; }

# not_face FILE N: how many pixels of button N's icon are not the bar's face colour.
not_face() {
    icon_pixels "$1" "$2" | awk -v c="$FACE" '($1 "," $2 "," $3) != c { n++ } END { print n + 0 }'
}

# ---- what the DDE client got ------------------------------------------------------------

# area_hex TEXT BYTES: the hex of a value area holding TEXT, then zeros up to BYTES.
area_hex() {
    local zeros=$(( $2 - ${#1} ))
    [ "$zeros" -lt 0 ] && zeros=0
    { printf '%s' "$1"; head -c "$zeros" /dev/zero; } | od -An -v -tx1 | tr -d ' \n'
}

# hex_text HEX: the text at the start of a value area (up to its first zero byte), with the
# area's length in bytes, for messages.
hex_text() {
    local hex=${1#hex:} text
    text=$(printf '%s' "$hex" | sed 's/\(..\)/\\x\1/g')
    printf '"%s" in %d bytes' "$(printf '%b' "$text" | tr '\0' '\n' | head -n 1)" $(( ${#hex} / 2 ))
}

# ---- waiting ----------------------------------------------------------------------------

# The bar is mapped and shows Section1: the probe's icon on the middle button, icons on the
# other two. Leaves the screenshot in SHOT.
bar_shows_user_section() {
    [ -n "$(bar_xwindow)" ] || return 1
    shot user
    FACE=$(pix "$SHOT" $FACE_X $FACE_Y)
    [ "$(probe_blue "$SHOT" $HIDDEN_BTN)" -ge $PROBE_ICON_MIN ] &&
        [ "$(not_face "$SHOT" $DDE_BTN)" -gt 0 ] && [ "$(not_face "$SHOT" $PLAIN_BTN)" -gt 0 ]
}

# The history shows one button at the top of the column with the plain program's face as
# Section1 showed it, and bare bar below it.
bar_shows_history() {
    shot history
    [ "$(icon_diff "$SHOT" 0 "$START_SHOT" $PLAIN_BTN)" -eq 0 ] &&
        [ "$(other_than "$SHOT" $BTN_LEFT "$(btn_below 0)" $BTN_RIGHT $BARE_BOTTOM "$FACE")" -eq 0 ]
}

# The DDE client writes its file in one piece as it ends: the last line after a
# conversation, or the failed connect alone.
dde_done()       { tr -d '\r' <"$DDE_OUT" 2>/dev/null | grep -qE '^(disconnect_ms=|connect=fail)'; }
record_written() { [ -s "$RECORD" ]; }

# A window shows where the probes put theirs: the screen there is no longer as it was
# before any program was started.
probe_window_shown() {
    shot window
    [ "$(area_diff "$SHOT" "$START_SHOT" $WIN_LEFT $WIN_TOP $WIN_RIGHT $WIN_BOTTOM)" -gt 0 ]
}

# The programs of the X windows mapped with the probes' title: one line each, the file
# name of the program (from the window's process), or "?" when it cannot be told.
shown_probe_programs() {
    local w pid exe
    for w in $(xdotool search --onlyvisible --name "^$PROBE_TITLE\$" 2>/dev/null); do
        pid=$(xdotool getwindowpid "$w" 2>/dev/null)
        exe=
        [ -n "$pid" ] && exe=$(tr '\0' '\n' 2>/dev/null <"/proc/$pid/cmdline" |
            grep -oiE 'zv(probe|plain)\.exe$' | head -n 1)
        echo "${exe:-?}"
    done
}

# click_button N: one click of the real mouse on Section1's button N; the mouse then moves
# away, so no button is drawn as under the mouse in the next screenshot.
click_button() {
    xdotool mousemove $CLICK_X "$(btn_mid "$1")" click 1 mousemove $AWAY_X $AWAY_Y
}

# ---- 1. settings: Section1 holds the DDE client, the hidden probe, the plain probe ---------

no_bar_yet
# Item lines: file,params,description,dir,iconfile,iconindex,show,autostart,addin,iconsize,
# separate. Show state 1 starts a program hidden.
DDE_PARAMS="\"$DDE_OUT_W\" SHELL APPPROPERTIES GETDESCRIPTION GETWORKINGDIR disconnect"
printf '%s\r\n' \
    '[Startup]' 'AlwaysShowTab=FALSE' 'MaxHistory=10' 'CurrentSection=0' \
    '[Section1]' \
    "ITEM0=$DDE_W,$DDE_PARAMS,$DDE_DESCRIPTION,$DDE_DIR,,0,0,0,0,32,0" \
    "ITEM1=$PROBE_W,hidden,Hidden probe,C:\\windows,,0,1,0,0,32,0" \
    "ITEM2=$PLAIN_W,shown,Plain probe,C:\\windows,,0,0,0,0,32,0" \
    'ITEM3=!' \
    '[Section2]' 'ITEM0=!' '[Section3]' 'ITEM0=!' '[Section4]' 'ITEM0=!' >"$INI"

# ---- 2. start; wait until the bar shows its user section ------------------------------

T0=$SECONDS
xdotool mousemove $AWAY_X $AWAY_Y
# Programs started by the bar inherit these. The probes live long enough to be running
# still when the history is looked at; the test closes each one itself.
export ZVPROBE_OUT="$RECORD_W" ZVPROBE_LOG="$STARTLOG_W" ZVPROBE_MS=30000
start_bar ""
wait_for 20 "the bar on the screen with three buttons, the probe's icon on the middle one" \
    bar_shows_user_section || give_up
START_SHOT=$SHOT
pass "the bar shows Section1 after $((SECONDS - T0)) s  [$(basename "$START_SHOT")]"
log "the bar's face colour: $FACE"

# The DDE client and the plain probe have no icon of their own: both buttons show the
# system's program icon, the same picture, and not the probe's.
n=$(icon_diff "$START_SHOT" $DDE_BTN "$START_SHOT" $PLAIN_BTN)
[ "$n" -eq 0 ] && pass "the DDE client's and the plain probe's buttons show the same icon" ||
    fail "the DDE client's and the plain probe's icons differ in $n of $((ICON * ICON)) pixels; both should be the system's program icon  [$(basename "$START_SHOT")]"
n=$(icon_diff "$START_SHOT" $HIDDEN_BTN "$START_SHOT" $PLAIN_BTN)
[ "$n" -gt $((ICON * ICON / 4)) ] && pass "that icon is not the probe's ($n of $((ICON * ICON)) pixels differ)" ||
    fail "the plain probe's icon differs from the probe's in only $n pixels  [$(basename "$START_SHOT")]"
n=$(( $(probe_blue "$START_SHOT" $DDE_BTN) + $(probe_blue "$START_SHOT" $PLAIN_BTN) ))
[ "$n" -lt $PROBE_ICON_MIN ] && pass "neither shows the probe icon's blue title bar" ||
    fail "$n pixels of the probe icon's blue on the DDE client's and plain probe's buttons  [$(basename "$START_SHOT")]"
n=$(other_than "$START_SHOT" $BTN_LEFT "$(btn_below 2)" $BTN_RIGHT $BARE_BOTTOM "$FACE")
[ "$n" -eq 0 ] && pass "bare bar below the third button" ||
    fail "$n pixels other than the face below the third button (rows $(btn_below 2)..$BARE_BOTTOM)  [$(basename "$START_SHOT")]"
n=$(other_than "$START_SHOT" $WIN_LEFT $WIN_TOP $WIN_RIGHT $WIN_BOTTOM "$(pix "$START_SHOT" $WIN_LEFT $WIN_TOP)")
[ "$n" -eq 0 ] || fail "the place where probe windows show is not empty before any was started  [$(basename "$START_SHOT")]"

# ---- 3. the DDE client asks while it starts and gets its item's properties ----------------

click_button $DDE_BTN
if wait_for 10 "the DDE client's file after a click on its button" dde_done; then
    cp -f "$DDE_OUT" "$OUT/dde-answers.txt"
    got=$(dde_value connect)
    [ "$got" = ok ] && pass "the DDE client connected to SHELL/APPPROPERTIES" ||
        fail "connect=[$got], expected ok: no conversation with the bar"
    got=$(dde_value GETDESCRIPTION)
    [ "$got" = "hex:$(area_hex "$DDE_DESCRIPTION" $DESCRIPTION_AREA)" ] &&
        pass "GETDESCRIPTION: $(hex_text "$got")" ||
        fail "GETDESCRIPTION=[$got] ($(hex_text "$got")), expected \"$DDE_DESCRIPTION\" in $DESCRIPTION_AREA bytes"
    got=$(dde_value GETWORKINGDIR)
    [ "$got" = "hex:$(area_hex "$DDE_DIR" $DIR_AREA)" ] &&
        pass "GETWORKINGDIR: $(hex_text "$got")" ||
        fail "GETWORKINGDIR=[$got] ($(hex_text "$got")), expected \"$DDE_DIR\" in $DIR_AREA bytes"
    got=$(dde_value disconnect)
    [ "$got" = ok ] && pass "the DDE client ended the conversation" ||
        fail "disconnect=[$got], expected ok"
else
    give_up
fi

# ---- 4. the hidden probe starts and shows nothing ------------------------------------------

click_button $HIDDEN_BTN
if wait_for 10 "the hidden probe's start record after a click on its button" record_written; then
    cp -f "$RECORD" "$OUT/probe-hidden.txt"
    HIDDEN_PID=$(record_value pid)
    got=$(record_value module)
    [[ "${got,,}" == *'\zvprobe.exe' ]] && pass "the probe started (pid $HIDDEN_PID)" ||
        fail "the record after a click on the hidden probe's button names [$got], not zvprobe.exe"
    got=$(record_value showwindow)
    [ "$got" = 0 ] && pass "show state 0 (hidden)" || fail "show state [$got], expected 0 (hidden)"
    got=$(record_value state)
    [ "$got" = hidden ] && pass "its window once shown: hidden" || fail "its window once shown: [$got], expected hidden"
else
    give_up
fi
# The probe writes its record after it has shown its window (hidden here). What the X
# screen holds once the plain probe's window is up (below) is the firmer proof.
shot hidden
n=$(area_diff "$SHOT" "$START_SHOT" $WIN_LEFT $WIN_TOP $WIN_RIGHT $WIN_BOTTOM)
[ "$n" -eq 0 ] && pass "nothing shows where the probe's window would be  [$(basename "$SHOT")]" ||
    fail "$n pixels changed where the probe's window would be  [$(basename "$SHOT")]"

# ---- 5. the plain probe starts and shows its window ----------------------------------------

rm -f "$RECORD"
click_button $PLAIN_BTN
if wait_for 10 "the plain probe's start record after a click on its button" record_written; then
    cp -f "$RECORD" "$OUT/probe-plain.txt"
    PLAIN_PID=$(record_value pid)
    got=$(record_value module)
    [[ "${got,,}" == *'\zvplain.exe' ]] && pass "the plain probe started (pid $PLAIN_PID)" ||
        fail "the record after a click on the plain probe's button names [$got], not zvplain.exe"
    got=$(record_value state)
    [ "$got" = normal ] && pass "its window once shown: normal" || fail "its window once shown: [$got], expected normal"
else
    give_up
fi
wait_for 5 "the plain probe's window on the screen" probe_window_shown &&
    pass "the plain probe's window shows  [$(basename "$SHOT")]"
got=$(tr -d '\r' <"$STARTLOG" 2>/dev/null | sed -n 's/^pid=\([0-9]*\) .*/\1/p' | paste -sd' ')
[ "$got" = "$HIDDEN_PID $PLAIN_PID" ] && pass "two probe starts logged, the hidden one first" ||
    fail "probe starts logged (pids): [$got], expected [$HIDDEN_PID $PLAIN_PID] (the hidden probe, then the plain one)"
# Both probes run; only one window with their title is on the screen.
n=$(program_pids "$PROGRAMS" | wc -l)
[ "$n" = 2 ] && pass "both probes still run" || fail "$n of this test's programs run, expected the 2 probes"
# The plain probe's window on the screen shows that a window the hidden probe had shown
# before it would be there too.
got=$(shown_probe_programs | sort | paste -sd' ')
[ "$got" = zvplain.exe ] && pass "one probe window is mapped on the X screen, the plain probe's" ||
    fail "the probe windows mapped on the X screen belong to [$got], expected zvplain.exe alone"

# ---- 6. the history, chosen from the bar's menu ----------------------------------------------

# The DDE client and the hidden probe were started before the plain probe, and the hook looks
# at every program it has seen on each pass: once the plain probe is in the history, the
# other two had their chance to be.
xdotool mousemove $LOGO_X $LOGO_Y click 3
history_entry
xdotool mousemove "$MENU_X" "$MENU_Y" click 1 mousemove $AWAY_X $AWAY_Y
if wait_for 5 "the history with one button, the plain probe's icon, and nothing below it" \
        bar_shows_history; then
    pass "the history shows one button with the icon the plain probe's Section1 button has, bare bar below  [$(basename "$SHOT")]"
else
    log "      pixels of the top button's icon unlike the plain probe's Section1 icon: $(icon_diff "$SHOT" 0 "$START_SHOT" $PLAIN_BTN) of $((ICON * ICON)) (none expected)"
    log "      ... unlike the probe's icon: $(icon_diff "$SHOT" 0 "$START_SHOT" $HIDDEN_BTN)"
    log "      pixels other than the face below the top button (rows $(btn_below 0)..$BARE_BOTTOM): $(other_than "$SHOT" $BTN_LEFT "$(btn_below 0)" $BTN_RIGHT $BARE_BOTTOM "$FACE") (none expected)  [$(basename "$SHOT")]"
fi

# ---- 7. the history's button is the plain probe ----------------------------------------------

# The DDE client's button has the same icon: a click tells which program the entry names.
rm -f "$RECORD"
click_button 0
if wait_for 10 "a start record after a click on the history's button" record_written; then
    cp -f "$RECORD" "$OUT/probe-history.txt"
    got=$(record_value module)
    [[ "${got,,}" == *'\zvplain.exe' ]] && pass "the history's button starts the plain probe" ||
        fail "the history's button started [$got], not zvplain.exe"
fi

# ---- 8. close ------------------------------------------------------------------------------

close_programs "$PROGRAMS"
close_bar

log "time taken: $((SECONDS - T0)) s"
finish

#!/usr/bin/env bash
# End to end: what the real ZORUVU.EXE starts when a person clicks, and that a start never
# holds the bar.
#   - A program that takes 10 s to start (zvddeclient, which asks the bar for its description
#     8 s after it began): a click on the probe's button meanwhile starts the probe at once, a
#     click on a tab switches the section at once, and the slow program still gets its own
#     description, not the probe's.
#   - A document of a registered type opens with exactly its type's command line; a folder
#     item opens through the shell's handler for folders. The file manager is stood in for by
#     the probe, registered as that handler for the run: Wine's own, started headless here,
#     leaves the desktop so that programs started after it no longer find each other's
#     windows.
#   - A program that lives 2 s is in the history, and the history is there after a restart.
#   - Dropped from another process (zvdrop): a file no program is registered for gets a
#     message naming it and no item; a folder becomes an item.
#
# Needs DISPLAY (a 1024x768 screen without a window manager), WINEPREFIX and ZV_BIN
# (tools/test and tests/CMakeLists.txt provide them). Exit status 0 when every check passed,
# 1 otherwise. Screenshots and records are kept under build/e2e_starts/.
set -uo pipefail
source "$(dirname "$0")/lib.sh"
e2e_setup e2e_starts

COLUMN=41                      # the button column, right of the pinned tab area
BUTTON_H=37                    # a button for a 32-pixel icon
FIRST_MID=52                   # screen y of the middle of the first button
PROBE_CLASS=ZvProbeClass
BAR_PID=

RECORD="$OUT/probe.txt"        # the latest probe's start record
STARTLOG="$OUT/starts.txt"     # one line per probe started
SLOW_OUT="$OUT/slow.txt"       # what the slow program was answered
DOC="$OUT/letter.zvstart"      # a document of a type registered for the probe
FOLDER="$OUT/zv start folder"  # a folder item; and one dropped
DROPPED_FOLDER="$OUT/zv dropped folder"
UNKNOWN="$OUT/plain.zvnone"    # a file of a type no program is registered for
mkdir -p "$FOLDER" "$DROPPED_FOLDER"
printf 'a letter\r\n' >"$DOC"
printf 'nothing opens this\r\n' >"$UNKNOWN"
{ read -r PROBE_W; read -r CLIENT_W; read -r RECORD_W; read -r STARTLOG_W; read -r SLOW_W
  read -r DOC_W; read -r FOLDER_W; read -r DROPPED_W; read -r UNKNOWN_W; } < <(
    wine winepath -w "$ZV_BIN/zvprobe.exe" "$ZV_BIN/zvddeclient.exe" "$RECORD" "$STARTLOG" \
        "$SLOW_OUT" "$DOC" "$FOLDER" "$DROPPED_FOLDER" "$UNKNOWN" 2>/dev/null </dev/null | tr -d '\r')
if [ -z "${UNKNOWN_W:-}" ]; then
    fail "winepath gave no Windows names"
    exit 1
fi

FOLDER_OPEN='HKCR\folder\shell\open'
cleanup() {
    local rc=$?
    close_programs 'zvprobe\.exe$|zvddeclient\.exe$'
    wine reg delete 'HKCR\.zvstart' /f >/dev/null 2>&1 </dev/null
    wine reg delete 'HKCR\zvstartfile' /f >/dev/null 2>&1 </dev/null
    if [ -s "$OUT/folder-open.reg" ]; then
        wine reg delete "$FOLDER_OPEN" /f >/dev/null 2>&1 </dev/null
        wine reg import "$(wine winepath -w "$OUT/folder-open.reg" 2>/dev/null </dev/null | tr -d '\r')" \
            >/dev/null 2>&1 </dev/null
    fi
    end_bar_and_restore
    exit "$rc"
}
trap cleanup EXIT
trap 'exit 2' INT TERM

record_value() { kv "$RECORD" "$1"; }
record_written() { [ -s "$RECORD" ]; }
section_is() { [ "$(ini_value Startup CurrentSection)" = "$1" ]; }
history_has_probe() { ini_has_line History "$PROBE_W"; }
# ini_has_line SECTION TEXT: a line of [SECTION] holds TEXT.
ini_has_line() {
    tr -d '\r' <"$INI" 2>/dev/null |
        awk -v s="[$1]" '/^\[/ { on = ($0 == s) } on' | grep -qiF -- "$2"
}
# The message box the bar shows (the program's default caption).
message_box() { xdotool search --onlyvisible --name '^KOV Pellik for Windows$' 2>/dev/null | head -n 1; }
message_up() { BOX=$(message_box); [ -n "$BOX" ]; }
message_gone() { [ -z "$(message_box)" ]; }
bar_up() { bar_geometry; }
pinned_wide() { bar_geometry && [ "$WIDTH" -gt $COLUMN ]; }

# button_mid K: the screen point in the middle of button K of the column into BX and BY.
button_mid() {
    BX=$((X + WIDTH - COLUMN / 2 - 1))
    BY=$((FIRST_MID + $1 * BUTTON_H))
}

# ---- settings: Section1 holds the slow program, the probe, the document, the folder ------

no_bar_yet
wine reg add 'HKCR\.zvstart' /ve /d zvstartfile /f >/dev/null 2>&1 </dev/null
# The probe as the shell's handler for folders, the handler as it was kept aside.
wine reg export "$FOLDER_OPEN" "$(wine winepath -w "$OUT/folder-open.reg" 2>/dev/null </dev/null | tr -d '\r')" /y \
    >/dev/null 2>&1 </dev/null
[ -s "$OUT/folder-open.reg" ] || { fail "the shell's handler for folders could not be kept aside"; exit 1; }
wine reg delete "$FOLDER_OPEN\ddeexec" /f >/dev/null 2>&1 </dev/null
wine reg add "$FOLDER_OPEN\command" /ve /d "\"$PROBE_W\" \"%1\"" /f >/dev/null 2>&1 </dev/null
wine reg add 'HKCR\zvstartfile\shell\open\command' /ve /d "\"$PROBE_W\" \"%1\"" /f \
    >/dev/null 2>&1 </dev/null
printf '%s\r\n' \
    '[Startup]' 'AlwaysShowTab=TRUE' 'MaxHistory=10' 'CurrentSection=0' \
    '[Section1]' \
    "ITEM0=$CLIENT_W,\"$SLOW_W\" SHELL APPPROPERTIES GETDESCRIPTION disconnect,Slow start,C:\\windows,,0,0,0,0,32,0" \
    "ITEM1=$PROBE_W,,Probe,,,0,0,0,0,32,0" \
    "ITEM2=$DOC_W,,Letter,,,0,0,0,0,32,0" \
    "ITEM3=$FOLDER_W,,Folder,,,0,0,0,0,32,0" 'ITEM4=!' \
    '[Section2]' 'ITEM0=!' '[Section3]' 'ITEM0=!' '[Section4]' 'ITEM0=!' >"$INI"

xdotool mousemove 500 700
# Inherited through the bar: the slow program asks 8 s after its start, within the 10 s its
# start is kept; probes live 2 s.
export ZVDDECLIENT_DELAY_MS=8000 ZVPROBE_OUT="$RECORD_W" ZVPROBE_LOG="$STARTLOG_W" ZVPROBE_MS=2000
start_bar ""
wait_for 20 "the bar on the screen" bar_up || give_up
wait_for 10 "the bar's tab area pinned open" pinned_wide || give_up
TAB_X=$X; TAB_W=$((WIDTH - COLUMN))
pass "the bar: x $X, width $WIDTH, its tab area $TAB_W pixels wide"

# ---- 1. a slow start holds nothing ----------------------------------------------------

button_mid 0
xdotool mousemove $BX $BY click 1
T0=$(now_ms)
button_mid 1
xdotool mousemove $BX $BY click 1
if wait_for 5 "the probe's start record after a click during the slow program's start" \
        record_written; then
    ms=$(( $(now_ms) - T0 ))
    [ "$ms" -lt 1500 ] && pass "the probe started ${ms} ms after the click, during the slow start" ||
        fail "the probe started ${ms} ms after the click: the slow start held the bar"
fi
tab_centre 1
T0=$(now_ms)
xdotool mousemove "$TAB_CX" "$TAB_CY" click 1
if wait_for 5 "CurrentSection=1 after a click on the Section 2 tab" section_is 1; then
    ms=$(( $(now_ms) - T0 ))
    [ "$ms" -lt 1500 ] && pass "the tab switched the section in ${ms} ms" ||
        fail "the tab switch took ${ms} ms"
fi
slow_done() { [ -n "$(kv "$SLOW_OUT" disconnect)" ]; }
if wait_for 15 "the slow program's answers" slow_done; then
    # "Slow start" as the bar sends it: the text, then zeros up to 33 bytes.
    want=$(printf 'Slow start' | od -An -tx1 | tr -d ' \n')
    got=$(kv "$SLOW_OUT" GETDESCRIPTION)
    case "$got" in
        "hex:$want"00*) pass "the slow program got its own description (\"Slow start\")" ;;
        *) fail "the slow program was answered [$got], not its own description" ;;
    esac
fi

# ---- 2. documents and folders ---------------------------------------------------------

tab_centre 0
xdotool mousemove "$TAB_CX" "$TAB_CY" click 1
wait_for 5 "CurrentSection=0 again" section_is 0 || give_up
# click_expects K WHAT WANT: a click on button K starts the probe with the command line WANT.
click_expects() {
    close_programs 'zvprobe\.exe$'
    rm -f "$RECORD"
    button_mid "$1"
    xdotool mousemove $BX $BY click 1
    wait_for 10 "the probe started for the $2" record_written || return
    local got
    got=$(record_value cmdline)
    [ "${got,,}" = "${3,,}" ] && pass "the $2 opened with the command line $got" ||
        fail "the $2's command line: [$got], expected [$3]"
}
# The document with its type's command; the folder through the shell's handler for folders.
click_expects 2 document "\"$PROBE_W\" \"$DOC_W\""
click_expects 3 folder "\"$PROBE_W\" \"$FOLDER_W\""

# ---- 3. the history keeps up ------------------------------------------------------------

probe_gone() { [ -z "$(program_pids 'zvprobe\.exe$')" ]; }
wait_for 10 "the 2-second probes ended" probe_gone
if wait_for 5 "the probe in [History] of ZORUVU.INI" history_has_probe; then
    pass "a program that lived 2 s is in the history"
fi

# ---- 4. drops from another process ----------------------------------------------------

xdotool mousemove 500 700
wine "$ZV_BIN/zvdrop.exe" bar "$UNKNOWN_W" >"$OUT/zvdrop1.txt" 2>&1 </dev/null ||
    fail "zvdrop.exe could not drop: $(tr -d '\r' <"$OUT/zvdrop1.txt")"
if wait_for 5 "a message for the file no program is registered for" message_up; then
    shot nomessage
    pass "a message came up for the dropped file  [$(basename "$SHOT")]"
    eval "$(xdotool getwindowgeometry --shell "$BOX" 2>/dev/null)"
    xdotool mousemove $((X + WIDTH / 2)) $((Y + 5)) key Return
    wait_for 5 "the message closed by Enter" message_gone
    xdotool mousemove 500 700
fi
ini_has_line Section1 "plain.zvnone" && fail "the file no program opens became an item" ||
    pass "the file no program opens did not become an item"
wine "$ZV_BIN/zvdrop.exe" bar "$DROPPED_W" >"$OUT/zvdrop2.txt" 2>&1 </dev/null ||
    fail "zvdrop.exe could not drop: $(tr -d '\r' <"$OUT/zvdrop2.txt")"
dropped_folder_saved() { ini_has_line Section1 "ITEM4=$DROPPED_W,"; }
if wait_for 5 "the dropped folder as ITEM4 of Section1" dropped_folder_saved; then
    pass "the dropped folder became an item"
else
    shot nofolder
    log "      the screen: $(basename "$SHOT"); message boxes: $(message_box)"
fi

# ---- 5. the history after a restart -------------------------------------------------------

close_bar
[ -n "${BAR_PID:-}" ] && give_up
start_bar "(again)"
wait_for 20 "the bar on the screen again" bar_up || give_up
wait_for 10 "the bar's tab area again" pinned_wide || give_up
TAB_X=$X; TAB_W=$((WIDTH - COLUMN))
tab_centre 4
xdotool mousemove "$TAB_CX" "$TAB_CY" click 1
wait_for 5 "CurrentSection=4 after a click on the History tab" section_is 4 || give_up
history_button() {
    shot history
    button_mid 0
    [ "$(probe_blue_in "$SHOT" $((BX - 15)) $((BY - 15)) $((BX + 15)) $((BY + 15)))" -ge 50 ]
}
wait_for 5 "the probe's button in the history after the restart" history_button &&
    pass "after a restart the history shows the probe  [$(basename "$SHOT")]"
close_bar
finish

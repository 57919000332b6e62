#!/usr/bin/env bash
# End to end: file names beyond any one legacy code page on the real ZORUVU.EXE, whose
# manifest makes its ANSI code page UTF-8.
#   - English module, the system's legacy code page 1252: a ZORUVU.INI written in 1252 is
#     converted to UTF-8 at start and kept as ZORUVU.BAK; a program with a Japanese name is
#     dropped on the bar, shown in the status window, saved in UTF-8, found after a restart.
#   - Japanese module (LC_ALL=ja_JP.UTF-8: legacy code page 932): the same with a ZORUVU.INI
#     in Shift-JIS and an accented name dropped.
#   - A program at a path of more than 200 characters, nearly all Japanese: dropped, started,
#     kept in ZORUVU.INI and found after a restart.
#
# Needs DISPLAY (a 1024x768 screen without a window manager), WINEPREFIX and ZV_BIN
# (tools/test and tests/CMakeLists.txt provide them), and the ja_JP.UTF-8 locale
# (tools/setup). Exit status 0 when every check passed, 1 otherwise. Screenshots and the
# files are kept under build/e2e_codepage/.
set -uo pipefail
source "$(dirname "$0")/lib.sh"
e2e_setup e2e_codepage

BAK="$WINEPREFIX/drive_c/windows/ZORUVU.BAK"
CAPTION=50,150,250          # the status window's colour (see buttons.sh)
BTN_MID_X=1002              # the column of the right-docked bar's buttons
BAR_PID=
RECORD="$OUT/probe.txt"     # the start record of the probe the bar starts
STARTLOG="$OUT/starts.txt"
{ read -r RECORD_W; read -r STARTLOG_W; } < <(
    wine winepath -w "$RECORD" "$STARTLOG" 2>/dev/null </dev/null | tr -d '\r')
export ZVPROBE_OUT="$RECORD_W" ZVPROBE_LOG="$STARTLOG_W" ZVPROBE_MS=30000
record_written() { [ -s "$RECORD" ]; }
# The probes this test starts, under the names it gives them.
PROBES='zvprobe\.exe$|メモ\.exe$|sum.*\.exe$'
no_probe_runs() { [ -z "$(program_pids "$PROBES")" ]; }

cleanup() {
    local rc=$?
    end_bar_and_restore
    rm -f "$BAK"
    close_programs "$PROBES"
    exit "$rc"
}
trap cleanup EXIT
trap 'exit 2' INT TERM

bar_up() { [ -n "$(bar_xwindow)" ]; }
# ini_has TEXT: the file holds the text as it is.
ini_has() { grep -qF -- "$1" "$INI"; }
status_up() {
    shot status
    [ "$(same_as "$SHOT" 700 60 1023 140 "$CAPTION")" -ge 50 ]
}

# one_run NAME LOCALE LEGACY_BYTES LEGACY_NAME_UTF8 DROPPED_NAME_UTF8
one_run() {
    local name=$1 loc=$2 legacy=$3 old_utf8=$4 new_utf8=$5 dropped dropped_w
    log "==== $name"
    # The seeded item points at a document; the dropped one is a program (a copy of the probe).
    dropped="$OUT/$(printf "$new_utf8").exe"
    mkdir -p "$(dirname "$dropped")"
    cp -f "$ZV_BIN/zvprobe.exe" "$dropped"
    # The Windows name from the folder's: winepath cuts a name longer than 260 bytes short.
    local rel=${dropped#"$OUT"/}
    dropped_w="$(wine winepath -w "$OUT" 2>/dev/null </dev/null | tr -d '\r')\\${rel//\//\\}"
    [ -n "$dropped_w" ] || { fail "$name: winepath gave no Windows name"; give_up; }
    log "$name: the program is $(printf %s "$dropped_w" | LC_ALL=C.UTF-8 wc -m) characters long"
    if [ -n "${MIN_CHARS:-}" ]; then
        [ "$(printf %s "$dropped_w" | LC_ALL=C.UTF-8 wc -m)" -gt "$MIN_CHARS" ] &&
            pass "$name: the path is over $MIN_CHARS characters" ||
            fail "$name: the path is not over $MIN_CHARS characters"
    fi
    printf '[Startup]\r\nAlwaysShowTab=FALSE\r\nFloatStatus=TRUE\r\nCurrentSection=0\r\n[Section1]\r\nITEM0=C:\\%s.txt,,%s,,,0,0,0,0,32,0\r\nITEM1=!\r\n' \
        "$(printf "$legacy")" "$(printf "$legacy")" >"$INI"
    cp -f "$INI" "$OUT/$name.legacy.ini"
    rm -f "$BAK"
    xdotool mousemove 500 700
    export LC_ALL=$loc
    start_bar "($name)"
    wait_for 20 "$name: the bar on the screen" bar_up || give_up
    if cmp -s "$BAK" "$OUT/$name.legacy.ini"; then
        pass "$name: ZORUVU.BAK holds the legacy file byte for byte"
    else
        fail "$name: ZORUVU.BAK is not the legacy file"
    fi
    local converted
    converted=$(printf 'ITEM0=C:\\%s.txt,,%s,' "$(printf "$old_utf8")" "$(printf "$old_utf8")")
    ini_has "$converted" && pass "$name: the legacy names are UTF-8 now" ||
        fail "$name: ZORUVU.INI lacks [$converted]: $(grep ITEM0 "$INI")"

    if wine "$ZV_BIN/zvdrop.exe" bar "$dropped_w" >"$OUT/zvdrop.txt" 2>&1 </dev/null; then
        wait_for 10 "$name: the dropped name saved in UTF-8" ini_has "ITEM1=$dropped_w,,$dropped_w," &&
            pass "$name: ZORUVU.INI holds the dropped name in UTF-8"
    else
        fail "$name: zvdrop.exe could not drop: $(tr -d '\r' <"$OUT/zvdrop.txt")"
    fi
    # The status window names the new button (the second).
    xdotool mousemove $BTN_MID_X 90
    wait_for 5 "$name: the status window over the dropped item" status_up &&
        pass "$name: the status window shows  [$(basename "$SHOT")]"
    # A click starts it: the probe under its new name writes its start record.
    rm -f "$RECORD"
    xdotool click 1
    if wait_for 10 "$name: the dropped program started by a click" record_written; then
        got=$(kv "$RECORD" module)
        [ "$got" = "$dropped_w" ] && pass "$name: started as $got" ||
            fail "$name: the started program is [$got], expected [$dropped_w]"
    fi
    close_programs "$PROBES"
    wait_for 10 "$name: the started program ended" no_probe_runs
    xdotool mousemove $BTN_MID_X 90
    xdotool mousemove 500 700
    close_bar
    [ -n "${BAR_PID:-}" ] && give_up
    cp -f "$INI" "$OUT/$name.saved.ini"

    # Found again: a second run reads the file as it is and leaves it so.
    start_bar "($name, again)"
    wait_for 20 "$name: the bar on the screen again" bar_up || give_up
    xdotool mousemove $BTN_MID_X 90
    wait_for 5 "$name: the status window after the restart" status_up &&
        pass "$name: the dropped item is there after a restart"
    xdotool mousemove 500 700
    close_bar
    unset LC_ALL
    ini_has "ITEM1=$dropped_w,,$dropped_w," &&
        pass "$name: the dropped name is still in ZORUVU.INI" ||
        fail "$name: the dropped name is gone from ZORUVU.INI"
}

no_bar_yet
if ! locale -a 2>/dev/null | grep -qix 'ja_JP.utf8'; then
    fail "no ja_JP.UTF-8 locale: run tools/setup"
    exit 1
fi
# Café résumé in 1252; 日本語メモ in Shift-JIS; both in UTF-8.
CAFE_1252='Caf\xe9 r\xe9sum\xe9'
CAFE_UTF8='Caf\xc3\xa9 r\xc3\xa9sum\xc3\xa9'
MEMO_932='\x93\xfa\x96\x7b\x8c\xea\x83\x81\x83\x82'
MEMO_UTF8='\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e\xe3\x83\xa1\xe3\x83\xa2'
one_run english C.UTF-8 "$CAFE_1252" "$CAFE_UTF8" "$MEMO_UTF8"
one_run japanese ja_JP.UTF-8 "$MEMO_932" "$MEMO_UTF8" "$CAFE_UTF8"
# Three folders of 55 characters each (165 bytes of UTF-8 apiece: a name on the disk here
# holds 255 bytes) and a Japanese name: the Windows path is over 200 characters.
LONG_SEG=$(printf '\xe9\x95\xb7%.0s' $(seq 1 55))
LONG_PATH="$LONG_SEG/$LONG_SEG/$LONG_SEG/$MEMO_UTF8"
MIN_CHARS=200 one_run longpath C.UTF-8 "$CAFE_1252" "$CAFE_UTF8" "$LONG_PATH"
finish

# Shared by the end-to-end scripts: set-up, reporting, screenshots and pixels, waiting, the
# bar's X window and its end, the programs it starts, the INI file. Sourced, not run, right
# after `set -uo pipefail`; the script then calls e2e_setup with its name. The bar's output
# goes to "$OUT/bar.log".

FAILS=0

# e2e_setup NAME: what every script needs from tools/test (DISPLAY, WINEPREFIX, ZV_BIN), the
# prefix's settings file in INI, and a fresh output folder in OUT (build/NAME).
e2e_setup() {
    : "${DISPLAY:?DISPLAY must name the test screen}"
    : "${WINEPREFIX:?WINEPREFIX must be set}"
    : "${ZV_BIN:?ZV_BIN must name the folder with ZORUVU.EXE}"
    export WINEARCH=${WINEARCH:-win32} WINEDEBUG=${WINEDEBUG:--all}
    INI="$WINEPREFIX/drive_c/windows/ZORUVU.INI"
    OUT="$(cd "$ZV_BIN/.." && pwd)/$1"
    rm -rf "$OUT"
    mkdir -p "$OUT" || OUT=$(mktemp -d "/tmp/$1.XXXXXX")
}

log()  { printf '%s\n' "$*"; }
fail() { printf 'FAIL: %s\n' "$*"; FAILS=$((FAILS + 1)); }
pass() { printf 'ok:   %s\n' "$*"; }

SHOT_N=0
SHOT_NAME=
# shot NAME: a screenshot of the whole screen into a new file, named in SHOT. Shots taken
# one after another with the same name (while waiting) go to one file: the last one stays.
shot() {
    if [ "$1" != "$SHOT_NAME" ]; then
        SHOT_N=$((SHOT_N + 1))
        SHOT_NAME=$1
    fi
    SHOT=$(printf '%s/%02d-%s.png' "$OUT" "$SHOT_N" "$1")
    import -window root "$SHOT" 2>/dev/null || echo "import failed" >&2
}

# pix FILE X Y: "r,g,b" (0..255) of one pixel.
pix() {
    convert "$1" -depth 8 -format \
        '%[fx:int(255*p{'"$2"','"$3"'}.r+0.5)],%[fx:int(255*p{'"$2"','"$3"'}.g+0.5)],%[fx:int(255*p{'"$2"','"$3"'}.b+0.5)]' info:
}

# pixels FILE X0 Y0 X1 Y1: "r g b" for every pixel of the rectangle, corners included.
pixels() {
    convert "$1" -crop "$(($4 - $2 + 1))x$(($5 - $3 + 1))+$2+$3" +repage -depth 8 txt:- |
        sed -n 's/^[0-9]*,[0-9]*: *(\([0-9]*\),\([0-9]*\),\([0-9]*\)[,)].*/\1 \2 \3/p'
}

# The visible X window Wine made for the bar (title "Pellik"), or nothing.
bar_xwindow() {
    xdotool search --onlyvisible --name '^Pellik$' 2>/dev/null | head -n 1
}

# The bar's X window geometry into X, Y, WIDTH, HEIGHT.
bar_geometry() {
    local wid
    wid=$(bar_xwindow)
    [ -n "$wid" ] || return 1
    eval "$(xdotool getwindowgeometry --shell "$wid" 2>/dev/null)" || return 1
    [ -n "${WIDTH:-}" ]
}

# tab_centre TAB: the screen centre of tab TAB (0..5) into TAB_CX and TAB_CY, for the bar as
# bar_geometry last found it, with its tab area (TAB_W wide) shown at TAB_X. The tabs share
# the bar's height below the 35-pixel clip: h = (height - top - 35) / 6.
tab_centre() {
    local h=$(( (HEIGHT - Y - 35) / 6 ))
    TAB_CX=$((TAB_X + TAB_W / 2))
    TAB_CY=$((Y + 35 + $1 * h + h / 2))
}

# resource_id NAME: a number of the program's resource header (module/resource.h).
resource_id() {
    awk -v n="$1" '$1 == "#define" && $2 == n { print $3 }' \
        "$(dirname "${BASH_SOURCE[0]}")/../../module/resource.h" 2>/dev/null
}

# ini_value SECTION KEY: the value as the file holds it, or nothing.
ini_value() {
    tr -d '\r' <"$INI" | awk -v s="[$1]" -v k="$2" '
        /^\[/ { in_s = ($0 == s); next }
        in_s && index($0, k "=") == 1 { print substr($0, length(k) + 2); exit }'
}

# ini_is SECTION KEY VALUE: the file holds that value (a change is saved within two seconds).
ini_is() { [ "$(ini_value "$1" "$2")" = "$3" ]; }

# ---- waiting --------------------------------------------------------------------------------

# now_ms: the clock in milliseconds.
now_ms() { echo $(( ${EPOCHREALTIME/./} / 1000 )); }

# wait_for SECONDS DESCRIPTION COMMAND...: runs COMMAND every 0.1 s until it succeeds.
# Fails the check (status 1) when SECONDS pass first, or at once when the bar (BAR_PID) has
# ended.
wait_for() {
    local seconds=$1 what=$2 start rc
    shift 2
    start=$(now_ms)
    while :; do
        "$@" && return 0
        if [ -n "${BAR_PID:-}" ] && ! kill -0 "$BAR_PID" 2>/dev/null; then
            # The bar may have ended just after COMMAND was run: its end may be what was
            # awaited (close_bar), so COMMAND has the last word.
            "$@" && return 0
            wait "$BAR_PID"; rc=$?
            BAR_PID=
            fail "$what: the bar ended (status $rc) while this was awaited"
            return 1
        fi
        if [ $(( $(now_ms) - start )) -ge $((seconds * 1000)) ]; then
            fail "$what: not within $seconds s"
            return 1
        fi
        sleep 0.1
    done
}

# give_up: the remaining steps build on one that failed.
give_up() {
    log "---- ZORUVU.INI now:"; tr -d '\r' <"$INI" 2>/dev/null | sed 's/^/    /'
    log "---- bar output:"; sed 's/^/    /' "$OUT/bar.log" 2>/dev/null
    log "$FAILS check(s) failed, the rest were not run; screenshots in $OUT"
    exit 1
}

# other_than FILE X0 Y0 X1 Y1 RGB: how many pixels of the rectangle are not RGB ("r,g,b").
other_than() {
    pixels "$1" "$2" "$3" "$4" "$5" | awk -v c="$6" '($1 "," $2 "," $3) != c { n++ } END { print n + 0 }'
}

# same_as FILE X0 Y0 X1 Y1 RGB: how many pixels of the rectangle are RGB ("r,g,b").
same_as() {
    pixels "$1" "$2" "$3" "$4" "$5" | awk -v c="$6" '($1 "," $2 "," $3) == c { n++ } END { print n + 0 }'
}

# colour_runs FILE X0 Y0 X1 Y1 RGB: "RUNS PIXELS": how many runs of rows of the rectangle,
# top to bottom, have pixels of colour RGB ("r,g,b") (rows without it end a run), and how
# many such pixels there are. Buttons down the column, each with an icon of that colour and
# a frame around it, give one run each.
colour_runs() {
    convert "$1" -crop "$(($4 - $2 + 1))x$(($5 - $3 + 1))+$2+$3" +repage -depth 8 txt:- |
        sed -n 's/^[0-9]*,\([0-9]*\): *(\([0-9]*\),\([0-9]*\),\([0-9]*\)[,)].*/\1 \2,\3,\4/p' |
        awk -v c="$6" '
            $2 == c { hit[$1] = 1; n++ }
            { if ($1 > last) last = $1 }
            END {
                for (y = 0; y <= last; y++) if ((y in hit) && !((y - 1) in hit)) runs++
                print runs + 0, n + 0
            }'
}

# probe_blue_in FILE X0 Y0 X1 Y1: how many pixels of the rectangle have the blue of the probe
# icon's title bar (a gradient from 0,0,128 to 16,132,208; nothing else on the bar is as blue:
# its logo is 16,40,104 and 24,132,150 at the most).
probe_blue_in() {
    pixels "$@" | awk '$1 <= 40 && $3 >= 120 && $3 - $2 >= 50 { n++ } END { print n + 0 }'
}

# ---- programs the bar starts ----------------------------------------------------------------

# kv FILE KEY: a value of a file of "key=value" lines (a probe's start record, say).
kv() {
    tr -d '\r' <"$1" 2>/dev/null | sed -n "s/^$2=//p"
}

# starts: how many probe starts the start log (STARTLOG, ZVPROBE_LOG) holds.
starts() {
    local n=0
    [ -f "$STARTLOG" ] && n=$(tr -d '\r' <"$STARTLOG" | grep -c '^pid=')
    echo "$n"
}

# program_pids REGEX: the Linux processes of programs whose command line ends in REGEX and
# that have this test's start log (STARTLOG_W) in their environment: the programs this test's
# bar started (the bar and the helpers run here have it too, but not their names).
program_pids() {
    local p
    for p in /proc/[0-9]*; do
        tr '\0' '\n' 2>/dev/null <"$p/cmdline" | grep -qiE "$1" &&
            tr '\0' '\n' 2>/dev/null <"$p/environ" | grep -qxF "ZVPROBE_LOG=$STARTLOG_W" &&
            echo "${p#/proc/}"
    done
    return 0
}

# close_programs REGEX: WM_CLOSE to every probe window, hidden ones included (zvclose waits
# for each process to end), then whatever program_pids REGEX still finds is killed.
close_programs() {
    local n p
    for n in 1 2 3 4 5; do
        wine "$ZV_BIN/zvclose.exe" 3 ZvProbeClass >/dev/null 2>&1 </dev/null || break
    done
    for p in $(program_pids "$1"); do kill "$p" 2>/dev/null || true; done
}

# no_bar_yet: the screen must have no bar on it; the prefix's settings file is kept aside
# for end_bar_and_restore. Ends the script when another bar runs.
no_bar_yet() {
    log "screenshots and logs: $OUT"
    if [ -n "$(bar_xwindow)" ]; then
        fail "a window named Pellik is already on the screen; another bar runs"
        exit 1
    fi
    [ -f "$INI" ] && cp -p "$INI" "$OUT/ZORUVU.INI.before"
    return 0
}

# start_bar WHAT: starts ZORUVU.EXE (its output to $OUT/bar.log) in BAR_PID.
start_bar() {
    (cd "$ZV_BIN" && exec wine "$ZV_BIN/ZORUVU.EXE") >>"$OUT/bar.log" 2>&1 </dev/null &
    BAR_PID=$!
    log "started ZORUVU.EXE (pid $BAR_PID) $1"
}

# menu_place ARGS...: zvmenu.exe with ARGS; the entry's place in MENU_X and MENU_Y, its
# complaint in $OUT/zvmenu.err.
menu_place() {
    local xy
    if ! xy=$(wine "$ZV_BIN/zvmenu.exe" "$@" 2>"$OUT/zvmenu.err" </dev/null | tr -d '\r'); then
        return 1
    fi
    read -r MENU_X MENU_Y <<<"$xy"
    [[ "${MENU_X:-}" =~ ^[0-9]+$ && "${MENU_Y:-}" =~ ^[0-9]+$ ]]
}

# history_entry: waits for the bar's menu and puts its History entry's place in MENU_X and
# MENU_Y; gives up when there is none.
history_entry() {
    if ! menu_place "$IDM_HISTORY" 5; then
        shot nomenu
        fail "no History entry (command $IDM_HISTORY) on a shown menu: $(tr -d '\r' <"$OUT/zvmenu.err")  [$(basename "$SHOT")]"
        give_up
    fi
}

bar_ended() { ! kill -0 "$BAR_PID" 2>/dev/null; }

# close_bar: WM_CLOSE to the bar as another program would send it (zvclose.exe); the bar
# (BAR_PID) must then end, with status 0.
close_bar() {
    local rc
    if wine "$ZV_BIN/zvclose.exe" 10 >>"$OUT/bar.log" 2>&1 </dev/null; then
        pass "zvclose closed the bar"
    else
        fail "zvclose.exe could not close the bar (status $?)"
        shot noclose
        log "      the screen then: $(basename "$SHOT")"
    fi
    if wait_for 5 "the bar's process ended after WM_CLOSE" bar_ended; then
        wait "$BAR_PID"; rc=$?
        BAR_PID=
        [ "$rc" = 0 ] && pass "the bar ended with status 0" || fail "the bar ended with status $rc"
    fi
}

# end_bar_and_restore: the bar (BAR_PID) ended by force when it still runs, and the prefix's
# settings file put back as it was found ($OUT/ZORUVU.INI.before, or none).
end_bar_and_restore() {
    if [ -n "${BAR_PID:-}" ] && kill -0 "$BAR_PID" 2>/dev/null; then
        kill "$BAR_PID" 2>/dev/null || true
        for _ in $(seq 1 20); do kill -0 "$BAR_PID" 2>/dev/null || break; sleep 0.1; done
        kill -9 "$BAR_PID" 2>/dev/null || true
    fi
    if [ -f "$OUT/ZORUVU.INI.before" ]; then
        mv -f "$OUT/ZORUVU.INI.before" "$INI"
    else
        rm -f "$INI"
    fi
}

# end_bar_on_exit: when the script ends, in any way, the bar is ended and the settings file
# put back (end_bar_and_restore), the script's status kept; an interrupt ends it with 2.
end_bar_on_exit() {
    trap 'zv_rc=$?; end_bar_and_restore; exit "$zv_rc"' EXIT
    trap 'exit 2' INT TERM
}

# The verdict: with failures, the INI file and the bar's output follow, and the status is 1.
finish() {
    if [ "$FAILS" -ne 0 ]; then
        log "---- ZORUVU.INI after exit:"
        tr -d '\r' <"$INI" 2>/dev/null | sed 's/^/    /'
        log "---- bar output:"; sed 's/^/    /' "$OUT/bar.log"
        log "$FAILS check(s) failed; screenshots in $OUT"
        exit 1
    fi
    log "all checks passed"
    exit 0
}

#!/usr/bin/env bash
# End to end: the real ZORUVU.EXE clicked with the real (X) mouse through xdotool.
# A click on a button starts its program (the probe records how it was started), Alt with
# a click does not, and the started program appears in the history section, which is
# chosen from the bar's menu with the keyboard.
#
# Needs DISPLAY (1024x768, no window manager), WINEPREFIX and ZV_BIN (tools/test and
# tests/CMakeLists.txt provide them). Exit 0 when every check passed.
set -uo pipefail
: "${DISPLAY:?}" "${WINEPREFIX:?}" "${ZV_BIN:?}"
export WINEARCH=${WINEARCH:-win32} WINEDEBUG=${WINEDEBUG:--all}

INI="$WINEPREFIX/drive_c/windows/ZORUVU.INI"
OUT="$(cd "$ZV_BIN/.." && pwd)/e2e_click_bar"
rm -rf "$OUT"; mkdir -p "$OUT"
FAILS=0
BAR_PID=
fail() { printf 'FAIL: %s\n' "$*"; FAILS=$((FAILS + 1)); }
pass() { printf 'ok:   %s\n' "$*"; }

cleanup() {
    local rc=$?
    xdotool keyup alt >/dev/null 2>&1 || true
    if [ -n "$BAR_PID" ] && kill -0 "$BAR_PID" 2>/dev/null; then
        kill "$BAR_PID" 2>/dev/null; sleep 0.5; kill -9 "$BAR_PID" 2>/dev/null || true
    fi
    rm -f "$INI"
    exit "$rc"
}
trap cleanup EXIT

pix() {   # pix FILE X Y -> r,g,b
    convert "$1" -depth 8 -format \
        '%[fx:int(255*p{'"$2"','"$3"'}.r+0.5)],%[fx:int(255*p{'"$2"','"$3"'}.g+0.5)],%[fx:int(255*p{'"$2"','"$3"'}.b+0.5)]' info:
}
shot() { SHOT="$OUT/$1.png"; import -window root "$SHOT" 2>/dev/null; }
winpath() { wine winepath -w "$1" 2>/dev/null | tr -d '\r'; }

probe_w=$(winpath "$ZV_BIN/zvprobe.exe")
record="$OUT/probe.txt"
record_w=$(winpath "$record")
[ -n "$probe_w" ] && [ -n "$record_w" ] || { echo "winepath failed"; exit 1; }

# One probe button: parameters "one two", started in C:\windows, shown normally.
printf '[Startup]\r\nAlwaysShowTab=FALSE\r\nMaxHistory=10\r\n[Section1]\r\nITEM0=%s,one two,Probe,C:\\windows,,0,0,0,0,32,0\r\nITEM1=!\r\n' \
    "$probe_w" > "$INI"

# The probe reads these from the environment it inherits through the bar.
export ZVPROBE_OUT="$record_w" ZVPROBE_MS=4000
cd "$ZV_BIN" || exit 1
wine ZORUVU.EXE >"$OUT/bar.log" 2>&1 &
BAR_PID=$!
for _ in $(seq 1 100); do
    xdotool search --onlyvisible --name '^Pellik$' >/dev/null 2>&1 && break
    sleep 0.2
done
sleep 1

# The first button: 37 by 37 at bar (1, 35); the bar's top is at -1, its left at 983.
BTN_X=1002; BTN_Y=52
shot start
[ "$(pix "$SHOT" 1004 34)" = "0,0,0" ] && pass "a button is shown" || fail "no button outline at (1004,34): $(pix "$SHOT" 1004 34)"

xdotool mousemove $BTN_X $BTN_Y click 1
for _ in $(seq 1 50); do [ -s "$record" ] && break; sleep 0.2; done
if [ -s "$record" ]; then
    tr -d '\r' < "$record" > "$OUT/probe1.txt"
    cmdline=$(sed -n 's/^cmdline=//p' "$OUT/probe1.txt")
    cwd=$(sed -n 's/^cwd=//p' "$OUT/probe1.txt")
    show=$(sed -n 's/^showwindow=//p' "$OUT/probe1.txt")
    [ "$cmdline" = "\"$probe_w\" one two" ] && pass "command line" || fail "command line: [$cmdline]"
    [ "${cwd,,}" = 'c:\windows' ] && pass "working directory" || fail "working directory: [$cwd]"
    [ "$show" = "1" ] && pass "shown normally" || fail "show state: [$show]"
else
    fail "a click did not start the probe"
fi

# Alt held: the click opens the item's properties instead and starts nothing.
sleep 4.5     # the first probe ends
rm -f "$record"
xdotool mousemove $BTN_X $BTN_Y keydown alt click 1 keyup alt
sleep 3
[ -e "$record" ] && fail "Alt with a click started the probe" || pass "Alt with a click starts nothing"

# The history: the bar's menu (right click on the logo), nine steps down to "History".
xdotool mousemove 1003 20 click 3
sleep 0.7
shot menu
xdotool key Down Down Down Down Down Down Down Down Down Return
sleep 1.5
shot history
[ "$(pix "$SHOT" 1004 34)" = "0,0,0" ] && pass "the history shows the started probe" \
    || fail "no history button at (1004,34): $(pix "$SHOT" 1004 34)"

wine "$ZV_BIN/zvclose.exe" 10 >/dev/null 2>&1 || fail "the bar did not close"
grep -q '^CurrentSection=4' <(tr -d '\r' < "$INI") && pass "history section stored" \
    || fail "CurrentSection not 4: $(grep CurrentSection "$INI")"
BAR_PID=
[ $FAILS -eq 0 ] && echo "all checks passed" || echo "$FAILS check(s) failed; screenshots in $OUT"
[ $FAILS -eq 0 ]

#!/usr/bin/env bash
# End to end: the package for Windows users. tools/dist packs the build as it is; the zip must
# hold the program, both modules, the read-me (CR LF) and every add-in of the build, and no
# test program. Unpacked into a Wine prefix made fresh for this run (nothing of the test
# prefix: no settings file, no stand-ins), ZORUVU.EXE must start from there, show its bar
# docked at the right edge, end on WM_CLOSE and write its settings into that prefix.
#
# Needs DISPLAY, WINEPREFIX (only to take its place) and ZV_BIN, as tools/test provides them.
# Output in the build folder under e2e_dist/.
set -uo pipefail
source "$(dirname "$0")/lib.sh"
e2e_setup e2e_dist
ROOT=$(cd "$(dirname "$0")/../.." && pwd)

PFX=$(mktemp -d /tmp/zv-dist-prefix.XXXXXX)
cleanup() {
    if [ -n "${BAR_PID:-}" ] && kill -0 "$BAR_PID" 2>/dev/null; then
        kill -9 "$BAR_PID" 2>/dev/null || true
    fi
    WINEPREFIX="$PFX" wineserver -k 2>/dev/null || true
    rm -rf "$PFX"
}
trap cleanup EXIT

# ---- the package ------------------------------------------------------------------------------
if ! "$ROOT/tools/dist" --no-build --out "$OUT/package" >"$OUT/dist.log" 2>&1; then
    fail "tools/dist failed: $(tail -n 3 "$OUT/dist.log")"
    finish
fi
ZIP="$OUT/package/KOV-Pellik.zip"
files=$(unzip -Z1 "$ZIP" | grep -v '/$' | sed 's|^KOV-Pellik/||' | sort)
# zip_holds NAME [WHAT]: the zip holds NAME (WHAT says what it is in the report).
zip_holds() {
    grep -qx "$1" <<<"$files" && pass "the zip holds ${2:-}$1" || fail "the zip lacks ${2:-}$1"
}
for f in ZORUVU.EXE ZORUVUSB.001 ZORUVUSB.081 README.TXT README-JA.TXT; do
    zip_holds "$f"
done
for src in "$ROOT"/samples/*.c; do
    zip_holds "$(basename "$src" .c).kpx" "the add-in "
done
unwanted=$(grep -iE '\.(exe|dll)$' <<<"$files" | grep -vx ZORUVU.EXE || true)
unwanted+=$(grep -iE '\.kpx$' <<<"$files" | while read -r f; do
    [ -e "$ROOT/samples/${f%.kpx}.c" ] || echo "$f"; done)
[ -z "$unwanted" ] && pass "no other program or library in the zip" ||
    fail "test programs in the zip: $(tr '\n' ' ' <<<"$unwanted")"
if [ -d "$ROOT/kit" ]; then
    for f in kit/kpx.h kit/kpx.def kit/README.TXT; do
        zip_holds "$f"
    done
    for src in "$ROOT"/samples/*.c; do
        zip_holds "kit/samples/$(basename "$src")" "the source "
    done
fi

# ---- a fresh prefix ---------------------------------------------------------------------------
export WINEPREFIX="$PFX"
start=$(now_ms)
WINEDLLOVERRIDES="mscoree=;mshtml=" wineboot -i >"$OUT/wineboot.log" 2>&1 </dev/null
wineserver -w
log "a fresh prefix took $(( $(now_ms) - start )) ms"
[ -f "$PFX/system.reg" ] || { fail "wineboot made no prefix in $PFX"; finish; }
# No window manager on the test screen: let Wine manage no window (as tools/test does).
wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1 </dev/null
INI="$PFX/drive_c/windows/ZORUVU.INI"
[ ! -e "$INI" ] && pass "the fresh prefix has no ZORUVU.INI" || fail "the fresh prefix has a ZORUVU.INI"

unzip -q "$ZIP" -d "$PFX/drive_c" || { fail "unzip failed"; finish; }
for f in README.TXT README-JA.TXT kit/README.TXT; do
    readme="$PFX/drive_c/KOV-Pellik/$f"
    [ -f "$readme" ] || continue
    lines=$(wc -l <"$readme")
    crlf=$(grep -c $'\r$' "$readme")
    [ "$lines" -gt 5 ] && [ "$crlf" = "$lines" ] && pass "$f: $lines lines, each ended by CR LF" ||
        fail "$f: $crlf of $lines lines end with CR LF"
done
# The read-me speaks of every section, the pin, the run dialog, both drags and add-ins.
for topic in History Tasks clip 'Run\.\.\.' 'Alt + drag' 'Ctrl + drag' 'Add-ins' 'cannot be added'; do
    grep -q "$topic" "$PFX/drive_c/KOV-Pellik/README.TXT" && pass "README.TXT tells of $topic" ||
        fail "README.TXT does not tell of $topic"
done
head -c 3 "$PFX/drive_c/KOV-Pellik/README-JA.TXT" | od -An -tx1 | grep -q 'ef bb bf' &&
    pass "README-JA.TXT is UTF-8 with its byte-order mark" || fail "README-JA.TXT lacks the UTF-8 byte-order mark"

# ---- started from there -----------------------------------------------------------------------
no_bar_window() { [ -z "$(bar_xwindow)" ]; }
no_bar_window || { fail "a bar window is already on the screen"; finish; }
start=$(now_ms)
(cd "$PFX/drive_c/KOV-Pellik" && exec wine 'C:\KOV-Pellik\ZORUVU.EXE') >>"$OUT/bar.log" 2>&1 </dev/null &
BAR_PID=$!
has_bar_window() { [ -n "$(bar_xwindow)" ]; }
if wait_for 60 "the unpacked ZORUVU.EXE shows its bar" has_bar_window; then
    pass "the bar is on the screen $(( $(now_ms) - start )) ms after the start"
    shot bar
    if bar_geometry && [ $((X + WIDTH)) -eq 1024 ]; then
        pass "docked at the right edge (x $X, $WIDTH wide)"
    else
        fail "not docked at the right edge (x ${X:-?}, ${WIDTH:-?} wide)  [$(basename "$SHOT")]"
    fi
    close_bar
    [ "$(ini_value Startup CurrentVersion)" = "1.7" ] && pass "its settings were written into the fresh prefix" ||
        fail "no settings in $INI after the bar ended"
fi
finish

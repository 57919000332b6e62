# Shared by the end-to-end scripts: reporting, screenshots and pixels, the bar's X window, the
# INI file. Sourced, not run. The script sets OUT (its output folder), INI and BAR_PID's log
# "$OUT/bar.log" before it calls finish.

FAILS=0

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

# ini_value SECTION KEY: the value as the file holds it, or nothing.
ini_value() {
    tr -d '\r' <"$INI" | awk -v s="[$1]" -v k="$2" '
        /^\[/ { in_s = ($0 == s); next }
        in_s && index($0, k "=") == 1 { print substr($0, length(k) + 2); exit }'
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

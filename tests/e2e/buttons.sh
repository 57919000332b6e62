#!/usr/bin/env bash
# End to end: the buttons of the real ZORUVU.EXE rearranged with the real (X) mouse and
# keyboard through xdotool, as a person would do it.
#   - Alt with a press drags a button to another place; Ctrl with a press drags a copy.
#   - Escape in the middle of a drag puts the button back and writes nothing.
#   - The button's menu moves it to another section and deletes it.
#   - The pointer resting on a button shows the status window with the button's description;
#     it goes when the pointer moves to the bar's background.
#   - With DoubleClickStart=TRUE a single click starts nothing and a double click starts the
#     button's program.
# What the bar shows is read back from screenshots of the root window, what it stores from
# ZORUVU.INI (the bar writes it on every change); what was started from the probe's start log.
#
# Needs DISPLAY (a 1024x768 screen without a window manager), WINEPREFIX and ZV_BIN
# (tools/test and tests/CMakeLists.txt provide them). Exit status 0 when every check
# passed, 1 otherwise. Screenshots, the probe's records and the bar's output are kept in
# the build folder (next to $ZV_BIN) under e2e_buttons/.
set -uo pipefail
source "$(dirname "$0")/lib.sh"
e2e_setup e2e_buttons

# The bar with default settings on the 1024x768 screen: docked at x 983, top at -1, so
# screen y = client y - 1. Its buttons, 37 by 37 for 32-pixel icons, follow each other down
# the column from screen y 34 (client y 35), one every 36 rows; the icon is drawn 2 pixels
# inside the button.
BTN_LEFT=984
BTN_TOP=34;   BTN_H=37;   BTN_STEP=36
ICON_INSET=2; ICON=32
CLICK_X=1002                                # presses and clicks land in this column
LOGO_X=1003;  LOGO_Y=20                     # the bar's background: the logo above the buttons
AWAY_X=500;   AWAY_Y=700                    # the mouse waits here, over nothing
SLOTS=5                                     # button places looked at: the most buttons shown, and one
# Presses on one button that may follow each other within the double-click time land 8
# pixels apart, outside the double-click rectangle (4 by 4): each is a press of its own.
LEFT_X=$((CLICK_X - 8)); RIGHT_X=$((CLICK_X + 8))

# The status window: filled with the caption colour, its text in the caption text colour,
# Wine's defaults in a fresh prefix (Control Panel\Colors ActiveTitle "50 150 250" and
# TitleText "0 0 0", as the screenshots show them). Nothing else on the bar has that blue.
CAPTION=50,150,250
STATUS_MS=1600              # the longest a resting pointer waits for the status window
DRAWN_MS=100                # allowed for the window to be drawn once shown (screenshot lag)
# Where the status window is looked for: left of the bar and over it, below the cursor.
STATUS_LEFT=760; STATUS_RIGHT=1023; STATUS_BELOW=60

# The button menu's commands, as the program's resource header has them.
IDM_BTN_MOVETO2=$(resource_id IDM_BTN_MOVETO2)
IDM_BTN_DELETE=$(resource_id IDM_BTN_DELETE)
# The probe's window class (tests/helpers/zvprobe.h).
PROBE_CLASS=ZvProbeClass

BAR_PID=
FACE=               # the bar's face colour, read from the first screenshot that shows it

# ---- the probe and its traces ------------------------------------------------------------

RECORD="$OUT/probe.txt"        # the latest probe's start record
STARTLOG="$OUT/starts.txt"     # one line per probe started
{ read -r PROBE_W; read -r RECORD_W; read -r STARTLOG_W; } < <(
    wine winepath -w "$ZV_BIN/zvprobe.exe" "$RECORD" "$STARTLOG" 2>/dev/null </dev/null | tr -d '\r')
if [ -z "$IDM_BTN_MOVETO2" ] || [ -z "$IDM_BTN_DELETE" ]; then
    fail "no IDM_BTN_MOVETO2 or IDM_BTN_DELETE in module/resource.h"
    exit 1
fi
if [ -z "${STARTLOG_W:-}" ]; then
    fail "winepath gave no Windows names for the probe and its files"
    exit 1
fi
if [[ "$PROBE_W" == *,* ]]; then
    fail "[$PROBE_W] holds a comma, which no field of an item line can: build in a folder without one"
    exit 1
fi

record_value() { kv "$RECORD" "$1"; }      # a value of the probe's start record
probe_pids() { program_pids 'zvprobe\.exe$'; }

cleanup() {
    local rc=$?
    xdotool mouseup 1 keyup alt keyup ctrl >/dev/null 2>&1 || true
    close_programs 'zvprobe\.exe$'
    end_bar_and_restore
    exit "$rc"
}
trap cleanup EXIT
trap 'exit 2' INT TERM

# ---- ZORUVU.INI ----------------------------------------------------------------------------

# ini_order SECTION: the descriptions (field 3) of the section's items in their order, up to
# the "!" that ends the list, separated by blanks.
ini_order() {
    tr -d '\r' <"$INI" 2>/dev/null | awk -v s="[$1]" '
        /^\[/ { in_s = ($0 == s); next }
        in_s && /^ITEM[0-9]+=/ {
            eq = index($0, "="); v[substr($0, 5, eq - 5) + 0] = substr($0, eq + 1)
        }
        END {
            for (i = 0; (i in v) && v[i] != "!"; i++) {
                split(v[i], f, ","); printf "%s%s", (i ? " " : ""), f[3]
            }
            print ""
        }'
}

# ini_shows SECTION ORDER: the section's items are ORDER ("bravo charlie ...").
ini_shows() { [ "$(ini_order "$1")" = "$2" ]; }

# ini_set SECTION KEY VALUE: KEY=VALUE in SECTION, replacing the key or added at its top.
ini_set() {
    local tmp="$INI.tmp"
    tr -d '\r' <"$INI" | awk -v s="[$1]" -v k="$2" -v v="$3" '
        /^\[/ { if (in_s && !done) { print k "=" v; done = 1 } in_s = ($0 == s); print
                if (in_s && !done) { print k "=" v; done = 1 } next }
        in_s && index($0, k "=") == 1 { next }
        { print }' | sed 's/$/\r/' >"$tmp" && mv -f "$tmp" "$INI"
}

# ---- screenshots and pixels ----------------------------------------------------------

btn_top() { echo $((BTN_TOP + $1 * BTN_STEP)); }
btn_mid() { echo $((BTN_TOP + $1 * BTN_STEP + BTN_H / 2)); }

# icon_sig FILE TOP: a checksum of the 32 by 32 icon of the button whose top row is TOP.
icon_sig() {
    local x=$((BTN_LEFT + ICON_INSET)) y=$(($2 + ICON_INSET))
    pixels "$1" $x $y $((x + ICON - 1)) $((y + ICON - 1)) | md5sum | cut -c1-32
}

# The letters of the items, by the place their buttons have at the start ("-": bare bar).
LETTERS=(A B C D -)
declare -A LETTER_OF     # icon checksum -> letter

# seen_order FILE: what the button places show, top to bottom: an item's letter, "-" for
# bare bar, "?" for anything else ("B C A D -").
seen_order() {
    local i sig out=()
    for ((i = 0; i < SLOTS; i++)); do
        sig=$(icon_sig "$1" "$(btn_top $i)")
        out+=("${LETTER_OF[$sig]:-?}")
    done
    echo "${out[*]}"
}

# bar_shows ORDER: a new screenshot (in SHOT) shows the buttons in ORDER ("B C A D -").
bar_shows() {
    shot "$SHOT_TAG"
    SEEN=$(seen_order "$SHOT")
    [ "$SEEN" = "$1" ]
}

# expect_bar TAG ORDER WHAT: waits up to 3 s for the screen to show ORDER; a check.
expect_bar() {
    SHOT_TAG=$1
    if wait_for 3 "$3: the buttons [$2] on the screen" bar_shows "$2"; then
        pass "$3: the bar shows [$2]  [$(basename "$SHOT")]"
        return 0
    fi
    log "      the bar showed [$SEEN] last  [$(basename "$SHOT")]"
    return 1
}

# expect_ini SECTION ORDER WHAT: waits up to 3 s for the file to list ORDER; a check.
expect_ini() {
    if wait_for 3 "$3: [$1] listing [$2] in ZORUVU.INI" ini_shows "$1" "$2"; then
        pass "$3: ZORUVU.INI [$1] lists [$2]"
        return 0
    fi
    log "      ZORUVU.INI [$1] lists [$(ini_order "$1")]"
    return 1
}

# status_box FILE Y0 Y1: the status window as rows Y0..Y1 of the screenshot show it, left of
# the bar and over it: "left top right bottom" of its caption-coloured pixels, how many other
# pixels lie inside that box (its text) and a checksum of those (where they are in the box
# and their colours); nothing when no pixel has the caption colour.
status_box() {
    local head text
    { read -r head; read -r text; } < <(
        convert "$1" -crop "$((STATUS_RIGHT - STATUS_LEFT + 1))x$(($3 - $2 + 1))+$STATUS_LEFT+$2" \
            +repage -depth 8 txt:- |
        sed -n 's/^\([0-9]*\),\([0-9]*\): *(\([0-9]*\),\([0-9]*\),\([0-9]*\)[,)].*/\1 \2 \3,\4,\5/p' |
        awk -v c="$CAPTION" -v x0=$STATUS_LEFT -v y0="$2" '
            { x = $1 + x0; y = $2 + y0; col[x "," y] = $3 }
            $3 == c { if (!n++) { l = r = x; t = b = y }
                      if (x < l) l = x; if (x > r) r = x; if (y < t) t = y; if (y > b) b = y }
            END {
                if (!n) exit
                text = ""; m = 0
                for (y = t; y <= b; y++) for (x = l; x <= r; x++)
                    if (col[x "," y] != c) { m++; text = text (x - l) "," (y - t) ":" col[x "," y] " " }
                print l, t, r, b, m
                print text
            }')
    [ -n "$head" ] && echo "$head $(md5sum <<<"$text" | cut -c1-32)"
}

# status_shown CX CY: a new screenshot (in SHOT) shows the status window in the rows below the
# cursor at (CX, CY); BOX holds what status_box says of it.
status_shown() {
    shot "$SHOT_TAG"
    BOX=$(status_box "$SHOT" $(($2 + 1)) $(($2 + STATUS_BELOW)))
    [ -n "$BOX" ]
}

# status_gone: a new screenshot shows no caption-coloured pixel near the bar's buttons.
status_gone() {
    shot "$SHOT_TAG"
    [ -z "$(status_box "$SHOT" 0 $(( $(btn_top $SLOTS) + STATUS_BELOW )))" ]
}

# check_status_place WHAT CX CY: the status window in BOX (in the screenshot SHOT) has a
# one-pixel frame of one colour around its caption-coloured inside and text drawn in it, and
# lies where it belongs for the cursor at (CX, CY) on the right-docked bar: its top row 12
# rows below the cursor, its right edge 8 columns right of it (its last column, the frame's,
# at CX + 7).
check_status_place() {
    local l t r b m frame
    read -r l t r b m _ <<<"$BOX"
    frame=$( { pixels "$SHOT" $((l - 1)) $((t - 1)) $((r + 1)) $((t - 1))
               pixels "$SHOT" $((l - 1)) $((b + 1)) $((r + 1)) $((b + 1))
               pixels "$SHOT" $((l - 1)) "$t" $((l - 1)) "$b"
               pixels "$SHOT" $((r + 1)) "$t" $((r + 1)) "$b"; } | sort -u | tr ' ' ',')
    if [ "$(wc -l <<<"$frame")" != 1 ] || [ "$frame" = "$CAPTION" ]; then
        fail "$1: no frame of one colour around the caption-coloured box ($l,$t)..($r,$b): its colours are $(echo $frame)  [$(basename "$SHOT")]"
        return
    fi
    if [ $((t - 1)) = $(($3 + 12)) ] && [ $((r + 2)) = $(($2 + 8)) ]; then
        pass "$1: the status window's top row is 12 below the cursor ($((t - 1))), its right edge 8 right of it ($((r + 2)), exclusive)  [$(basename "$SHOT")]"
    else
        fail "$1: the status window spans columns $((l - 1))..$((r + 1)), rows $((t - 1))..$((b + 1)) for the cursor at ($2,$3); expected its top row at $(($3 + 12)) and its last column at $(($2 + 7))  [$(basename "$SHOT")]"
    fi
    [ "$m" -ge 10 ] && pass "$1: $m pixels of text in the window" ||
        fail "$1: only $m pixels in the caption-coloured window are not its colour: no text  [$(basename "$SHOT")]"
}

# rest_on N WHAT: the pointer comes to rest on button N; waits for the status window,
# which must show within STATUS_MS (a screenshot begun later that still shows none fails).
rest_on() {
    local y t0 started
    y=$(btn_mid "$1")
    SHOT_TAG=status-$1
    t0=$(now_ms)
    xdotool mousemove $CLICK_X "$y"
    while :; do
        started=$(( $(now_ms) - t0 ))
        status_shown $CLICK_X "$y" && break
        if [ "$started" -gt $((STATUS_MS + DRAWN_MS)) ]; then
            fail "$2: no status window in a screenshot begun $started ms after the pointer came to rest on the button (at most $STATUS_MS ms expected)  [$(basename "$SHOT")]"
            return 1
        fi
        if ! kill -0 "$BAR_PID" 2>/dev/null; then
            fail "$2: the bar ended while the status window was awaited"
            return 1
        fi
        sleep 0.05
    done
    pass "$2: the status window shows in a screenshot begun $started ms after the pointer came to rest  [$(basename "$SHOT")]"
    check_status_place "$2" $CLICK_X "$y"
}

record_written() { [ -s "$RECORD" ]; }

# choose_from_menu N ID WHAT [submenu]: a right click on button N, then a click on the menu
# entry with command ID; with "submenu" a click on the entry that opens the submenu holding
# it comes first. Gives up when the menu or an entry does not show.
choose_from_menu() {
    xdotool mousemove $CLICK_X "$(btn_mid "$1")" click 3
    if [ "${4:-}" = submenu ]; then
        if ! menu_place -opener "$2" 5; then
            shot nomenu
            fail "$3: no entry opening a submenu with command $2 on the button's menu: $(tr -d '\r' <"$OUT/zvmenu.err")  [$(basename "$SHOT")]"
            give_up
        fi
        xdotool mousemove "$MENU_X" "$MENU_Y" click 1
    fi
    if ! menu_place "$2" 5; then
        shot nomenu
        fail "$3: no entry with command $2 on the button's menu: $(tr -d '\r' <"$OUT/zvmenu.err")  [$(basename "$SHOT")]"
        give_up
    fi
    shot "menu-$2"
    log "      $3: the menu entry (command $2) is at ($MENU_X,$MENU_Y)  [$(basename "$SHOT")]"
    xdotool mousemove "$MENU_X" "$MENU_Y" click 1 mousemove $AWAY_X $AWAY_Y
}

# ---- 1. settings: Section1 holds four probe items with icons of their own -------------------

no_bar_yet
# Item lines: file,params,description,dir,iconfile,iconindex,show,autostart,addin,iconsize,
# separate. Each item starts the probe with its description as the parameter; its icon, one
# of shell32's, tells its button apart on the screen.
ICONS='C:\windows\system32\shell32.dll'
item() { echo "$PROBE_W,$1,$1,C:\\windows,$ICONS,$2,0,0,0,32,0"; }
# The tab area pinned open: unpinned, the bar widens as the pointer comes over it, and under
# Wine a press that arrives while the X window is still being moved can miss the button. The
# button column keeps its place on the screen either way.
printf '%s\r\n' \
    '[Startup]' 'AlwaysShowTab=TRUE' 'MaxHistory=10' 'CurrentSection=0' \
    '[Section1]' "ITEM0=$(item alpha 3)" "ITEM1=$(item bravo 4)" "ITEM2=$(item charlie 8)" \
    "ITEM3=$(item delta 15)" 'ITEM4=!' \
    '[Section2]' 'ITEM0=!' '[Section3]' 'ITEM0=!' '[Section4]' 'ITEM0=!' >"$INI"

# ---- 2. start; the four buttons, each with its own icon -------------------------------------

T0=$SECONDS
# The probes inherit these through the bar. They live long enough that a probe started by
# mistake is still running when it is looked for; the test closes each one itself.
export ZVPROBE_OUT="$RECORD_W" ZVPROBE_LOG="$STARTLOG_W" ZVPROBE_MS=30000
xdotool mousemove $AWAY_X $AWAY_Y
start_bar "with four items in Section1"

# Four buttons whose icons differ, bare bar below them.
four_buttons() {
    shot start
    [ -n "$(bar_xwindow)" ] || return 1
    local i sigs=()
    for ((i = 0; i < SLOTS; i++)); do sigs+=("$(icon_sig "$SHOT" "$(btn_top $i)")"); done
    [ "$(printf '%s\n' "${sigs[@]}" | sort -u | wc -l)" = $SLOTS ] || return 1
    FACE=$(pix "$SHOT" $CLICK_X "$(btn_mid 4)")
    [ "$(other_than "$SHOT" $BTN_LEFT $(( $(btn_top 4) + 1 )) $((BTN_LEFT + BTN_H - 1)) 400 "$FACE")" -eq 0 ] || return 1
    for ((i = 0; i < SLOTS; i++)); do LETTER_OF[${sigs[$i]}]=${LETTERS[$i]}; done
}
wait_for 20 "the bar on the screen with four buttons of different icons" four_buttons || give_up
pass "the bar shows four buttons with different icons after $((SECONDS - T0)) s: A (alpha) B (bravo) C (charlie) D (delta), bare bar below  [$(basename "$SHOT")]"
log "the bar's face colour: $FACE"

# ---- 3. Alt-drag: the first button goes below the third -------------------------------------

# Pressed 18 rows below the first button's top and let go 8 rows under the third button (on
# the fourth): the dragged button's top lands between the third's and the fourth's.
xdotool mousemove $CLICK_X "$(btn_mid 0)" keydown alt mousedown 1
xdotool mousemove $CLICK_X $(( $(btn_top 2) + BTN_H + 8 )) mouseup 1 keyup alt
xdotool mousemove $AWAY_X $AWAY_Y
expect_bar alt-drag "B C A D -" "Alt-drag" || give_up
expect_ini Section1 "bravo charlie alpha delta" "Alt-drag"

# ---- 4. Escape in the middle of an Alt-drag --------------------------------------------------

# drag_shown TOP: a new screenshot shows the first place bare and button B's icon at TOP.
drag_shown() {
    shot "$SHOT_TAG"
    [ "$(icon_sig "$SHOT" "$(btn_top 0)")" = "$BARE_SIG" ] &&
        [ "${LETTER_OF[$(icon_sig "$SHOT" "$1")]:-?}" = B ]
}
BARE_SIG=$(for k in "${!LETTER_OF[@]}"; do [ "${LETTER_OF[$k]}" = - ] && echo "$k"; done)

# escape_drag WHAT X KEEP_ALT [COMMAND...]: B (now first) is pressed with Alt at column X and
# dragged 100 rows down; Alt is let go after the press unless KEEP_ALT is "keep-alt". Once the
# screen shows the drag, COMMAND runs, then Escape. Returns 1 when the button was not seen
# back in its place within 2 s.
escape_drag() {
    local what=$1 x=$2 keep=$3 dragged_top=$(( $(btn_top 0) + 100 ))
    shift 3
    xdotool mousemove "$x" "$(btn_mid 0)" keydown alt mousedown 1
    [ "$keep" = keep-alt ] || xdotool keyup alt
    xdotool mousemove "$x" $(( $(btn_mid 0) + 100 ))
    SHOT_TAG=escape-dragging
    if ! wait_for 3 "$what: button B dragged 100 rows down, its place bare" drag_shown $dragged_top; then
        log "      the bar showed [$(seen_order "$SHOT")] at the button places  [$(basename "$SHOT")]"
        xdotool mouseup 1 keyup alt
        give_up
    fi
    pass "$what: button B follows the pointer, its place is bare  [$(basename "$SHOT")]"
    [ $# -eq 0 ] || "$@"
    xdotool key Escape
    SHOT_TAG=escape-back
    wait_for 2 "$what: button B back in the first place after Escape" bar_shows "B C A D -"
}

# The first drag was let go where it had been dragged to, after Escape: a drag still going on
# would have dropped B there and written the file. The bar takes input in order, so once it
# shows the next drag it has taken that release.
first_escape_wrote_nothing() {
    cmp -s "$INI" "$OUT/ZORUVU.INI.before-escape" &&
        pass "Escape, Alt let go: ZORUVU.INI is as it was before the drag, also after the release" ||
        fail "Escape, Alt let go: ZORUVU.INI changed; [Section1] lists [$(ini_order Section1)]"
}

cp -p "$INI" "$OUT/ZORUVU.INI.before-escape"
# The presses on button B come soon after each other (and after the Alt-drag's): each lands
# in a column of its own, or the bar would see a double click.
if escape_drag "Escape, Alt let go" $LEFT_X let-go-alt; then
    pass "Escape, Alt let go: button B is back in its place  [$(basename "$SHOT")]"
else
    log "      the bar showed [$SEEN] last  [$(basename "$SHOT")]"
fi
cmp -s "$INI" "$OUT/ZORUVU.INI.before-escape" ||
    fail "Escape, Alt let go: ZORUVU.INI changed at Escape; [Section1] lists [$(ini_order Section1)]"
xdotool mouseup 1 mousemove $AWAY_X $AWAY_Y

# A person who drags with Alt held may well press Escape with Alt still held.
if escape_drag "Escape, Alt held" $RIGHT_X keep-alt first_escape_wrote_nothing; then
    pass "Escape, Alt held: button B is back in its place  [$(basename "$SHOT")]"
else
    log "      the bar showed [$SEEN] last  [$(basename "$SHOT")]"
    log "      With Alt held, Escape reaches the dragged button as WM_SYSKEYDOWN (not WM_KEYDOWN)."
fi
# Let go where the drag began: whatever became of the drag, the order stays.
xdotool mousemove $RIGHT_X "$(btn_mid 0)" mouseup 1 keyup alt mousemove $AWAY_X $AWAY_Y
expect_bar escape-after "B C A D -" "after both Escapes" || give_up

# ---- 5. Ctrl-drag: a copy of the fourth button goes first ----------------------------------

xdotool mousemove $CLICK_X "$(btn_mid 3)" keydown ctrl mousedown 1
xdotool mousemove $CLICK_X $LOGO_Y mouseup 1 keyup ctrl
xdotool mousemove $AWAY_X $AWAY_Y
expect_bar ctrl-drag "D B C A D" "Ctrl-drag" || give_up
# The drags that ended with Escape were let go before this one began: had one dropped
# button B, it would not be second here.
expect_ini Section1 "delta bravo charlie alpha delta" "Ctrl-drag"

# ---- 6. the button menu: Move To, Section 2 ------------------------------------------------

choose_from_menu 2 "$IDM_BTN_MOVETO2" "Move To Section 2" submenu
expect_bar move-to-2 "D B A D -" "Move To Section 2: C (charlie) leaves Section1" || give_up

# ---- 7. the button menu: Delete ------------------------------------------------------------

choose_from_menu 1 "$IDM_BTN_DELETE" "Delete"
expect_bar delete "D A D - -" "Delete: B (bravo) goes" || give_up
bravo_gone() { ! tr -d '\r' <"$INI" | grep -q '^ITEM[0-9]*=[^,]*,[^,]*,bravo,'; }
wait_for 3 "Delete: no bravo line in ZORUVU.INI" bravo_gone &&
    pass "Delete: ZORUVU.INI holds no item line of bravo"
expect_ini Section1 "delta alpha delta" "Delete"

# ---- 8. the status window ---------------------------------------------------------------------

# Resting on the first button (delta) shows it; moving to the next buttons it follows at once
# with their descriptions: alpha, then delta again, the same picture as the first time.
rest_on 0 "resting on button 1 (delta)"
BOX_DELTA=$BOX
follow() {
    SHOT_TAG=status-$1
    xdotool mousemove $CLICK_X "$(btn_mid "$1")"
    wait_for 1 "the status window below the pointer on button $1" status_shown $CLICK_X "$(btn_mid "$1")"
}
if [ -n "$BOX_DELTA" ] && follow 1; then
    check_status_place "moved to button 2 (alpha)" $CLICK_X "$(btn_mid 1)"
    BOX_ALPHA=$BOX
    if follow 2; then
        check_status_place "moved to button 3 (delta)" $CLICK_X "$(btn_mid 2)"
        # The box's size and its text pixels (where and what colour), compared.
        [ "$(cut -d' ' -f5- <<<"$BOX")" = "$(cut -d' ' -f5- <<<"$BOX_DELTA")" ] &&
            pass "the two delta buttons show the same status text  [$(basename "$SHOT")]" ||
            fail "the status texts of the two delta buttons differ  [$(basename "$SHOT")]"
        [ "$(cut -d' ' -f6 <<<"$BOX_ALPHA")" != "$(cut -d' ' -f6 <<<"$BOX_DELTA")" ] &&
            pass "alpha's status text is another picture than delta's" ||
            fail "alpha's status text looks like delta's"
    fi
fi
SHOT_TAG=status-gone
xdotool mousemove $LOGO_X $LOGO_Y
wait_for 2 "the status window gone once the pointer is on the bar's background (logo)" status_gone &&
    pass "the status window goes when the pointer moves to the logo  [$(basename "$SHOT")]"
xdotool mousemove $AWAY_X $AWAY_Y

# ---- 9. close; the file after exit ----------------------------------------------------------

close_bar
cp -f "$INI" "$OUT/ZORUVU.INI.after-first-run" 2>/dev/null
got=$(ini_order Section1)
[ "$got" = "delta alpha delta" ] && pass "after exit, [Section1] lists [$got]" ||
    fail "after exit, [Section1] lists [$got], expected [delta alpha delta]"
got=$(ini_order Section2)
[ "$got" = charlie ] && pass "after exit, [Section2] lists [charlie]: Move To Section 2 put it there" ||
    fail "after exit, [Section2] lists [$got], expected [charlie]"
bravo_gone && pass "after exit, ZORUVU.INI holds no item line of bravo" ||
    fail "after exit, ZORUVU.INI still holds an item line of bravo"

# ---- 10. DoubleClickStart=TRUE: a single click starts nothing, a double click starts ---------

ini_set Startup DoubleClickStart TRUE
got=$(ini_value Startup DoubleClickStart)
[ "$got" = TRUE ] || { fail "could not set DoubleClickStart=TRUE in ZORUVU.INI (reads [$got])"; give_up; }
xdotool mousemove $AWAY_X $AWAY_Y
start_bar "again, with DoubleClickStart=TRUE"
SHOT_TAG=restart
wait_for 20 "the bar back on the screen with the stored buttons [D A D]" bar_shows "D A D - -" || give_up
pass "the bar starts with the stored buttons [D A D]  [$(basename "$SHOT")]"

# The single click comes first and the bar takes clicks in order; a program it starts exists
# once the start has returned. When the double click's probe has written its record, a probe
# started by the single click would be running too (probes live 30 s here), and logged.
xdotool mousemove $LEFT_X "$(btn_mid 1)" click 1
xdotool mousemove $RIGHT_X "$(btn_mid 1)" click --repeat 2 --delay 80 1
xdotool mousemove $AWAY_X $AWAY_Y
if wait_for 10 "the probe's start record after a double click on button 2 (alpha)" record_written; then
    cp -f "$RECORD" "$OUT/probe.txt.double-click"
    got=$(record_value cmdline)
    [[ "$got" == *' alpha' ]] && pass "the double click started alpha's program: $got" ||
        fail "the double click started [$got], not alpha's program"
    n=$(starts)
    [ "$n" = 1 ] && pass "one start logged for a single click and a double click: the single click started nothing" ||
        fail "$n probe starts logged for a single click and a double click, expected 1"
    n=$(probe_pids | wc -l)
    [ "$n" = 1 ] && pass "one probe runs" || fail "$n probes run, expected 1 (the double click's)"
fi
cp -f "$STARTLOG" "$OUT/starts-after-clicks.txt" 2>/dev/null

# ---- 11. close ---------------------------------------------------------------------------------

close_programs 'zvprobe\.exe$'
close_bar

log "time taken: $((SECONDS - T0)) s"
finish

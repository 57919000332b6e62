#!/usr/bin/env bash
# End to end: add-ins that misbehave, on the real ZORUVU.EXE. Recorder add-ins
# (tests/addins/zvrec.c) told by their parameter text to misbehave one way each, a section of
# the bar for each kind, next to well-behaved ones:
#   section 1: one writes 200 bytes into its 128-byte menu text (its button right-clicked
#              twice: the second right-click used to end the bar); two free their own module
#              when clicked, one returning into its freed code, one jumping into FreeLibrary
#              so that the call comes back cleanly;
#   section 2: one shows a message box in its timer; the bar's ticks go on meanwhile without
#              a second box, the box comes back at a later tick, and the section is left while
#              it is up;
#   section 4: one makes 300 GDI objects a second and never deletes them;
#   section 3: one sleeps 20 seconds in its timer.
# After each: the bar answers within a second, the add-in switched off shows the red cross,
# the user is told once per add-in switched off (a message box is no fault), the other
# add-ins go on, and ZORUVU.INI is byte for byte as the bar wrote it, also after a restart.
# The sections are chosen from the bar's menu.
#
# Needs DISPLAY (a 1024x768 screen without a window manager), WINEPREFIX and ZV_BIN
# (tools/test and tests/CMakeLists.txt provide them). Exit status 0 when every check
# passed, 1 otherwise. Screenshots and logs are kept under build/e2e_addins_misbehave/.
set -uo pipefail
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/addinlib.sh"
e2e_setup e2e_addins_misbehave
T0=$SECONDS

LOGO_X=1003; LOGO_Y=20              # a right click here opens the bar's menu
# The buttons of each section, from the top.
GOOD=0 OVERRUN=1 UNLOAD=2 TAIL=3    # section 1
TICKER=0 BOXER=1                    # section 2
SLEEPER=0                           # section 3
TICKER2=0 LEAKER=1                  # section 4
IDM_BTN_DELETE=$(resource_id IDM_BTN_DELETE)
IDM_ADDIN_FIRST=$(resource_id IDM_ADDIN_FIRST)

BAR_PID=
LOG="$OUT/calls.log"
NAMES="good overrun unload tail ticker boxer sleeper ticker2 leaker"
for f in $NAMES; do
    cp -f "$ZV_BIN/zvrec.kpx" "$OUT/$f.kpx"
done
# W[name]: the add-in's Windows path; LOG_W the log's.
declare -A W
names=($NAMES)
paths=()
while read -r line; do
    paths+=("$line")
done < <(wine winepath -w "$LOG" $(for f in $NAMES; do echo "$OUT/$f.kpx"; done) 2>/dev/null </dev/null | tr -d '\r')
LOG_W=${paths[0]:-}
for i in "${!names[@]}"; do
    W[${names[$i]}]=${paths[$((i + 1))]:-}
done
if [ -z "${W[leaker]}" ] || [ -z "$LOG_W" ]; then
    fail "winepath gave no Windows names for the add-ins"
    exit 1
fi
export ZV_ADDIN_LOG="$LOG_W"

cleanup() {
    local rc=$?
    end_bar_and_restore
    exit "$rc"
}
trap cleanup EXIT
trap 'exit 2' INT TERM

# ---- helpers -------------------------------------------------------------------------------

# calls START: how many logged calls start with START ("boxer.kpx KPXCommand 2").
calls() { tr -d '\r' <"$LOG" 2>/dev/null | grep -c "^$1" || true; }
# at_least N START: at least N such calls.
at_least() { [ "$(calls "$2")" -ge "$1" ]; }
bar_up() { [ -n "$(bar_xwindow)" ]; }
# The bar at its docked place, x 983: the tab area is not shown.
tabs_hidden() { bar_geometry && [ "$X" = 983 ]; }

# bar_answers WHEN: the bar answers a message within a second.
bar_answers() {
    local ms
    if ms=$(wine "$ZV_BIN/zvping.exe" 1000 2>"$OUT/zvping.err" </dev/null | tr -d '\r'); then
        pass "the bar answers $1 ($ms ms)"
    else
        fail "the bar does not answer within a second $1: $(tr -d '\r' <"$OUT/zvping.err")"
    fi
}

# show_section N: "Section N" chosen from the bar's menu (a right-click on its logo); waits
# for the first add-in of that section, START, to be started once more.
show_section() {
    local n
    n=$(calls "$2 KPXInit")
    xdotool mousemove $LOGO_X $LOGO_Y click 3
    if ! menu_place "$(resource_id "IDM_SECTION$1")" 5; then
        shot nomenu
        fail "no entry for section $1 on the bar's menu: $(tr -d '\r' <"$OUT/zvmenu.err")  [$(basename "$SHOT")]"
        give_up
    fi
    xdotool mousemove "$MENU_X" "$MENU_Y" click 1
    wait_for 10 "section $1 shown: $2 started" at_least $((n + 1)) "$2 KPXInit" || give_up
}

# right_click_menu I WHAT: right-clicks button I; its menu must show, without the add-in's
# own entry (the add-in is switched off), and goes again with Escape.
right_click_menu() {
    xdotool mousemove $BTN_X "$(btn_y "$1")" click 3
    if menu_place "$IDM_BTN_DELETE" 5; then
        if wine "$ZV_BIN/zvmenu.exe" "$IDM_ADDIN_FIRST" 1 >/dev/null 2>&1 </dev/null; then
            fail "$2: the menu shows the add-in's own entry"
        else
            pass "$2: the button's menu shows, without the add-in's entry"
        fi
    else
        fail "$2: no menu: $(tr -d '\r' <"$OUT/zvmenu.err")"
    fi
    xdotool key Escape
}

# The recorder's own message box, "Recorder box": its X windows, or nothing.
boxes() { xdotool search --onlyvisible --name '^Recorder box$' 2>/dev/null; }
box_count() { boxes | grep -c . || true; }
box_shown() { [ -n "$(boxes)" ]; }
BOX=
other_box_shown() { [ -n "$(boxes | grep -vx "$BOX")" ]; }

# faces_show NAME I...: a screenshot; the buttons I show the red cross, the others of the
# first four none.
faces_show() {
    local what=$1 i n
    shift
    shot "$what"
    for i in 0 1 2 3; do
        n=$(red_in $i "$SHOT")
        if [[ " $* " == *" $i "* ]]; then
            [ "$n" -ge 40 ] && pass "$what: button $i shows the red cross ($n red pixels)" ||
                fail "$what: button $i has $n red pixels, expected the red cross  [$(basename "$SHOT")]"
        else
            [ "$n" -eq 0 ] && pass "$what: button $i shows no red cross" ||
                fail "$what: button $i has $n red pixels  [$(basename "$SHOT")]"
        fi
    done
}

# ---- 1. settings, and ZORUVU.INI as the bar writes it ------------------------------------

no_bar_yet
printf '%s\r\n' \
    '[Startup]' 'AlwaysShowTab=FALSE' 'FloatStatus=FALSE' 'CurrentSection=0' \
    '[Section1]' \
    "ITEM0=${W[good]},click=1,Good,,,0,0,0,-1,32,0" \
    "ITEM1=${W[overrun]},menus=1 overrun=menu:200,Overrun,,,0,0,0,-1,32,0" \
    "ITEM2=${W[unload]},unload=1,Unload,,,0,0,0,-1,32,0" \
    "ITEM3=${W[tail]},unload=2,Tail,,,0,0,0,-1,32,0" \
    'ITEM4=!' \
    '[Section2]' \
    "ITEM0=${W[ticker]},timer=1,Ticker,,,0,0,0,-1,32,0" \
    "ITEM1=${W[boxer]},timer=1 box=1,Box,,,0,0,0,-1,32,0" \
    'ITEM2=!' \
    '[Section3]' \
    "ITEM0=${W[sleeper]},timer=1 sleep=20000,Sleeper,,,0,0,0,-1,32,0" \
    'ITEM1=!' \
    '[Section4]' \
    "ITEM0=${W[ticker2]},timer=1,Ticker,,,0,0,0,-1,32,0" \
    "ITEM1=${W[leaker]},timer=1 leak=300,Leaker,,,0,0,0,-1,32,0" \
    'ITEM2=!' >"$INI"

xdotool mousemove 500 700
start_bar "(first run: the settings file in the bar's own form)"
wait_for 20 "the bar on the screen" bar_up || give_up
close_bar
[ -n "${BAR_PID:-}" ] && give_up
cp -f "$INI" "$OUT/ZORUVU.INI.written"
rm -f "$LOG"

start_bar "(second run)"
wait_for 20 "the bar on the screen" bar_up || give_up
wait_for 10 "the add-ins of section 1 started" at_least 1 "tail.kpx KPXInit" || give_up

# ---- 2. section 1: a menu text written past its end, add-ins that free their own module ----

right_click_menu $OVERRUN "the first right-click"
take_notice "a notice of the add-in that wrote past its menu text" || give_up
bar_answers "after the first right-click"
[ "$(calls "overrun.kpx overrun menu")" = 1 ] && pass "overrun.kpx did write past its menu text" ||
    fail "overrun.kpx wrote past its menu text $(calls "overrun.kpx overrun menu") times, expected once"
right_click_menu $OVERRUN "the second right-click"
bar_answers "after the second right-click"

xdotool mousemove $BTN_X "$(btn_y $UNLOAD)" click 1
take_notice "a notice of the add-in that unloaded itself" || give_up
bar_answers "after unload.kpx freed its module"
xdotool mousemove $BTN_X "$(btn_y $TAIL)" click 1
take_notice "a notice of the add-in that jumped into FreeLibrary" || give_up
bar_answers "after tail.kpx freed its module"
[ "$(calls "unload.kpx unload")" = 1 ] && [ "$(calls "tail.kpx unload tail")" = 1 ] &&
    pass "both freed their own module" ||
    fail "unload.kpx freed its module $(calls "unload.kpx unload") times, tail.kpx $(calls "tail.kpx unload tail") times"

# Clicks on them again call nothing and tell nobody; the recorder's click after them shows
# the bar took them in order.
xdotool mousemove $BTN_X "$(btn_y $UNLOAD)" click 1
xdotool mousemove $BTN_X "$(btn_y $TAIL)" click 1
xdotool mousemove $BTN_X "$(btn_y $GOOD)" click 1
wait_for 10 "the recorder gets a click" at_least 1 "good.kpx KPXCommand 0 0" &&
    pass "the other buttons still answer"
n=$(( $(calls "unload.kpx KPXCommand") + $(calls "tail.kpx KPXCommand") ))
[ "$n" = 1 ] && pass "the add-ins switched off were not called again" ||
    fail "the add-ins that freed their modules logged $n commands, expected 1 (unload.kpx's)"
notice_gone && pass "no second notice" || fail "a second notice came"
faces_show section1 $OVERRUN $UNLOAD $TAIL
got=$(echo $NOTICES)
[ "$got" = "overrun.kpx unload.kpx tail.kpx" ] && pass "told of overrun.kpx, unload.kpx and tail.kpx, once each" ||
    fail "the notices named [$got], expected [overrun.kpx unload.kpx tail.kpx]"

# ---- 3. section 2: a message box in the timer -----------------------------------------------

show_section 2 ticker.kpx
wait_for 10 "the recorder's box" box_shown || give_up
BOX=$(boxes | head -n 1)
n=$(calls "ticker.kpx KPXCommand 2")
if wait_for 10 "three ticks of the other add-in while the box is up" at_least $((n + 3)) "ticker.kpx KPXCommand 2"; then
    pass "the other add-in ticks on while the box is up"
fi
[ "$(box_count)" = 1 ] && [ "$(calls "boxer.kpx KPXCommand 2")" = 1 ] &&
    pass "one box, one tick: its ticks did not go into it meanwhile" ||
    fail "$(box_count) boxes after $(calls "boxer.kpx KPXCommand 2") ticks of boxer.kpx, expected 1 and 1"
bar_answers "while the box is up"
answer_box "$BOX" "the recorder's box" || give_up
wait_for 10 "the box back at a later tick" other_box_shown || give_up
[ "$(calls "boxer.kpx KPXCommand 2")" = 2 ] && pass "the ticks it missed came as one" ||
    fail "boxer.kpx got $(calls "boxer.kpx KPXCommand 2") ticks, expected 2"
BOX=$(boxes | head -n 1)

# Left while the box is up: it is ended once the box is answered.
show_section 4 ticker2.kpx
[ "$(calls "boxer.kpx KPXTerminate")" = 0 ] && pass "leaving its section did not end it inside its call" ||
    fail "boxer.kpx got KPXTerminate while its box was up"
answer_box "$BOX" "the recorder's second box" || give_up
wait_for 10 "boxer.kpx ended after its box" at_least 1 "boxer.kpx KPXTerminate" &&
    { tr -d '\r' <"$LOG" | grep '^boxer.kpx' | tail -n 2 | tr '\n' '|' | grep -qx 'boxer.kpx box closed|boxer.kpx KPXTerminate|' &&
          pass "boxer.kpx got KPXTerminate once its box was answered" ||
          fail "boxer.kpx's last calls: $(tr -d '\r' <"$LOG" | grep '^boxer.kpx' | tail -n 3 | tr '\n' '|')"; }

# ---- 4. section 4: GDI objects that keep growing ----------------------------------------------

take_notice "a notice of the add-in that leaks GDI objects" || give_up
bar_answers "after leaker.kpx was switched off"
[ "$(echo $NOTICES | wc -w)" = 4 ] && [ "$(echo $NOTICES | cut -d' ' -f4)" = leaker.kpx ] &&
    pass "told of leaker.kpx (after $(calls "leaker.kpx KPXCommand 2") ticks of it); no notice of boxer.kpx" ||
    fail "the notices named [$(echo $NOTICES)]"
n=$(calls "ticker2.kpx KPXCommand 2")
wait_for 5 "two more ticks of the other add-in" at_least $((n + 2)) "ticker2.kpx KPXCommand 2" &&
    pass "the other add-in ticks on"
faces_show section4 $LEAKER

# ---- 5. section 3: 20 seconds in each tick ------------------------------------------------

show_section 3 sleeper.kpx
wait_for 30 "a notice of the add-in that sleeps in its timer" notice_shown || give_up
bar_answers "once sleeper.kpx was switched off, while its notice is up"
take_notice "the notice of the add-in that sleeps" || give_up
[ "$(echo $NOTICES | cut -d' ' -f5)" = sleeper.kpx ] && pass "told of sleeper.kpx" ||
    fail "the notices named [$(echo $NOTICES)]"
[ "$(calls "sleeper.kpx KPXCommand 2")" = 1 ] && pass "sleeper.kpx got one tick" ||
    fail "sleeper.kpx got $(calls "sleeper.kpx KPXCommand 2") ticks"
faces_show section3 $SLEEPER

# ---- 6. the settings file, also after a restart ----------------------------------------------

show_section 1 good.kpx
notice_gone && pass "no more notices" || fail "another notice: $(xdotool getwindowname "$(notice_window)")"
# The pointer on the bar's logo showed the tab area beside the column, which the bar's
# position includes; it goes within a second once the pointer has left the bar.
xdotool mousemove 500 700
wait_for 5 "the tab area gone again" tabs_hidden
close_bar
cmp -s "$INI" "$OUT/ZORUVU.INI.written" && pass "ZORUVU.INI as the bar wrote it before, every item there" ||
    { fail "ZORUVU.INI differs"; diff <(tr -d '\r' <"$OUT/ZORUVU.INI.written") <(tr -d '\r' <"$INI"); }
start_bar "(third run)"
wait_for 20 "the bar on the screen again" bar_up || give_up
wait_for 10 "section 1's add-ins started again" at_least 2 "tail.kpx KPXInit"
bar_answers "after the restart"
close_bar
cmp -s "$INI" "$OUT/ZORUVU.INI.written" && pass "ZORUVU.INI byte for byte as before after the restart" ||
    { fail "ZORUVU.INI differs after the restart"; diff <(tr -d '\r' <"$OUT/ZORUVU.INI.written") <(tr -d '\r' <"$INI"); }
log "time taken: $((SECONDS - T0)) s"
finish

#!/usr/bin/env bash
# End to end: an item's properties changed with the real (X) mouse and keyboard through
# xdotool, as a person would do it.
#   - Alt with a click on a button opens the item properties dialog of the real ZORUVU.EXE,
#     titled as string 2200 says and showing the description.
#   - The description typed anew (its mnemonic Alt+D selects the field), Enter presses OK:
#     the dialog goes, the button keeps its icon.
#   - Alt with a double click on the bar's background opens the dialog for a new item
#     (string 2201); a command typed (Alt+C selects its field) and Enter add a second button.
#   - With another program's window active, the dialog opened again from the button's menu:
#     its size picker's down
#     arrow lowers the size and its up arrow raises it; a comma in the description brings a
#     message, and once that is answered the dialog is the active window (Escape closes it).
#   - After the bar is closed ZORUVU.INI holds the new description, the other fields as they
#     were, and the new item described by its command.
#
# Needs DISPLAY (a 1024x768 screen without a window manager), WINEPREFIX and ZV_BIN
# (tools/test and tests/CMakeLists.txt provide them). Exit status 0 when every check passed,
# 1 otherwise. Screenshots and the bar's output are kept in the build folder (next to
# $ZV_BIN) under e2e_properties/.
set -uo pipefail
source "$(dirname "$0")/lib.sh"
e2e_setup e2e_properties

# The bar with default settings on the 1024x768 screen: docked at x 983, top at -1; its first
# button (37 by 37 for a 32-pixel icon) at screen y 34, the icon 2 pixels inside it.
BTN_LEFT=984; BTN_TOP=34; BTN_H=37; BTN_STEP=36; ICON_INSET=2; ICON=32
CLICK_X=1002; CLICK_Y=$((BTN_TOP + BTN_H / 2))
AWAY_X=500;   AWAY_Y=700

# The English module's titles of the dialog (strings 2200 and 2201, module/zoruvusb_en.rc).
TITLE="Item Properties"
NEW_TITLE="New Item"
BACKGROUND_Y=400            # the bar's background, below its buttons
NEW_TEXT="After e2e"

BAR_PID=
OTHER_PID=
PROBE_W=$(wine winepath -w "$ZV_BIN/zvprobe.exe" 2>/dev/null </dev/null | tr -d '\r')
if [ -z "$PROBE_W" ] || [[ "$PROBE_W" == *,* ]]; then
    fail "no Windows name without a comma for the probe: [$PROBE_W]"
    exit 1
fi

cleanup() {
    local rc=$?
    xdotool keyup alt >/dev/null 2>&1 || true
    [ -n "${OTHER_PID:-}" ] && kill "$OTHER_PID" 2>/dev/null
    end_bar_and_restore
    exit "$rc"
}
trap cleanup EXIT
trap 'exit 2' INT TERM

# item_field N: field N of Section1's first item line (1: file, 3: description).
item_field() { ini_value Section1 ITEM0 | cut -d, -f"$1"; }

# icon_sig FILE [N]: a checksum of the 32 by 32 icon of button N (0: the first).
icon_sig() {
    local x=$((BTN_LEFT + ICON_INSET)) y=$((BTN_TOP + ${2:-0} * BTN_STEP + ICON_INSET))
    pixels "$1" $x $y $((x + ICON - 1)) $((y + ICON - 1)) | md5sum | cut -c1-32
}

# icon_drawn FILE N: button N's icon square holds more than one colour (FACE: the bar's).
icon_drawn() {
    local x=$((BTN_LEFT + ICON_INSET)) y=$((BTN_TOP + $2 * BTN_STEP + ICON_INSET))
    [ "$(other_than "$1" $x $y $((x + ICON - 1)) $((y + ICON - 1)) "$FACE")" -gt 50 ]
}

# ---- 1. one probe item in Section1 --------------------------------------------------------

no_bar_yet
# Item line: file,params,description,dir,iconfile,iconindex,show,autostart,addin,iconsize,
# separate.
LINE="$PROBE_W,-p,Before edit,C:\\windows,C:\\windows\\system32\\shell32.dll,3,0,0,0,32,0"
printf '%s\r\n' \
    '[Startup]' 'AlwaysShowTab=TRUE' 'CurrentSection=0' \
    '[Section1]' "ITEM0=$LINE" 'ITEM1=!' \
    '[Section2]' 'ITEM0=!' '[Section3]' 'ITEM0=!' '[Section4]' 'ITEM0=!' >"$INI"

xdotool mousemove $AWAY_X $AWAY_Y
start_bar "with one item in Section1"

# The button shows an icon, the place of a second one none.
button_drawn() {
    shot start
    [ -n "$(bar_xwindow)" ] || return 1
    FACE=$(pix "$SHOT" $((BTN_LEFT + 1)) $BACKGROUND_Y)
    icon_drawn "$SHOT" 0 && ! icon_drawn "$SHOT" 1
}
wait_for 20 "the bar on the screen with its button" button_drawn || give_up
SIG_BEFORE=$(icon_sig "$SHOT")
pass "the bar shows its button  [$(basename "$SHOT")]"

# ---- 2. Alt with a click on the button: its properties ----------------------------------

xdotool mousemove $CLICK_X $CLICK_Y keydown alt click 1 keyup alt

dialog_xwindow() { xdotool search --onlyvisible --name "^$TITLE\$" 2>/dev/null | head -n 1; }
dialog_up() { DLG=$(dialog_xwindow); [ -n "$DLG" ]; }
wait_for 5 "the dialog titled \"$TITLE\" after Alt with a click" dialog_up || { shot nodialog; give_up; }

# The dialog on the screen: its rectangle differs from the screen's background around it.
eval "$(xdotool getwindowgeometry --shell "$DLG" 2>/dev/null)"
shot dialog
BG=$(pix "$SHOT" 5 760)
if [ "${WIDTH:-0}" -ge 300 ] && [ "$(other_than "$SHOT" "$X" "$Y" $((X + WIDTH - 1)) $((Y + HEIGHT - 1)) "$BG")" -gt $((WIDTH * HEIGHT / 2)) ]; then
    pass "the dialog is shown at ${X},${Y}, ${WIDTH} by ${HEIGHT}  [$(basename "$SHOT")]"
else
    fail "the dialog's window ${X:-?},${Y:-?} ${WIDTH:-?}x${HEIGHT:-?} does not show on the screen  [$(basename "$SHOT")]"
fi

# ---- 3. the description typed anew, Enter --------------------------------------------------

# Keys follow the pointer: it rests on the dialog's caption first.
xdotool mousemove $((X + WIDTH / 2)) $((Y + 5))
xdotool key alt+d
xdotool type --delay 20 "$NEW_TEXT"
xdotool key Return

dialog_gone() { [ -z "$(dialog_xwindow)" ]; }
wait_for 5 "the dialog gone after Enter" dialog_gone || { shot stillopen; give_up; }
pass "Enter closed the dialog"
xdotool mousemove $AWAY_X $AWAY_Y

icon_kept() { shot after; [ "$(icon_sig "$SHOT")" = "$SIG_BEFORE" ]; }
if wait_for 3 "the button with its icon after OK" icon_kept; then
    pass "the button keeps its icon  [$(basename "$SHOT")]"
fi

# ---- 3b. the size picker's arrows, and a message over the dialog with another program open --

# Another program's window, clicked so that it is the active one when the dialog opens.
OTHER_READY="$OUT/other.txt"
OTHER_READY_W=$(wine winepath -w "$OTHER_READY" 2>/dev/null </dev/null | tr -d '\r')
wine "$ZV_BIN/zvwindows.exe" -ready "$OTHER_READY_W" -ms 100000 -w ZvOtherProgram "Other program" \
    >>"$OUT/zvwindows.log" 2>&1 </dev/null &
OTHER_PID=$!
wait_for 30 "another program's window shown" test -s "$OTHER_READY" || give_up
other_xwindow() { xdotool search --onlyvisible --name '^Other program$' 2>/dev/null | head -n 1; }
OTHER=$(other_xwindow)
[ -n "$OTHER" ] || { fail "the other program's window is not on the screen"; give_up; }
eval "$(xdotool getwindowgeometry --shell "$OTHER" 2>/dev/null)"
xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2)) click 1
other_focused() { [ "$(xdotool getwindowfocus 2>/dev/null)" = "$OTHER" ]; }
wait_for 5 "the other program's window active after a click on it" other_focused &&
    pass "another program's window is the active one"

# This time through the button's menu.
TITLE="Item Properties"
IDM_BTN_PROPERTIES=$(resource_id IDM_BTN_PROPERTIES)
xdotool mousemove $CLICK_X $CLICK_Y click 3
if menu_place "$IDM_BTN_PROPERTIES" 5; then
    xdotool mousemove "$MENU_X" "$MENU_Y" click 1
else
    shot nomenu
    fail "no Properties entry on the button's menu: $(tr -d '\r' <"$OUT/zvmenu.err")  [$(basename "$SHOT")]"
    give_up
fi
wait_for 5 "the dialog titled \"$TITLE\" from the button's menu" dialog_up || { shot nodialog; give_up; }

# The size picker: one entry beside its scroll bar; its value is 32 less its top index.
IDC_PROP_DESCRIPTION=$(resource_id IDC_PROP_DESCRIPTION)
IDC_SIZE_PICKER=$(resource_id IDC_SIZE_PICKER)
picker_rect() {
    local r
    r=$(wine "$ZV_BIN/zvctl.exe" "$IDC_PROP_DESCRIPTION" "$IDC_SIZE_PICKER" 10 2>"$OUT/zvctl.err" </dev/null | tr -d '\r') || return 1
    read -r PL PT PR PB <<<"$r"
    [[ "${PL:-}" =~ ^-?[0-9]+$ && "${PB:-}" =~ ^-?[0-9]+$ ]]
}
picker_value() {
    local top
    top=$(wine "$ZV_BIN/zvctl.exe" -top "$IDC_PROP_DESCRIPTION" "$IDC_SIZE_PICKER" 2>/dev/null </dev/null | tr -d '\r')
    [[ "$top" =~ ^[0-9]+$ ]] && echo $((32 - top))
}
picker_is() { [ "$(picker_value)" = "$1" ]; }
if picker_rect; then
    f=$(( (PB - PT - 32) / 2 ))
    # Down twice (the lower half of the scroll bar), then up once.
    xdotool mousemove $((PR - f - 6)) $((PB - f - 4)) click 1
    xdotool click 1
    wait_for 5 "the size picker at 30 after two clicks on its down arrow" picker_is 30
    xdotool mousemove $((PR - f - 6)) $((PT + f + 4)) click 1
    wait_for 5 "the size picker's up arrow raising 30 to 31" picker_is 31 &&
        pass "the size picker's down arrow lowers the size, its up arrow raises it (32, 30, 31)"
else
    fail "the size picker not found: $(tr -d '\r' <"$OUT/zvctl.err")"
fi

# A comma the INI cannot hold: OK brings a message owned by the dialog; once it is answered
# the dialog is the active window again (its Escape closes it).
eval "$(xdotool getwindowgeometry --shell "$DLG" 2>/dev/null)"
xdotool mousemove $((X + WIDTH / 2)) $((Y + 5))
xdotool key alt+d
xdotool type --delay 20 "with, comma"
xdotool key Return
box_xwindow() { xdotool search --onlyvisible --name '^KOV Pellik for Windows$' 2>/dev/null | head -n 1; }
box_up() { BOX=$(box_xwindow); [ -n "$BOX" ]; }
box_gone() { [ -z "$(box_xwindow)" ]; }
if wait_for 5 "the message about the comma" box_up; then
    shot commabox
    pass "OK with a comma in the description brings a message  [$(basename "$SHOT")]"
    eval "$(xdotool getwindowgeometry --shell "$BOX" 2>/dev/null)"
    xdotool mousemove $((X + WIDTH / 2)) $((Y + 5))
    xdotool key Return
    wait_for 5 "the message gone after Return" box_gone || give_up
    dialog_focused() { [ "$(xdotool getwindowfocus 2>/dev/null)" = "$DLG" ]; }
    wait_for 5 "the dialog active again after the message, not the other program" dialog_focused &&
        pass "after the message the dialog, not the other program, is the active window"
fi
xdotool key Escape
wait_for 5 "the dialog gone after Escape" dialog_gone || { shot stillopen; give_up; }
pass "Escape closed the dialog: the keys went to it"
kill "$OTHER_PID" 2>/dev/null || true
xdotool mousemove $AWAY_X $AWAY_Y

# ---- 4. Alt+double click on the background: a new item -------------------------------------

TITLE=$NEW_TITLE
xdotool mousemove $CLICK_X $BACKGROUND_Y keydown alt click --repeat 2 --delay 80 1 keyup alt
wait_for 5 "the dialog titled \"$TITLE\" after Alt+double click" dialog_up || { shot nodialog; give_up; }
eval "$(xdotool getwindowgeometry --shell "$DLG" 2>/dev/null)"
shot newdialog
pass "Alt+double click on the background opened \"$TITLE\"  [$(basename "$SHOT")]"
xdotool mousemove $((X + WIDTH / 2)) $((Y + 5))
xdotool key alt+c
xdotool type --delay 20 "$PROBE_W"
xdotool key Return
wait_for 5 "the new item's dialog gone after Enter" dialog_gone || { shot stillopen; give_up; }
xdotool mousemove $AWAY_X $AWAY_Y
second_button() { shot second; icon_drawn "$SHOT" 1; }
wait_for 3 "a second button with an icon" second_button &&
    pass "the new item's button shows below the first  [$(basename "$SHOT")]"

# ---- 5. exit; the file holds the new description and the new item --------------------------

close_bar
got=$(item_field 3)
if [ "$got" = "$NEW_TEXT" ]; then
    pass "after exit ZORUVU.INI [Section1] ITEM0 has the description \"$got\""
else
    fail "after exit ZORUVU.INI [Section1] ITEM0 has the description \"$got\", not \"$NEW_TEXT\""
fi
expected_rest=$(cut -d, -f1-2,4- <<<"$LINE")
rest=$(ini_value Section1 ITEM0 | cut -d, -f1-2,4-)
[ "$rest" = "$expected_rest" ] && pass "the other fields are unchanged" ||
    fail "the other fields changed: [$rest], were [$expected_rest]"
new_line=$(ini_value Section1 ITEM1)
if [ "$(cut -d, -f1 <<<"$new_line")" = "$PROBE_W" ] && [ "$(cut -d, -f3 <<<"$new_line")" = "$PROBE_W" ]; then
    pass "the new item is ITEM1, described by its command: [$new_line]"
else
    fail "ITEM1 is [$new_line], not the probe described by its command"
fi

finish

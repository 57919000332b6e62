#!/usr/bin/env bash
# End to end: ZORUVU.INI against the machine around the real ZORUVU.EXE, as a hostile machine
# would have it, and after each a restart that finds every item.
#   1. The file held with no sharing (as a scanner at logon holds it) for three seconds while
#      the bar starts: the bar waits and starts with its items, asking nothing.
#   2. Held throughout the start: the bar asks; with Cancel it runs beside the file
#      (ZORUVU.NEW) and never writes ZORUVU.INI.
#   3. The Windows folder a small file system with one free page left: a save that would
#      grow the file is cut short by the disk; the file stays byte for byte as it was, the user
#      is told once, and once there is room the change is saved.
#   4. The Windows folder takes no new file (no inode left) while ZORUVU.INI is writable: the
#      file is saved in place; when that fails too the user is told and nothing is lost.
#   5. A ZORUVU.INI of the legacy code page (1252) on a full disk: the conversion cannot finish;
#      the bar says so once, shows every item, and never writes the file; with room again the
#      next start converts it, every name whole, the old bytes in ZORUVU.BAK.
# Steps 3 to 5 need a Wine prefix of their own whose Windows folder is a tmpfs mount: root
# and mount(8). Without them the script ends with status 77 (skipped).
#
# Needs DISPLAY (a 1024x768 screen without a window manager), WINEPREFIX and ZV_BIN, as
# tools/test provides them. Screenshots and logs in build/e2e_inifile/.
set -uo pipefail
source "$(dirname "$0")/lib.sh"
e2e_setup e2e_inifile

BTN_X=1002                      # the button column, docked right on the 1024x768 screen
btn_y() { echo $(( 52 + 36 * $1 )); }
LOGO_X=1003; LOGO_Y=20          # the bar's background above the buttons
AWAY_X=500; AWAY_Y=700
BOX_CAPTION='KOV Pellik for Windows'
IDM_BTN_COPY=$(resource_id IDM_BTN_COPY)
IDM_NEWSPACER=$(resource_id IDM_NEWSPACER)
IDOK=1; IDCANCEL=2; IDRETRY=4; BOX_TEXT_ID=65535

BAR_PID=
HOLD_PID=
PRIV=                           # the private prefix of steps 3 to 5
PRIV_WIN=                       # its Windows folder, a tmpfs
SHARED_PREFIX=$WINEPREFIX
SHARED_INI=$INI

PROBE_W=$(wine winepath -w "$ZV_BIN/zvprobe.exe" 2>/dev/null </dev/null | tr -d '\r')
[ -n "$PROBE_W" ] || { fail "winepath gave no Windows name for the probe"; exit 1; }
[ -n "$IDM_BTN_COPY" ] && [ -n "$IDM_NEWSPACER" ] || { fail "command ids missing in module/resource.h"; exit 1; }

stop_holder() {
    if [ -n "${HOLD_PID:-}" ]; then
        kill "$HOLD_PID" 2>/dev/null || true
        wait "$HOLD_PID" 2>/dev/null || true
    fi
    HOLD_PID=
}

remove_private_prefix() {
    [ -n "$PRIV" ] || return 0
    WINEPREFIX="$PRIV" wineserver -k 2>/dev/null || true
    mountpoint -q "$PRIV_WIN" 2>/dev/null && umount "$PRIV_WIN" 2>/dev/null
    mountpoint -q "$PRIV_WIN" 2>/dev/null && umount -l "$PRIV_WIN" 2>/dev/null
    rm -rf "$PRIV"
    PRIV=
}

cleanup() {
    local rc=$?
    stop_holder
    if [ -n "${BAR_PID:-}" ] && kill -0 "$BAR_PID" 2>/dev/null; then
        kill -9 "$BAR_PID" 2>/dev/null || true
    fi
    BAR_PID=
    remove_private_prefix
    export WINEPREFIX=$SHARED_PREFIX
    INI=$SHARED_INI
    end_bar_and_restore
    rm -f "$(dirname "$INI")/ZORUVU.NEW"
    exit "$rc"
}
trap cleanup EXIT
trap 'exit 2' INT TERM

# ---- helpers ---------------------------------------------------------------------------------

bar_up() { [ -n "$(bar_xwindow)" ]; }
box_windows() { xdotool search --onlyvisible --name "^$BOX_CAPTION\$" 2>/dev/null; }
box_shown() { [ -n "$(box_windows)" ]; }
no_box() { [ -z "$(box_windows)" ]; }
box_count() { box_windows | grep -c . ; }

# item_lines FILE: the item sections' lines as the file holds them, CR dropped.
item_lines() { tr -d '\r' <"$1" | awk '/^\[/ { s = ($0 ~ /^\[Section[1-4]\]$/) } s'; }

# answer_box MARKER BUTTON: clicks BUTTON of the message box that has control MARKER (Retry
# for a Retry/Cancel box, the text for any box).
answer_box() {
    local r
    if ! r=$(wine "$ZV_BIN/zvctl.exe" "$1" "$2" 10 2>"$OUT/zvctl.err" </dev/null | tr -d '\r'); then
        fail "no message box with control $1 and button $2: $(tr -d '\r' <"$OUT/zvctl.err")"
        return 1
    fi
    read -r L T R B <<<"$r"
    xdotool mousemove $(( (L + R) / 2 )) $(( (T + B) / 2 )) click 1 mousemove $AWAY_X $AWAY_Y
}

# menu_choose X Y ID WHAT: a right click at (X, Y), then a click on the menu entry ID.
menu_choose() {
    xdotool mousemove "$1" "$2" click 3
    if ! menu_place "$3" 5; then
        shot nomenu
        fail "$4: no menu entry $3: $(tr -d '\r' <"$OUT/zvmenu.err")  [$(basename "$SHOT")]"
        return 1
    fi
    xdotool mousemove "$MENU_X" "$MENU_Y" click 1 mousemove $AWAY_X $AWAY_Y
}

# blue_buttons FILE N: how many of buttons 0..N-1 show the probe's icon in the screenshot.
blue_buttons() {
    local i n=0
    for ((i = 0; i < $2; i++)); do
        [ "$(probe_blue_in "$1" 986 $((36 + 36 * i)) 1017 $((67 + 36 * i)))" -gt 20 ] && n=$((n + 1))
    done
    echo $n
}
buttons_shown() { shot buttons; [ "$(blue_buttons "$SHOT" "$1")" = "$1" ]; }

hold_file() {
    local path_w
    path_w=$(wine winepath -w "$1" 2>/dev/null </dev/null | tr -d '\r')
    wine "$ZV_BIN/zvhold.exe" "$path_w" "$2" >"$OUT/hold.out" 2>&1 </dev/null &
    HOLD_PID=$!
    wait_for 10 "zvhold holds $(basename "$1")" grep -q held "$OUT/hold.out"
}

# The items: probe programs with the probe's own (blue) icon, and a spacer.
probe_item() { echo "$PROBE_W,/item$1,Probe item $1 with a description of some length,C:\\windows,,0,0,0,0,32,0"; }
write_ini() {
    {
        printf '%s\r\n' '[Startup]' 'AlwaysShowTab=FALSE' 'FloatStatus=FALSE' 'CurrentSection=0'
        printf '%s\r\n' '[Section1]' "ITEM0=$(probe_item 0)" "ITEM1=$(probe_item 1)" \
            "ITEM2=$(probe_item 2)" 'ITEM3=!'
        printf '%s\r\n' '[Section2]' 'ITEM0=,,,,,-1,0,0,0,-1,0'
        for i in $(seq 1 12); do printf 'ITEM%d=%s\r\n' "$i" "$(probe_item $((10 + i)))"; done
        printf '%s\r\n' 'ITEM13=!' '[Section3]' 'ITEM0=!' '[Section4]' 'ITEM0=!'
    } >"$INI"
}

# ---- 1. held for three seconds while the bar starts ----------------------------------------

no_bar_yet
xdotool mousemove $AWAY_X $AWAY_Y
write_ini
cp -f "$INI" "$OUT/items.ini"
hold_file "$INI" 3 || give_up
start_bar "(the settings file held for 3 s)"
wait_for 25 "the bar on the screen" bar_up || give_up
wait_for 10 "the three probe items on their buttons" buttons_shown 3 &&
    pass "the bar started with its items once the file was free  [$(basename "$SHOT")]"
no_box && pass "nothing was asked" || fail "a message box came up"
stop_holder
close_bar
[ "$(item_lines "$INI")" = "$(item_lines "$OUT/items.ini")" ] &&
    pass "every item line is still in ZORUVU.INI" || fail "the item lines changed"

# ---- 2. held throughout: Cancel runs the bar beside the file --------------------------------

cp -f "$INI" "$OUT/before-held.ini"
BESIDE="$(dirname "$INI")/ZORUVU.NEW"
rm -f "$BESIDE"
hold_file "$INI" 120 || give_up
start_bar "(the settings file held throughout)"
wait_for 20 "the bar asks about the held file" box_shown || give_up
shot asked
pass "the bar asked about the held file  [$(basename "$SHOT")]"
answer_box $IDRETRY $IDCANCEL || give_up
wait_for 15 "the bar on the screen after Cancel" bar_up || give_up
shot no-items
[ "$(blue_buttons "$SHOT" 3)" = 0 ] && pass "it runs without the items it could not read  [$(basename "$SHOT")]" ||
    fail "probe icons on a bar that could not read its file  [$(basename "$SHOT")]"
menu_choose $LOGO_X $LOGO_Y "$IDM_NEWSPACER" "a new spacer" || give_up
stop_holder
close_bar
cmp -s "$INI" "$OUT/before-held.ini" && pass "ZORUVU.INI byte for byte as it was" ||
    fail "ZORUVU.INI was written in a run that could not read it"
grep -q '^ITEM0=,,,,,-1,0,0,0,-1,0' <(tr -d '\r' <"$BESIDE" 2>/dev/null) &&
    pass "the run's own change (a spacer) is in ZORUVU.NEW" || fail "ZORUVU.NEW lacks the spacer"
rm -f "$BESIDE"
start_bar "(restart)"
wait_for 25 "the bar on the screen" bar_up || give_up
wait_for 10 "the restarted bar shows the items" buttons_shown 3 && pass "the restart finds the items"
close_bar
[ "$(item_lines "$INI")" = "$(item_lines "$OUT/items.ini")" ] &&
    pass "every item line is still in ZORUVU.INI" || fail "the item lines changed"

# ---- a prefix whose Windows folder is a small file system ---------------------------------------

make_private_prefix() {
    PRIV=$(mktemp -d /tmp/zv-ini-prefix.XXXXXX)
    PRIV_WIN="$PRIV/drive_c/windows"
    cp -a "$SHARED_PREFIX"/system.reg "$SHARED_PREFIX"/user.reg "$SHARED_PREFIX"/userdef.reg \
        "$SHARED_PREFIX"/.update-timestamp "$SHARED_PREFIX"/dosdevices "$PRIV"/ || return 1
    mkdir -p "$PRIV_WIN" || return 1
    for d in "$SHARED_PREFIX"/drive_c/*; do
        [ "$(basename "$d")" = windows ] || cp -a "$d" "$PRIV/drive_c/" || return 1
    done
    mount -t tmpfs -o size=64m,mode=755 zvini "$PRIV_WIN" 2>"$OUT/mount.err" || return 2
    local e n
    for e in "$SHARED_PREFIX"/drive_c/windows/*; do
        n=$(basename "$e")
        case $n in
            system32|winsxs) ln -s "$e" "$PRIV_WIN/$n" ;;     # large, and only read
            ZORUVU.*) ;;                                       # not the shared prefix's files
            *) cp -a "$e" "$PRIV_WIN/" || return 1 ;;
        esac
    done
    WINEPREFIX="$PRIV" wineserver -p
}

make_private_prefix
rc=$?
if [ $rc = 2 ]; then
    log "skipped: no tmpfs can be mounted here ($(cat "$OUT/mount.err")); steps 1 and 2 passed with $FAILS failure(s)"
    [ "$FAILS" = 0 ] && exit 77
    finish
fi
[ $rc = 0 ] || { fail "the private prefix could not be made in $PRIV"; give_up; }
export WINEPREFIX=$PRIV
INI="$PRIV_WIN/ZORUVU.INI"

# free_pages: the tmpfs's free 4 KB pages.
free_pages() { echo $(( $(df -B4096 --output=avail "$PRIV_WIN" | tail -n 1) )); }
# leave_pages N: a filler file takes all room but N pages.
leave_pages() {
    rm -f "$PRIV_WIN/zvfill"
    dd if=/dev/zero of="$PRIV_WIN/zvfill" bs=4096 >/dev/null 2>&1
    truncate -s "-$(( $1 * 4096 ))" "$PRIV_WIN/zvfill"
}
working_copies() { ls "$PRIV_WIN" | grep -ci '^ZORUVU\.\$' ; }
item_count() { item_lines "$INI" | grep -c '^ITEM[0-9]*=[^!]'; }
count_is() { [ "$(item_count)" = "$1" ]; }

# ---- 3. a full disk -----------------------------------------------------------------------

write_ini
# A first run writes the file in the bar's own form; another program's section before the
# items then brings it to just under one page, so that a copied item makes it grow past it.
start_bar "(private prefix: the file in the bar's form)"
wait_for 25 "the bar on the screen" bar_up || give_up
close_bar
size=$(stat -c %s "$INI")
pad=$(( 4096 - 40 - size - 26 ))
[ $pad -gt 0 ] || { fail "the settings file is already $size bytes"; give_up; }
{
    tr -d '\r' <"$INI" | awk -v p="$(printf '%*s' $pad '' | tr ' ' x)" '
        { print } /^CurrentVersion=/ && !done { print "[Other program]"; print "pad=" p; done = 1 }'
} | sed 's/$/\r/' >"$INI.tmp" && mv -f "$INI.tmp" "$INI"
size=$(stat -c %s "$INI")
log "ZORUVU.INI is $size bytes before the full disk"
n_items=$(item_count)
start_bar "(private prefix: full disk)"
wait_for 25 "the bar on the screen" bar_up || give_up
wait_for 10 "the items on their buttons" buttons_shown 3 || give_up
cp -f "$INI" "$OUT/before-full.ini"
leave_pages 1
log "the disk has $(free_pages) free page(s)"
menu_choose $BTN_X "$(btn_y 0)" "$IDM_BTN_COPY" "copy the first item on a full disk" || give_up
wait_for 10 "the user is told the items could not be saved" box_shown &&
    pass "told that the save did not reach the file  [$(basename "$SHOT")]"
shot told
cmp -s "$INI" "$OUT/before-full.ini" && pass "ZORUVU.INI byte for byte as before the save" ||
    { fail "ZORUVU.INI changed on a full disk ($(stat -c %s "$INI") bytes)"; tail -c 200 "$INI" | tr -d '\r' | sed 's/^/    /'; }
[ "$(working_copies)" = 0 ] && pass "no working copy left on the disk" || fail "a working copy was left"
answer_box $BOX_TEXT_ID $IDOK
wait_for 5 "the notice goes" no_box
menu_choose $BTN_X "$(btn_y 0)" "$IDM_BTN_COPY" "copy again on a full disk" || give_up
# The copy shows as one more probe button; a notice would come with it.
wait_for 10 "the second copy on the bar" buttons_shown 5
for _ in $(seq 1 20); do box_shown && break; sleep 0.1; done
no_box && pass "not told a second time" || { fail "told again"; answer_box $BOX_TEXT_ID $IDOK; }
cmp -s "$INI" "$OUT/before-full.ini" && pass "ZORUVU.INI still as before" || fail "ZORUVU.INI changed"
rm -f "$PRIV_WIN/zvfill"
menu_choose $BTN_X "$(btn_y 0)" "$IDM_BTN_COPY" "copy once there is room" || give_up
wait_for 10 "the three copies saved once there is room" count_is $((n_items + 3)) &&
    pass "the changes kept in memory reached the file: $(item_count) items"
no_box || fail "a notice came for a save that reached the file"
close_bar
start_bar "(private prefix: restart after the full disk)"
wait_for 25 "the bar on the screen" bar_up || give_up
close_bar
count_is $((n_items + 3)) && pass "the restart finds all $((n_items + 3)) items" ||
    fail "$(item_count) items after the restart, $((n_items + 3)) expected"
[ "$(working_copies)" = 0 ] || fail "a working copy was left"

# ---- 4. a Windows folder that takes no new file --------------------------------------------

start_bar "(private prefix: no new files)"
wait_for 25 "the bar on the screen" bar_up || give_up
wait_for 10 "the items on their buttons" buttons_shown 3 || give_up
n_items=$(item_count)
used=$(df -i "$PRIV_WIN" | awk 'NR == 2 { print $3 }')
if ! mount -o remount,nr_inodes="$used" "$PRIV_WIN" 2>"$OUT/mount.err"; then
    fail "the tmpfs could not be limited to its $used inodes: $(cat "$OUT/mount.err")"
    give_up
fi
touch "$PRIV_WIN/zvnew" 2>/dev/null && { fail "a new file could still be made"; give_up; }
menu_choose $BTN_X "$(btn_y 0)" "$IDM_BTN_COPY" "copy with no new file possible" || give_up
wait_for 10 "the copy saved in place" count_is $((n_items + 1)) &&
    pass "saved in place: $(item_count) items"
no_box && pass "nothing to tell" || fail "a notice came for a save that reached the file"
# ZORUVU.INI itself made unwritable too: nothing can be saved, the user is told.
want=$((n_items + 1))
if chattr +i "$INI" 2>"$OUT/chattr.err"; then
    want=$((n_items + 2))
    cp -f "$INI" "$OUT/before-locked.ini"
    menu_choose $BTN_X "$(btn_y 0)" "$IDM_BTN_COPY" "copy with the file unwritable" || give_up
    wait_for 10 "the user is told" box_shown && pass "told that the save did not reach the file"
    cmp -s "$INI" "$OUT/before-locked.ini" && pass "ZORUVU.INI as it was" || fail "ZORUVU.INI changed"
    answer_box $BOX_TEXT_ID $IDOK
    chattr -i "$INI"
else
    log "chattr +i is not available here ($(cat "$OUT/chattr.err")): the unwritable file is not tried"
fi
mount -o remount,nr_inodes=100000 "$PRIV_WIN"
close_bar
count_is "$want" && pass "all $want items saved at the close" || fail "$(item_count) items, $want expected"
start_bar "(private prefix: restart)"
wait_for 25 "the bar on the screen" bar_up || give_up
close_bar
count_is "$want" && pass "the restart finds all $want items" || fail "$(item_count) items after the restart"

# ---- 5. a file of the legacy code page on a full disk -----------------------------------

# The three probe items described "Café résumé n" in code page 1252.
legacy_item() { printf '%s,/item%s,Caf\xe9 r\xe9sum\xe9 %s,C:\\windows,,0,0,0,0,32,0' "$PROBE_W" "$1" "$1"; }
{
    printf '%s\r\n' '[Startup]' 'AlwaysShowTab=FALSE' 'FloatStatus=FALSE' 'CurrentSection=0' '[Section1]'
    for i in 0 1 2; do printf 'ITEM%d=%s\r\n' "$i" "$(legacy_item $i)"; done
    printf 'ITEM3=!\r\n'
} >"$INI"
cp -f "$INI" "$OUT/legacy.ini"
rm -f "$PRIV_WIN/ZORUVU.BAK" "$PRIV_WIN/ZORUVU.NEW"
leave_pages 0
start_bar "(private prefix: a legacy file on a full disk)"
wait_for 25 "the bar says the file could not be converted" box_shown &&
    pass "told that the conversion could not finish  [$(basename "$SHOT")]"
shot legacy-told
answer_box $BOX_TEXT_ID $IDOK
wait_for 10 "the three items on their buttons" buttons_shown 3 &&
    pass "the bar shows every item of the file it could not convert"
cmp -s "$INI" "$OUT/legacy.ini" && pass "ZORUVU.INI byte for byte as it was" ||
    fail "ZORUVU.INI was written while its names could not be converted"
# The close saves the run's changes beside the file; on the full disk that fails: Cancel.
wine "$ZV_BIN/zvclose.exe" 10 >>"$OUT/bar.log" 2>&1 </dev/null &
closer=$!
asks_or_ended() { box_shown || bar_ended; }
wait_for 10 "the bar ends or asks" asks_or_ended
box_shown && answer_box $IDRETRY $IDCANCEL
wait_for 10 "the bar's process ended" bar_ended && { wait "$BAR_PID"; BAR_PID=; }
wait "$closer" 2>/dev/null
cmp -s "$INI" "$OUT/legacy.ini" && pass "ZORUVU.INI still as it was after the close" ||
    fail "ZORUVU.INI changed at the close"
rm -f "$PRIV_WIN/zvfill"
start_bar "(private prefix: restart with room)"
wait_for 25 "the bar on the screen" bar_up || give_up
wait_for 10 "the three items on their buttons" buttons_shown 3
no_box && pass "nothing to tell once the file could be converted" || fail "a box came up"
close_bar
cmp -s "$PRIV_WIN/ZORUVU.BAK" "$OUT/legacy.ini" && pass "ZORUVU.BAK holds the legacy file" ||
    fail "ZORUVU.BAK is not the legacy file"
converted=$(printf 'Caf\xc3\xa9 r\xc3\xa9sum\xc3\xa9')
for i in 0 1 2; do
    grep -q "$converted $i" "$INI" || fail "item $i's name is not whole in UTF-8"
done
grep -q "$converted 2" "$INI" && pass "every name whole in UTF-8 after the conversion"

finish

# Shared by the add-in scripts: where the buttons and their faces are, the notices of add-ins
# switched off, and answering a message box as a person would. Sourced after lib.sh.

# Docked at x 983, top at -1: screen y = client y - 1. The buttons (32-pixel faces, 37 by 37)
# start at client y 35 and share one row with the next: button i spans screen rows
# 34 + 36 i to 70 + 36 i and columns 984 to 1020; its face 32 pixels 2 inside.
BTN_X=1002
btn_y() { echo $(( 52 + 36 * $1 )); }
# face_box I: x0 y0 x1 y1 of button I's face.
face_box() { echo "986 $(( 36 + 36 * $1 )) 1017 $(( 67 + 36 * $1 ))"; }

# red_in I FILE: how many pure red pixels (the faulted face's cross) button I's face has.
red_in() {
    local b
    b=($(face_box "$1"))
    pixels "$2" "${b[@]}" | awk '$1 == 255 && $2 == 0 && $3 == 0 { n++ } END { print n + 0 }'
}

# within SECONDS COMMAND...: runs COMMAND every 0.1 s until it succeeds; status 1 when SECONDS
# pass first. Unlike wait_for, running out of time is no failure of the script.
within() {
    local end=$(( $(now_ms) + $1 * 1000 ))
    shift
    until "$@"; do
        [ "$(now_ms)" -ge "$end" ] && return 1
        sleep 0.1
    done
}

# The message boxes that tell of an add-in switched off: their X windows, or nothing.
notice_windows() { xdotool search --onlyvisible --name '^Add-in failed \(' 2>/dev/null; }
notice_window() { notice_windows | head -n 1; }
notice_shown() { [ -n "$(notice_window)" ]; }
notice_gone() { [ -z "$(notice_window)" ]; }

# The box being answered: the next one may follow it at once, so an answer is seen as that
# very window going.
ANSWERED=
answered_gone() { ! xdotool search --onlyvisible --name . 2>/dev/null | grep -qx "$ANSWERED"; }
answered_has_keys() { [ "$(xdotool getwindowfocus 2>/dev/null)" = "$ANSWERED" ]; }

# ok_button: the screen centre of the OK button of the box being answered, in OK_X and OK_Y,
# when zvctl finds a message box (the message text is control 65535) whose OK button (1) lies
# inside that box's window; another box shown beside it does not count.
ok_button() {
    local r left top right bottom WINDOW X Y WIDTH HEIGHT SCREEN
    r=$(wine "$ZV_BIN/zvctl.exe" 65535 1 2 2>/dev/null </dev/null | tr -d '\r') || return 1
    read -r left top right bottom <<<"$r"
    eval "$(xdotool getwindowgeometry --shell "$ANSWERED" 2>/dev/null)" || return 1
    [ "${left:-0}" -ge "$X" ] && [ "${right:-0}" -le $((X + WIDTH)) ] &&
        [ "${top:-0}" -ge "$Y" ] && [ "${bottom:-0}" -le $((Y + HEIGHT)) ] || return 1
    OK_X=$(( (left + right) / 2 ))
    OK_Y=$(( (top + bottom) / 2 ))
}

# answer_box WINDOW WHAT: answers the message box WINDOW (an X window) with its OK button and
# waits (10 s) for it to go. A box takes the keyboard as it shows, and then Enter answers it.
# Without a window manager that can miss: the box may ask for the keyboard before its window
# is mapped, and keys then go where the pointer is (on the bar's button that was clicked).
# When the box has not got the keyboard within a second, a person would click its OK button;
# when that button cannot be found, the pointer goes onto the box, away from its button, and
# clicks there, then Enter follows once the box has the keyboard.
answer_box() {
    local WINDOW X Y WIDTH HEIGHT SCREEN
    ANSWERED=$1
    eval "$(xdotool getwindowgeometry --shell "$ANSWERED" 2>/dev/null)" || return 1
    if within 1 answered_has_keys; then
        xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2)) key Return
        wait_for 10 "$2 goes with Enter" answered_gone
        return
    fi
    if ok_button; then
        xdotool mousemove "$OK_X" "$OK_Y" click 1
        wait_for 10 "$2 goes with a click on its OK button" answered_gone
        return
    fi
    # The icon's place, at the left, above the button.
    xdotool mousemove $((X + 28)) $((Y + HEIGHT / 3)) click 1
    wait_for 5 "$2 takes the keyboard after a click on it" answered_has_keys || return 1
    xdotool key Return
    wait_for 10 "$2 goes with Enter" answered_gone
}

NOTICES=
# take_notice WHAT: waits (15 s) for a notice of an add-in switched off, adds its add-in's
# name to NOTICES and answers it.
take_notice() {
    wait_for 15 "$1" notice_shown || return 1
    local w name
    w=$(notice_window)
    name=$(xdotool getwindowname "$w" | sed 's/^Add-in failed (\(.*\))$/\1/')
    NOTICES="$NOTICES $name"
    answer_box "$w" "the notice of $name"
}

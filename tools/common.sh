# Shared by tools/run and tools/test: building, a display, a Wine prefix. Sourced, not run.

ZV_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
ZV_BUILD=${ZV_BUILD:-$ZV_ROOT/build}

# ZV_WERROR=1 in the environment builds with warnings as errors (CI does); any other run
# builds without them again.
zv_build() {
    local werror=OFF
    [ "${ZV_WERROR:-0}" = 1 ] && werror=ON
    cmake -S "$ZV_ROOT" -B "$ZV_BUILD" -DCMAKE_TOOLCHAIN_FILE="$ZV_ROOT/cmake/mingw-i686.cmake" \
          -DZV_WERROR="$werror" >/dev/null
    cmake --build "$ZV_BUILD" -j "$(nproc)"
}

# zv_copy_shipped DIR NAME...: the build's files NAME copied into DIR as users get them,
# without debugging information (users need none of it, and Wine reads it into the process).
zv_copy_shipped() {
    local dir=$1 f
    shift
    for f in "$@"; do
        cp "$ZV_BUILD/bin/$f" "$dir/"
        i686-w64-mingw32-strip --strip-debug "$dir/$f"
    done
}

# Starts Xvfb on a free display with a 1024x768 screen; sets DISPLAY and ZV_XVFB_PID.
# Xvfb picks the display itself (-displayfd): it takes the first number whose lock it can
# create and writes it once it accepts connections, so two runs on one machine never share
# a screen (a number probed free here could be taken before Xvfb got to it).
zv_start_xvfb() {
    local f n=
    f=$(mktemp "${TMPDIR:-/tmp}/zvxvfb.XXXXXX")
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$f" >/dev/null 2>&1 &
    ZV_XVFB_PID=$!
    for _ in $(seq 1 200); do
        # The number is written with its line end: a line read whole is the whole number.
        if [ "$(wc -l <"$f")" -ge 1 ]; then
            read -r n <"$f"
            break
        fi
        kill -0 "$ZV_XVFB_PID" 2>/dev/null || break
        sleep 0.05
    done
    rm -f "$f"
    if [[ ! "$n" =~ ^[0-9]+$ ]]; then
        echo "Xvfb did not start" >&2
        zv_stop_xvfb
        return 1
    fi
    export DISPLAY=":$n"
}

zv_stop_xvfb() {
    [ -n "${ZV_XVFB_PID:-}" ] && kill "$ZV_XVFB_PID" 2>/dev/null || true
}

# Makes a 32-bit prefix at $WINEPREFIX once. The bar takes ctl3d32.dll from the system folder
# only, where no Windows of today has it; Wine's own placeholder is taken out so the prefix is
# like them. The tests that want the library hand the bar a system folder holding their
# stand-in (in the test process), never this shared prefix's.
zv_prefix() {
    export WINEARCH=win32 WINEDEBUG=-all
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
        WINEDLLOVERRIDES="mscoree=;mshtml=" wineboot -i >/dev/null 2>&1
        wineserver -w
    fi
    rm -f "$WINEPREFIX/drive_c/windows/system32/ctl3d32.dll"
    zv_japanese_fonts
}

# The Japanese module's dialogs ask for "MS UI Gothic" and its tabs for "ＭＳ Ｐゴシック", fonts
# every Japanese Windows has and Wine has not. Wine would draw them in Liberation Sans, which
# has no Japanese glyph: the texts would show as boxes and be measured wrong. Wine's font
# replacements make those names (and "MS Gothic") installed fonts with the faces of IPA Gothic
# (tools/setup installs it): the monospaced face, the wider of the two IPA faces and the one
# Wine picks by itself under a Japanese locale, so a label that fits here fits in the
# proportional fonts too. A font substitute would not do: under a Japanese locale Wine
# substitutes "MS Shell Dlg" (message boxes, menus, captions) with "MS UI Gothic", and one
# substitute never leads to another.
# Wine has no Tahoma either and takes the first font linked to it that exists, now "MS UI
# Gothic": "MS Shell Dlg" and the system font become IPA Gothic in every locale, as on
# Japanese Windows, where they are Japanese fonts too.
# The names are not ASCII, so they go in as a UTF-16 .reg file (`wine reg add` would read them
# through the Unix locale's character set). The registry is the wineserver's: it is changed
# through Wine, and the server is let go so that user.reg holds the change before anyone
# reads it again.
zv_japanese_fonts() {
    grep -q '^"MS UI Gothic"="IPAGothic"' "$WINEPREFIX/user.reg" 2>/dev/null && return 0
    local reg="$WINEPREFIX/drive_c/zvfonts.reg" face
    {
        printf '\xff\xfe'
        {
            printf '%s\r\n' 'Windows Registry Editor Version 5.00' '' \
                '[HKEY_CURRENT_USER\Software\Wine\Fonts\Replacements]'
            for face in "MS UI Gothic" "ＭＳ Ｐゴシック" "MS PGothic" "ＭＳ ゴシック" "MS Gothic"; do
                printf '"%s"="IPAGothic"\r\n' "$face"
            done
        } | iconv -f UTF-8 -t UTF-16LE
    } >"$reg"
    wine reg import 'C:\zvfonts.reg' >/dev/null 2>&1 </dev/null
    wineserver -w
    rm -f "$reg"
}

# Without a window manager (a bare Xvfb) Wine waits two seconds for one whenever a managed
# window is hidden; let no window be managed there.
zv_unmanaged() {
    grep -q '"Managed"="N"' "$WINEPREFIX/user.reg" 2>/dev/null ||
        wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1 </dev/null
}

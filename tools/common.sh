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

# Makes a 32-bit prefix at $WINEPREFIX once. The bar looks for ctl3d32.dll on the search
# path; Wine's own placeholder would always be found, so it is taken out: the tests bring
# their own stand-in.
zv_prefix() {
    export WINEARCH=win32 WINEDEBUG=-all
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
        WINEDLLOVERRIDES="mscoree=;mshtml=" wineboot -i >/dev/null 2>&1
        wineserver -w
    fi
    rm -f "$WINEPREFIX/drive_c/windows/system32/ctl3d32.dll"
}

# Without a window manager (a bare Xvfb) Wine waits two seconds for one whenever a managed
# window is hidden; let no window be managed there.
zv_unmanaged() {
    grep -q '"Managed"="N"' "$WINEPREFIX/user.reg" 2>/dev/null ||
        wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1 </dev/null
}

# Shared by tools/run and tools/test: building, a display, a Wine prefix. Sourced, not run.

ZV_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
ZV_BUILD=${ZV_BUILD:-$ZV_ROOT/build}

zv_build() {
    cmake -S "$ZV_ROOT" -B "$ZV_BUILD" -DCMAKE_TOOLCHAIN_FILE="$ZV_ROOT/cmake/mingw-i686.cmake" >/dev/null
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
zv_start_xvfb() {
    local n=87
    while [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; do n=$((n + 1)); done
    Xvfb ":$n" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
    ZV_XVFB_PID=$!
    export DISPLAY=":$n"
    for _ in $(seq 1 100); do
        [ -e "/tmp/.X11-unix/X$n" ] && return 0
        sleep 0.05
    done
    echo "Xvfb did not start" >&2
    return 1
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

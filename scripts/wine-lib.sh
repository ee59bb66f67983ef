# SPDX-License-Identifier: GPL-3.0-or-later
# Sourced by the Windows tests: start_wine makes a private 64-bit Wine prefix and home
# folder under the given folder, with Wine's virtual desktop (which draws the wallpaper and needs no window
# manager) on a private Xvfb, German user language and code page 1252; it ends with the
# shell. wine_path turns a Linux path into the Windows one.
source "$(dirname "${BASH_SOURCE[0]}")/xvfb-lib.sh"

WINE_DESKTOP_SIZE=1024x768

start_wine() {
    local folder=$1
    start_xvfb 1280x1024x24
    # Wine links the profile's folders (Pictures, Desktop, ...) to the home folder's: a
    # home of its own keeps a scan of "Pictures" out of the real one.
    export HOME="$folder/home"
    unset XDG_CONFIG_HOME XDG_DATA_HOME XDG_CACHE_HOME XDG_RUNTIME_DIR
    export WINEPREFIX="$folder/wineprefix" WINEARCH=win64 WINEDEBUG=-all
    export WINEDLLOVERRIDES="mscoree,mshtml="  # no Mono/Gecko install prompts
    export LANG=de_DE.UTF-8 LC_ALL=de_DE.UTF-8
    rm -rf "$WINEPREFIX" "$HOME"
    mkdir -p "$WINEPREFIX" "$HOME/Pictures" "$HOME/Desktop" "$HOME/Documents"
    # Either may have ended already (wineserver once its last program has).
    trap 'wineserver -k 2>/dev/null || true; kill "$XVFB_PID" 2>/dev/null || true' EXIT
    wine wineboot --init >/dev/null 2>&1
    # Every program runs in the virtual desktop "Default".
    wine reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d Default /f >/dev/null 2>&1
    wine reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Default /d "$WINE_DESKTOP_SIZE" /f \
        >/dev/null 2>&1
    wineserver -w
}

wine_path() {
    winepath -w "$1" 2>/dev/null
}

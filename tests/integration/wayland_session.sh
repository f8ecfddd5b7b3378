#!/usr/bin/env bash
# wayland_session.sh: scripts/headless-session --wayland gives Weston with XWayland and the variables it
# promises, and leaves nothing behind: no process, no XWayland socket or lock file, no directory; neither
# when CMD returns nor when the script is killed outright (its guard cleans up then).
#
# Usage: tests/integration/wayland_session.sh          (CTest: integration.wayland_session)
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
readonly session=$here/../../scripts/headless-session

die() {
    printf 'wayland_session: FAIL: %s\n' "$*" >&2
    exit 1
}

if [[ ${1-} == --inside ]]; then
    state=$2
    [[ $CINDERVAULT_SESSION == wayland && $QT_QPA_PLATFORM == wayland && $GDK_BACKEND == wayland ]] ||
        die "session variables: $CINDERVAULT_SESSION $QT_QPA_PLATFORM $GDK_BACKEND"
    [[ -S $XDG_RUNTIME_DIR/$WAYLAND_DISPLAY ]] || die "no Wayland socket $XDG_RUNTIME_DIR/$WAYLAND_DISPLAY"
    [[ $DISPLAY != "$CINDERVAULT_HEADLESS_DISPLAY" ]] || die "DISPLAY is the Xvfb display, not XWayland's"
    xdpyinfo >/dev/null || die "XWayland does not answer on $DISPLAY"
    globals=$(weston-info 2>/dev/null) && [[ $globals == *xdg_wm_base* ]] || die "Weston offers no xdg_wm_base"
    DISPLAY=$CINDERVAULT_HEADLESS_DISPLAY xdpyinfo >/dev/null || die "Xvfb does not answer"
    printf '%s\n' "${DISPLAY#:}" >"$state/xwayland"
    printf '%s\n' "$XDG_RUNTIME_DIR" >"$state/runtime"
    tagged=$(grep -lzxF "XDG_RUNTIME_DIR=$XDG_RUNTIME_DIR" /proc/[0-9]*/environ 2>/dev/null || true)
    commands=''
    for file in $tagged; do
        pid=${file#/proc/}
        pid=${pid%/environ}
        printf '%s\n' "$pid" >>"$state/pids"
        commands+=" $(cat "/proc/$pid/comm" 2>/dev/null || true)"
    done
    [[ $commands == *" weston"* && $commands == *" Xwayland"* ]] || die "Weston or XWayland not seen:$commands"
    [[ $commands != *" openbox"* ]] || die "openbox runs beside Weston"
    : >"$state/ready"
    [[ ${3-} == --stay ]] && exec sleep 600
    exit 0
fi

# Nothing of the session in $1 is left: its processes, XWayland's socket and lock, its directory. Waits up
# to 5 s, for the guard's cleanup after a kill.
nothing_left() {
    local state=$1 n runtime i pid alive
    read -r n <"$state/xwayland"
    read -r runtime <"$state/runtime"
    for ((i = 0; i < 500; i++)); do
        alive=''
        while read -r pid; do
            [[ -r /proc/$pid/environ ]] && grep -qzxF "XDG_RUNTIME_DIR=$runtime" "/proc/$pid/environ" 2>/dev/null &&
                alive+=" $pid"
        done <"$state/pids"
        if [[ -z $alive && ! -e /tmp/.X11-unix/X$n && ! -e /tmp/.X$n-lock && ! -e ${runtime%/runtime} ]]; then
            return 0
        fi
        sleep 0.01
    done
    die "left behind:${alive:+ processes$alive}$([[ -e /tmp/.X11-unix/X$n ]] && echo " socket X$n")$(
        [[ -e /tmp/.X$n-lock ]] && echo " lock .X$n-lock")$([[ -e ${runtime%/runtime} ]] && echo " ${runtime%/runtime}")"
}

state=$(mktemp -d)
trap 'rm -rf -- "$state"' EXIT

start=${EPOCHREALTIME/./}
"$session" --wayland bash "${BASH_SOURCE[0]}" --inside "$state" || die "the session failed"
echo "a Wayland session around a command: $(((${EPOCHREALTIME/./} - start) / 1000)) ms"
nothing_left "$state"

rm -f "$state"/*
"$session" --wayland bash "${BASH_SOURCE[0]}" --inside "$state" --stay &
script=$!
until [[ -e $state/ready ]]; do
    kill -0 "$script" 2>/dev/null || die "the session ended before it was ready"
    sleep 0.01
done
kill -KILL "$script"
wait "$script" 2>/dev/null || true
nothing_left "$state"
echo "wayland_session: PASS"

#!/usr/bin/env bash
# session_smoke.sh: proves that scripts/headless-session gives a usable desktop and leaves nothing behind.
#
# Usage: tests/integration/session_smoke.sh PATH/TO/cv_menu_fixture      (CTest: integration.session_smoke)
#
# Inside a headless session it starts the fixture (with --marker-on-trigger) and galculator, and checks
# that both register on the accessibility bus, that the window manager keeps _NET_ACTIVE_WINDOW, that
# xdotool finds the fixture's window, and that Ctrl+N typed into it triggers "File > New". Both programs
# are left running on purpose. After the session it checks that every process the session had (X server,
# window manager, both buses, the two programs) is gone and the private directories are removed.
# Prints how long the session and the registrations took.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
readonly session=$here/../../scripts/headless-session
readonly timeout_s=20

fail() {
    printf 'session_smoke: FAIL: %s\n' "$*" >&2
    exit 1
}
elapsed_ms() { echo $(((${EPOCHREALTIME/./} - ${1/./}) / 1000)); }

# wait_until DESCRIPTION CMD...: runs CMD until it succeeds, for at most timeout_s seconds.
wait_until() {
    local what=$1 deadline=$((SECONDS + timeout_s))
    shift
    until "$@"; do
        ((SECONDS < deadline)) || fail "no $what within ${timeout_s} s"
        sleep 0.02
    done
}

# "pid start-time command" of a process; the start time tells a reused pid apart.
process_line() {
    local stat
    stat=$(cat "/proc/$1/stat" 2>/dev/null) || return 0
    stat=${stat##*) }
    read -ra fields <<<"$stat"
    [[ ${fields[0]} == Z ]] && return 0 # dead, waiting for its parent
    printf '%s %s %s\n' "$1" "${fields[19]}" "$(tr '\0' ' ' <"/proc/$1/cmdline")"
}

if [[ ${1-} != --inside ]]; then
    (($# == 1)) || {
        echo "usage: $0 PATH/TO/cv_menu_fixture" >&2
        exit 2
    }
    state=$(mktemp -d)
    trap 'rm -rf -- "$state"' EXIT
    start=$EPOCHREALTIME
    status=0
    "$session" bash "${BASH_SOURCE[0]}" --inside "$1" "$state" || status=$?
    if ((status != 0)); then
        for log in "$state"/*.out "$state"/*.err "$state"/*.log; do
            [[ -s $log ]] && printf '%s:\n%s\n' "${log##*/}" "$(cat "$log")" >&2
        done
        fail "the session ended with status $status"
    fi
    echo "whole session with both programs: $(elapsed_ms "$start") ms"

    read -r runtime <"$state/runtime"
    for program in Xvfb openbox dbus-daemon at-spi-bus-launcher cv_menu_fixture galculator; do
        grep -q "/$program\b\|^[0-9]* [0-9]* $program\b" "$state/processes" ||
            fail "$program was not seen in the session: $(cat "$state/processes")"
    done
    left=()
    while read -r pid started command; do
        line=$(process_line "$pid")
        [[ -n $line && $(cut -d' ' -f2 <<<"$line") == "$started" ]] && left+=("$pid $command")
    done <"$state/processes"
    ((${#left[@]} == 0)) || fail "still running after the session: ${left[*]}"
    tagged=$(grep -lzxF "XDG_RUNTIME_DIR=$runtime" /proc/[0-9]*/environ 2>/dev/null || true)
    [[ -z $tagged ]] || fail "processes with the session's environment remain: $tagged"
    [[ ! -e ${runtime%/runtime} ]] || fail "the session's directory ${runtime%/runtime} remains"
    echo "session_smoke: PASS"
    exit 0
fi

# Inside the session.
fixture=$2
state=$3
start=$EPOCHREALTIME
[[ -n ${CINDERVAULT_HEADLESS_DISPLAY-} && $DISPLAY == "$CINDERVAULT_HEADLESS_DISPLAY" ]] ||
    fail "not in a headless session (DISPLAY=${DISPLAY-})"
printf '%s\n' "$XDG_RUNTIME_DIR" >"$state/runtime"

address=$(dbus-send --session --print-reply=literal --reply-timeout=5000 --dest=org.a11y.Bus /org/a11y/bus \
    org.a11y.Bus.GetAddress)
address=${address//[[:space:]]/}
[[ $address == unix:* ]] || fail "unexpected accessibility bus address '$address'"

marker=$state/marker
CINDERVAULT_FIXTURE_MARKER=$marker "$fixture" --marker-on-trigger >"$state/fixture.out" 2>"$state/fixture.err" &
fixture_pid=$!
galculator >"$state/galculator.log" 2>&1 &
galculator_pid=$!

# Process ids of the applications on the accessibility bus, one a line.
registered_pids() {
    local reply name
    reply=$(dbus-send --bus="$address" --print-reply --reply-timeout=2000 --dest=org.a11y.atspi.Registry \
        /org/a11y/atspi/accessible/root org.a11y.atspi.Accessible.GetChildren) || return 0
    while read -r name; do
        dbus-send --bus="$address" --print-reply=literal --reply-timeout=2000 --dest=org.freedesktop.DBus \
            /org/freedesktop/DBus org.freedesktop.DBus.GetConnectionUnixProcessID "string:$name" |
            awk '{ print $2 }' || true
    done < <(sed -n 's/^ *string "\(:[0-9.]*\)"$/\1/p' <<<"$reply")
}
is_registered() {
    kill -0 "$1" 2>/dev/null || fail "$2 exited: $(cat "$state/$2".*)"
    registered_pids | grep -qx "$1"
}
wait_until "'ready' from the fixture" grep -qx ready "$state/fixture.out"
echo "fixture ready: $(elapsed_ms "$start") ms"
wait_until "fixture on the accessibility bus" is_registered "$fixture_pid" fixture
echo "fixture registered: $(elapsed_ms "$start") ms"
wait_until "galculator on the accessibility bus" is_registered "$galculator_pid" galculator
echo "galculator registered: $(elapsed_ms "$start") ms"

window_pid() { xprop -id "$1" -notype _NET_WM_PID 2>/dev/null | awk '{ print $3 }'; }
active_window() { xprop -root -notype _NET_ACTIVE_WINDOW 2>/dev/null | awk '{ print $5 }'; }
active_is_ours() {
    local window pid
    window=$(active_window)
    [[ -n $window && $window != 0x0 ]] || return 1
    pid=$(window_pid "$window")
    [[ $pid == "$fixture_pid" || $pid == "$galculator_pid" ]]
}
wait_until "_NET_ACTIVE_WINDOW on a window of the two programs" active_is_ours

# The window that became active first may be galculator's, mapped before the fixture's.
fixture_window() {
    window=$(xdotool search --onlyvisible --name '^Cindervault Fixture$' | head -n 1)
    [[ -n $window ]]
}
wait_until "visible window named 'Cindervault Fixture'" fixture_window
[[ $(window_pid "$window") == "$fixture_pid" ]] || fail "window $window is not the fixture's"
xdotool windowactivate --sync "$window"
fixture_active() {
    local active
    active=$(active_window)
    [[ -n $active ]] && ((active == window))
}
wait_until "fixture window active" fixture_active

xdotool key --clearmodifiers ctrl+n
marker_has_new() { [[ -f $marker ]] && grep -qx New "$marker"; }
wait_until "marker line 'New' after Ctrl+N" marker_has_new
[[ $(wc -l <"$marker") == 1 ]] || fail "one key press wrote more than one marker line: $(cat "$marker")"

# Every process of this session, for the check after it ended; the two programs keep running.
{
    while read -r file; do
        pid=${file#/proc/}
        process_line "${pid%/environ}"
    done < <(grep -lzxF "XDG_RUNTIME_DIR=$XDG_RUNTIME_DIR" /proc/[0-9]*/environ 2>/dev/null || true)
    process_line "$(pgrep -f "^Xvfb $DISPLAY ")"
} >"$state/processes"

#!/usr/bin/env bash
# Runs a command in a private X session: Xvfb on a free display, openbox, a session bus of its own, and a
# scratch HOME, so nothing of the user's session or configuration is seen or written. Tears it all down and
# exits with the command's status.
# Usage: run_with_xvfb.sh COMMAND [ARG...]
set -euo pipefail

scratch=$(mktemp -d "${TMPDIR:-/tmp}/cindervault-x11.XXXXXX")
xvfb_pid=
wm_pid=
command_group=
teardown() {
  # Clients the command left running get to finish writing their settings before their home goes.
  if [ -n "$command_group" ]; then
    kill -TERM -- "-$command_group" 2>/dev/null || true
    for _ in $(seq 40); do
      kill -0 -- "-$command_group" 2>/dev/null || break
      sleep 0.05
    done
  fi
  [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null || true
  rm -rf "$scratch"
}
trap teardown EXIT

# wait_for SECONDS COMMAND...: polls COMMAND every 50 ms.
wait_for() {
  local tries=$(($1 * 20))
  shift
  until "$@" >/dev/null 2>&1; do
    tries=$((tries - 1))
    [ "$tries" -gt 0 ] || return 1
    sleep 0.05
  done
}

# Xvfb picks a free display itself and writes its number to the -displayfd descriptor.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$scratch/display" 2>"$scratch/xvfb.log" &
xvfb_pid=$!
if ! wait_for 10 grep -q . "$scratch/display"; then
  echo "run_with_xvfb: Xvfb did not start" >&2
  cat "$scratch/xvfb.log" >&2
  exit 1
fi
export DISPLAY=":$(head -n 1 "$scratch/display")"
unset XAUTHORITY WAYLAND_DISPLAY DBUS_SESSION_BUS_ADDRESS

export HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/home/.config" XDG_CACHE_HOME="$scratch/home/.cache" \
  XDG_DATA_HOME="$scratch/home/.local/share"
mkdir -p "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME" "$XDG_DATA_HOME"

wm_running() { xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id'; }
openbox >"$scratch/openbox.log" 2>&1 &
wm_pid=$!
if ! wait_for 10 wm_running; then
  echo "run_with_xvfb: openbox did not start" >&2
  cat "$scratch/openbox.log" >&2
  exit 1
fi

# A session of its own makes the command's process group known, stray clients included.
setsid dbus-run-session -- "$@" &
command_group=$!
status=0
wait "$command_group" || status=$?
exit "$status"

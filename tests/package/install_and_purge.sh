#!/usr/bin/env bash
# The Debian package as a user meets it: built by scripts/package, installed with apt beside its debug
# symbols (cindervault-dbgsym), checked (the version, the man page, the completion, the debug file of the
# program by its build id, the end-to-end gesture test against the installed program in a headless session,
# its crashes reported and read back with the installed debug symbols), then purged, after which nothing
# either package installed may remain. The package is built with a crash-report service key on loopback, at a
# port free now and outside the range the system hands out, where the crash test's server listens. Changes
# the system: CI runs it as root on a throw-away machine.
# Usage: install_and_purge.sh RESIDENT_TEST CRASH_TEST   (the end-to-end test executables of the resident
#        program: its gesture, its crash reports)
set -euo pipefail
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
resident_test=$1
crash_test=$2

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
    sudo -n true 2>/dev/null || { echo "package test: needs root or password-less sudo" >&2; exit 1; }
    sudo_cmd=(sudo -n)
fi
export DEBIAN_FRONTEND=noninteractive

fail() {
    echo "package test: $*" >&2
    exit 1
}

crash_report_port=$(python3 - <<'PY'
import random, socket
low = int(open("/proc/sys/net/ipv4/ip_local_port_range").read().split()[0])
for port in random.sample(range(20000, min(low, 32768)), 200):
    with socket.socket() as probe:
        try:
            probe.bind(("127.0.0.1", port))
        except OSError:
            continue
        print(port)
        break
PY
)
[ -n "$crash_report_port" ] || fail "no free port for the crash-report service"
# The build's own output (ninja prints compilers' errors to standard output) kept, and shown if it fails.
package_log=$(mktemp)
CINDERVAULT_CRASH_REPORT_DSN="http://packagetest@127.0.0.1:$crash_report_port/1" \
    "$source_dir"/scripts/package >"$package_log" 2>&1 || {
    tail -n 60 "$package_log" >&2
    rm -f "$package_log"
    fail "scripts/package failed (the end of its output is above; free space: $(df -h --output=avail "$source_dir" | tail -n 1))"
}
packages=$(tail -n 2 "$package_log")
rm -f "$package_log"
dbgsym=$(head -n 1 <<<"$packages")
deb=$(tail -n 1 <<<"$packages")
[ -f "$deb" ] || fail "scripts/package made no package"
[[ $dbgsym == */cindervault-dbgsym_*.deb && -f $dbgsym ]] || fail "scripts/package made no debug-symbols package"
version=$(dpkg-deb -f "$deb" Version)

installed_files=$(mktemp)
cleanup() {
    "${sudo_cmd[@]}" apt-get purge -y -q cindervault-dbgsym cindervault >/dev/null 2>&1 || true
    rm -f "$installed_files"
}
trap cleanup EXIT

"${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "$deb" "$dbgsym" >/dev/null
dpkg-query -L cindervault cindervault-dbgsym > "$installed_files"

# The debug symbols: Debian's form, the program's debug file under its build id, the program stripped of it.
[ "$(dpkg-deb -f "$dbgsym" Package Depends Section Auto-Built-Package | tr '\n' ' ')" = \
  "Package: cindervault-dbgsym Depends: cindervault (= $version) Section: debug Auto-Built-Package: debug-symbols " ] ||
    fail "the dbgsym package's control: $(dpkg-deb -f "$dbgsym")"
build_id=$(LC_ALL=C readelf -n /usr/bin/cindervault | sed -n 's/^ *Build ID: \([0-9a-f]*\)$/\1/p')
debug_file=/usr/lib/debug/.build-id/${build_id:0:2}/${build_id:2}.debug
grep -qx "$debug_file" "$installed_files" || fail "cindervault-dbgsym has no $debug_file"
LC_ALL=C readelf -S "$debug_file" | grep -q '\.debug_info' || fail "$debug_file holds no debug information"
! LC_ALL=C readelf -S /usr/bin/cindervault | grep -q '\.debug_info' || fail "the installed program is not stripped"

[ "$(command -v cindervault)" = /usr/bin/cindervault ] || fail "cindervault is not on the PATH"
[ "$(cindervault --version)" = "cindervault $version" ] || fail "cindervault --version says: $(cindervault --version)"
[ "$(man -w cindervault)" = /usr/share/man/man1/cindervault.1.gz ] || fail "man -w cindervault: $(man -w cindervault 2>&1)"
man -P cat cindervault 2>&1 | grep -q "search and run the menu items" || fail "the man page does not render"

# The panel's key on KDE Plasma: kglobalaccel's desktop file, valid, running the toggle command.
kglobalaccel_entry=$(grep -x '/usr/share/kglobalaccel/.*\.desktop' "$installed_files" || true)
[ -n "$kglobalaccel_entry" ] || fail "no desktop file in /usr/share/kglobalaccel"
desktop-file-validate "$kglobalaccel_entry" || fail "$kglobalaccel_entry is not valid"
grep -qx 'Exec=cindervault toggle' "$kglobalaccel_entry" || fail "$kglobalaccel_entry does not run cindervault toggle"

# The completion as bash loads it on demand: the commands after the program's name, options after a command.
complete_words() {
    bash -c 'source /usr/share/bash-completion/bash_completion
             _completion_loader cindervault
             COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1)); COMP_LINE="$*"; COMP_POINT=${#COMP_LINE}
             _cindervault cindervault "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD-1]}"
             printf "%s\n" "${COMPREPLY[@]}"' completion "$@"
}
[ "$(complete_words cindervault "" | sort | tr '\n' ' ')" = "doctor menus run search toggle " ] ||
    fail "completion of the commands: $(complete_words cindervault "" | tr '\n' ' ')"
complete_words cindervault search --l | grep -qx -- --limit || fail "completion of search's options"

# The gesture end to end, with the installed program as the resident.
CINDERVAULT_PROGRAM_UNDER_TEST=/usr/bin/cindervault "$source_dir"/scripts/headless-session "$resident_test" ||
    fail "the end-to-end test failed against the installed program"

# Its crashes, reported to the service and read back with the installed debug symbols.
CINDERVAULT_PROGRAM_UNDER_TEST=/usr/bin/cindervault CINDERVAULT_TEST_CRASH_REPORT_PORT=$crash_report_port \
    "$source_dir"/scripts/headless-session "$crash_test" ||
    fail "the crash report test failed against the installed program"

"${sudo_cmd[@]}" apt-get purge -y -q cindervault-dbgsym cindervault >/dev/null
for package in cindervault cindervault-dbgsym; do
    status=$(dpkg-query -W -f='${db:Status-Status}' "$package" 2>/dev/null || true)
    [ -z "$status" ] || [ "$status" = not-installed ] || fail "$package is still there: $status"
done
left=()
while IFS= read -r path; do
    # Directories the system shares (/usr/share/icons/hicolor, ...) stay; what is ours must be gone.
    if [ -e "$path" ] && { [ ! -d "$path" ] || [[ $path == */cindervault ]]; }; then
        left+=("$path")
    fi
done < "$installed_files"
[ ${#left[@]} -eq 0 ] || fail "left after the purge: ${left[*]}"
echo "package test: $(basename "$deb") and $(basename "$dbgsym") installed, checked and purged"

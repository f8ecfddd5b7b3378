#!/usr/bin/env bash
# The Debian package as a user meets it: built by scripts/package, installed with apt, checked (the version,
# the man page, the completion, the end-to-end gesture test against the installed program in a headless
# session), then purged, after which nothing it installed may remain. Changes the system: CI runs it as root
# on a throw-away machine.
# Usage: install_and_purge.sh RESIDENT_TEST   (the end-to-end test executable of the resident program)
set -euo pipefail
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
resident_test=$1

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

deb=$("$source_dir"/scripts/package | tail -n 1)
[ -f "$deb" ] || fail "scripts/package made no package"
version=$(dpkg-deb -f "$deb" Version)

installed_files=$(mktemp)
cleanup() {
    "${sudo_cmd[@]}" apt-get purge -y -q cindervault >/dev/null 2>&1 || true
    rm -f "$installed_files"
}
trap cleanup EXIT

"${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "$deb" >/dev/null
dpkg-query -L cindervault > "$installed_files"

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

"${sudo_cmd[@]}" apt-get purge -y -q cindervault >/dev/null
status=$(dpkg-query -W -f='${db:Status-Status}' cindervault 2>/dev/null || true)
[ -z "$status" ] || [ "$status" = not-installed ] || fail "the package is still there: $status"
left=()
while IFS= read -r path; do
    # Directories the system shares (/usr/share/icons/hicolor, ...) stay; what is ours must be gone.
    if [ -e "$path" ] && { [ ! -d "$path" ] || [[ $path == */cindervault ]]; }; then
        left+=("$path")
    fi
done < "$installed_files"
[ ${#left[@]} -eq 0 ] || fail "left after the purge: ${left[*]}"
echo "package test: $(basename "$deb") installed, checked and purged"

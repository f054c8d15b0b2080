#!/usr/bin/env bash
# The checks kelvo.sh makes before it installs or builds anything, run against stand-ins for
# the system tools: kelvo.sh <path of kelvo.sh>
set -u
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$1" "$work/kelvo.sh"
mkdir -p "$work/bin" "$work/build/release/shell"
for tool in bash dirname readlink grep env nproc cat; do
    ln -s "$(command -v "$tool")" "$work/bin/$tool"
done
# Each stand-in notes its call; dpkg-query answers from $MISSING, id from $USER_ID.
for tool in cmake ctest apt-get; do
    printf '#!/bin/sh\necho %s >> "$CALLS"\n' "$tool" > "$work/bin/$tool"
done
printf '#!/bin/sh\n[ "$MISSING" = 1 ] && exit 1\nprintf "install ok installed"\n' > "$work/bin/dpkg-query"
printf '#!/bin/sh\necho "$USER_ID"\n' > "$work/bin/id"
printf '#!/bin/sh\necho kelvocrm >> "$CALLS"\n' > "$work/build/release/shell/kelvocrm"
chmod +x "$work"/bin/* "$work/build/release/shell/kelvocrm"

failures=0
# check <name> <command> <expected status: 0 or fail> <expected message or -> <expected calls>
#       <environment...>
check() {
    local name=$1 command=$2 status=$3 message=$4 calls=$5
    shift 5
    : > "$work/calls"
    env -i PATH="$work/bin" HOME="$work" CALLS="$work/calls" "$@" \
        bash "$work/kelvo.sh" "$command" > "$work/out" 2> "$work/err"
    local got=$?
    local called
    called=$(tr '\n' ' ' < "$work/calls" | sed 's/ $//')
    if { [ "$status" = 0 ] && [ $got -ne 0 ]; } || { [ "$status" = fail ] && [ $got -eq 0 ]; }; then
        echo "FAIL $name: exit status $got"; failures=$((failures + 1))
    fi
    if [ "$message" != - ] && ! grep -qF "$message" "$work/err"; then
        echo "FAIL $name: no \"$message\" in: $(cat "$work/err")"; failures=$((failures + 1))
    fi
    if [ "$message" != - ] && [ "$(wc -l < "$work/err")" -ne 1 ]; then
        echo "FAIL $name: the reason takes more than one line"; failures=$((failures + 1))
    fi
    if [ "$called" != "$calls" ]; then
        echo "FAIL $name: called \"$called\", expected \"$calls\""; failures=$((failures + 1))
    fi
}

check "run without a display" run fail "run it in a desktop session, or under Xvfb" "" \
    MISSING=0 USER_ID=0
check "run as a user without sudo, packages missing" run fail \
    "sudo is not installed: run this as root, or install sudo" "" \
    MISSING=1 USER_ID=1000 DISPLAY=:0
check "run on a display with everything installed" run 0 - "cmake cmake kelvocrm" \
    MISSING=0 USER_ID=1000 DISPLAY=:0
check "test needs no display" test 0 - "cmake cmake ctest" MISSING=0 USER_ID=1000
[ $failures -eq 0 ] && echo "all checks passed"
exit $((failures > 0))

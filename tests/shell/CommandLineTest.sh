#!/usr/bin/env bash
# The desktop programs' command lines as a Linux user meets them, without a display:
#   CommandLineTest.sh <kelvocrm> <dbattach>
set -u
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# check <program> <expected status> <pattern its output must hold> <environment...> -- <arguments...>
check() {
    local program=$1 status=$2 pattern=$3
    shift 3
    local environment=()
    while [ "$1" != -- ]; do environment+=("$1"); shift; done
    shift
    env -i HOME="$work" PATH=/usr/bin:/bin "${environment[@]}" \
        timeout 20 "$program" "$@" > "$work/out" 2>&1 < /dev/null
    local got=$?
    local name
    name="$(basename "$program") $* (${environment[*]})"
    if [ "$got" != "$status" ]; then
        echo "FAIL: $name: status $got, not $status"; cat "$work/out"; failures=$((failures + 1))
    elif ! grep -qE -- "$pattern" "$work/out"; then
        echo "FAIL: $name: no '$pattern' in:"; cat "$work/out"; failures=$((failures + 1))
    elif [ "$(wc -l < "$work/out")" -gt 1 ] && [ "$status" = 1 ]; then
        echo "FAIL: $name: more than one line:"; cat "$work/out"; failures=$((failures + 1))
    fi
}

for program in "$1" "$2"; do
    name=$(basename "$program")
    check "$program" 0 "^Usage: $name \[options\]" -- --help
    check "$program" 0 "^  -v, --version +Show the version" -- -h
    check "$program" 0 "^$name [0-9]+\.[0-9]+\.[0-9]+\.[0-9]+$" -- --version
    check "$program" 2 "^$name: Unknown option 'bogus'" -- --bogus
    check "$program" 2 "^usage: $name \[--help\] \[--version\]" -- --bogus
    check "$program" 2 "^$name: Unexpected argument 'extra'" -- extra
    check "$program" 1 "^$name: no graphical display \(DISPLAY is not set\): .*xvfb-run -a $name" --
    check "$program" 1 "^$name: cannot open display :97: .*xvfb-run" DISPLAY=:97 --
    check "$program" 1 "^$name: cannot open display :96:" DISPLAY=:97 -- -display :96
    check "$program" 1 "^$name: no graphical display" QT_QPA_PLATFORM=xcb --
done
check "$1" 0 "--prepare-demo +Create the local database instance" -- --help

[ "$failures" = 0 ] && echo "command lines: ok"
exit $((failures > 0))

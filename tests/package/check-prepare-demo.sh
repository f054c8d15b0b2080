#!/usr/bin/env bash
# `kelvocrm --prepare-demo` as a new user meets it: with an empty home it creates the local
# instance, the kelvocrm database with the three demo users, the stored connection settings and
# the login file (both private to the user) and prints the logins; a second run changes nothing
# and prints no password, only where the logins are kept.
#   check-prepare-demo.sh <kelvocrm> <kelvosql>
set -euo pipefail
kelvocrm=$(readlink -f "$1")
kelvosql=$(readlink -f "$2")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

export HOME="$work/home"
unset XDG_CONFIG_HOME XDG_DATA_HOME KELVO_INSTANCE_DIR SQLCMDPASSWORD
mkdir -p "$HOME"
instance="$HOME/.local/share/kelvo/instances/default"
login_file="$instance.login"
registry="$HOME/.config/kelvo/registry.ini"

"$kelvocrm" --prepare-demo </dev/null >"$work/first.out" 2>&1 ||
    { cat "$work/first.out"; fail "the first --prepare-demo failed"; }
for user in admin tiavesk liuyang; do
    grep -q "user code $user, password [A-Za-z0-9]\{16\}$" "$work/first.out" ||
        { cat "$work/first.out"; fail "no login printed for $user"; }
done
[ -f "$instance/master.mdf" ] || fail "no instance in $instance"
for file in "$login_file" "$registry"; do
    [ -f "$file" ] || fail "$file was not written"
    [ "$(stat -c %a "$file")" = 600 ] || fail "$file is readable by others"
done
grep -q '^\[' "$registry" || fail "no connection settings stored in $registry"

sa_password=$(sed -n 's/^sa-password=//p' "$login_file")
users=$(SQLCMDPASSWORD="$sa_password" "$kelvosql" -S "(local)" -d kelvocrm -h -1 -W \
            -Q "SET NOCOUNT ON SELECT count(*) FROM Bs_User") || fail "the database does not open"
[ "$users" = 3 ] || fail "the kelvocrm database holds $users users, not the 3 demo users"

before=$(md5sum "$login_file" "$registry" "$instance"/*.mdf)
"$kelvocrm" --prepare-demo </dev/null >"$work/second.out" 2>&1 ||
    { cat "$work/second.out"; fail "the second --prepare-demo failed"; }
[ "$(md5sum "$login_file" "$registry" "$instance"/*.mdf)" = "$before" ] ||
    fail "the second run changed the prepared files"
for user in admin tiavesk liuyang; do
    password=$(sed -n "s/^$user-user-password=//p" "$login_file")
    ! grep -qF "$password" "$work/second.out" ||
        { cat "$work/second.out"; fail "the second run printed the password of $user again"; }
done
grep -qF "$login_file" "$work/second.out" ||
    { cat "$work/second.out"; fail "the second run does not say where the logins are"; }
echo "kelvocrm --prepare-demo ($kelvocrm): ok"

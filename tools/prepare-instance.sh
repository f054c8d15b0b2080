#!/usr/bin/env bash
# Prepares what kelvocrm needs on this machine, once:
#   - the default engine instance, with a random sa password;
#   - the kelvocrm database from data/kelvocrm.sql and the demo data of data/kelvocrm-demo.sql,
#     its users' passwords random too;
#   - kelvocrm's stored connection settings;
#   - a file beside the instance, readable only by its owner, with those passwords.
# A later run finds everything in place, changes nothing and says where the logins are.
#
# With --large it prepares instead a second instance, "large", whose kelvocrm database holds the
# benchmarks' data set (20,000 customers, 500,000 memos, 100,000 plans; about a minute to load),
# with logins for the administrator u00 and the ordinary user u01, and settings of its own, so
# that the ordinary demo stays as it was.
#
#   tools/prepare-instance.sh <build dir> [--large]  from the source tree, with a build's programs
#   <prefix>/share/kelvo/prepare-instance.sh          installed (what kelvocrm --prepare-demo runs),
#                                                     beside the schema scripts; the build tree keeps
#                                                     a copy in the same layout under
#                                                     <build dir>/share/kelvo
set -euo pipefail

usage="usage: prepare-instance.sh <build dir> [--large]"
build=""
large=0
for arg in "$@"; do
    case "$arg" in
    --large) large=1 ;;
    -*) echo "$usage" >&2; exit 2 ;;
    *) [ -z "$build" ] || { echo "$usage" >&2; exit 2; }; build=$arg ;;
    esac
done
here="$(cd "$(dirname "$(readlink -f "$0")")" && pwd)"
if [ -n "$build" ]; then
    scripts="$here/../data"
    kelvosql="$build/tools/kelvosql"
    store_settings="$build/shell/kelvo-store-settings"
else
    [ "$large" = 0 ] || { echo "$usage" >&2; exit 2; }
    prefix="$(cd "$here/../.." && pwd)"
    scripts="$here"
    if [ -f "$prefix/CMakeCache.txt" ]; then
        kelvosql="$prefix/tools/kelvosql"
        store_settings="$prefix/shell/kelvo-store-settings"
    else
        kelvosql="$prefix/bin/kelvosql"
        store_settings="$prefix/libexec/kelvo/kelvo-store-settings"
    fi
fi
[ -x "$kelvosql" ] || { echo "prepare-instance: $kelvosql is not built" >&2; exit 1; }
[ -f "$scripts/kelvocrm.sql" ] || { echo "prepare-instance: $scripts/kelvocrm.sql is missing" >&2; exit 1; }

data_home=${XDG_DATA_HOME:-}
[[ "$data_home" == /* ]] || data_home="$HOME/.local/share"
config_home=${XDG_CONFIG_HOME:-}
[[ "$config_home" == /* ]] || config_home="$HOME/.config"
if [ "$large" = 1 ]; then
    large_demo="$build/bench/kelvo-large-demo"
    [ -x "$large_demo" ] || { echo "prepare-instance: $large_demo is not built" >&2; exit 1; }
    instance_dir=$data_home/kelvo/instances/large
    # Its own settings, so that starting kelvocrm with them reaches this instance.
    config_home=$config_home/kelvo-large
    server="$instance_dir"
    users=(u00 u01)
else
    instance_dir=${KELVO_INSTANCE_DIR:-$data_home/kelvo/instances/default}
    # With KELVO_INSTANCE_DIR the stored server names the directory itself, so that kelvocrm
    # finds the instance without that variable.
    if [ -n "${KELVO_INSTANCE_DIR:-}" ]; then server="$instance_dir"; else server="(local)"; fi
    users=(admin tiavesk liuyang)
fi
login_file="$instance_dir.login"
registry_file="$config_home/kelvo/registry.ini"

umask 077

random_password() {
    local password=""
    while [ ${#password} -lt 16 ]; do
        password+=$(head -c 24 /dev/urandom | base64 | tr -dc 'A-Za-z0-9')
    done
    printf '%s' "${password:0:16}"
}

stored() { sed -n "s/^$1=//p" "$login_file" 2>/dev/null | head -n 1; }

# Errors to standard error (-r), so that they show when the results go to /dev/null.
sql() { SQLCMDPASSWORD="$sa_password" "$kelvosql" -S "$server" -U sa -r "$@"; }

changed=0
if [ ! -f "$instance_dir/master.mdf" ]; then
    sa_password=$(random_password)
    printf '%s\n' "$sa_password" | "$kelvosql" --create-instance -S "$server" >/dev/null
    {
        echo "# Logins of the kelvocrm demo installation. Keep this file to yourself."
        echo "sa-password=$sa_password"
    } >"$login_file"
    chmod 600 "$login_file"
    changed=1
else
    sa_password=$(stored sa-password)
    if [ -z "$sa_password" ]; then
        echo "prepare-instance: the instance in $instance_dir exists but $login_file with its sa" \
             "password does not; nothing was changed." >&2
        exit 1
    fi
fi

load_demo() {
    sql -b -Q "CREATE DATABASE kelvocrm" >/dev/null &&
        sql -d kelvocrm -b -i "$scripts/kelvocrm.sql" >/dev/null &&
        sql -d kelvocrm -b -i "$scripts/kelvocrm-demo.sql" \
            -v "ADMIN_PWD_HASH=${hashes[admin]}" "USER1_PWD_HASH=${hashes[tiavesk]}" \
               "USER2_PWD_HASH=${hashes[liuyang]}" >/dev/null
}

# The data set comes without passwords, assignments or menu rights: the two logins get a
# password, every customer is assigned to the user who created it, and u01 sees his menus.
load_large() {
    printf '%s\n' "$sa_password" | "$large_demo" "$instance_dir" kelvocrm &&
        sql -d kelvocrm -b -Q "UPDATE Bs_User SET cPwd = '${hashes[u00]}' WHERE cUserCode = 'u00'
            UPDATE Bs_User SET cPwd = '${hashes[u01]}' WHERE cUserCode = 'u01'
            INSERT INTO Bs_UserCustomer (cCusCode, cUserCode) SELECT cCusCode, cCreatePsn FROM Bs_Customer
            INSERT INTO BS_UserPower (cUserCode, cPowerCode) VALUES ('u01', 'XT')
            INSERT INTO BS_UserPower (cUserCode, cPowerCode) VALUES ('u01', 'CRM')
            INSERT INTO BS_UserPower (cUserCode, cPowerCode) VALUES ('u01', 'Hlp')" >/dev/null
}

exists=$(sql -h -1 -W -Q "SET NOCOUNT ON SELECT count(*) FROM master..sysdatabases WHERE name = 'kelvocrm'")
if [ "$exists" != "1" ]; then
    declare -A passwords hashes
    for user in "${users[@]}"; do
        passwords[$user]=$(random_password)
        hashes[$user]=$(printf '%s\n' "${passwords[$user]}" | "$kelvosql" --hash-password)
    done
    if [ "$large" = 1 ]; then load=load_large; else load=load_demo; fi
    if ! "$load"; then
        # A half-loaded database would be taken for a ready one next time.
        sql -Q "DROP DATABASE kelvocrm" >/dev/null 2>&1 || true
        echo "prepare-instance: loading the kelvocrm database failed; nothing of it was kept." >&2
        exit 1
    fi
    sed -i '/^[a-z0-9]*-user-password=/d' "$login_file"
    for user in "${users[@]}"; do
        echo "$user-user-password=${passwords[$user]}" >>"$login_file"
    done
    changed=1
fi

if [ "$changed" = 1 ] || [ ! -f "$registry_file" ]; then
    if [ -x "$store_settings" ]; then
        printf '%s\n' "$sa_password" | XDG_CONFIG_HOME="$config_home" \
            "$store_settings" --server "$server" --database kelvocrm --user sa
    else
        echo "prepare-instance: $store_settings is not built; kelvocrm will ask for the server" \
             "settings (server $server, database kelvocrm, login sa, password in $login_file)." >&2
    fi
fi

# The passwords reach the terminal once, on the run that makes them; later runs say where they are.
if [ "$changed" = 1 ]; then
    echo "kelvocrm logins (also in $login_file):"
    for user in "${users[@]}"; do
        password=$(stored "$user-user-password")
        if [ -n "$password" ]; then echo "  user code $user, password $password"; fi
    done
else
    echo "kelvocrm logins (user codes ${users[*]}): their passwords are in $login_file"
fi
if [ "$large" = 1 ]; then
    echo "start it with: XDG_CONFIG_HOME=\"$config_home\" $build/shell/kelvocrm"
fi

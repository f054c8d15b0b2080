#!/usr/bin/env bash
# A private PostgreSQL cluster for the tests, in a folder of its own, reached only through the
# Unix socket in that folder (no TCP port), with the login "sa" and the given password.
#   pg-cluster.sh start <folder> <password>   create and start it; the server name for the
#                                             programs is then "pg:<folder>,5432"
#   pg-cluster.sh restart <folder>            stop it (ending every session) and start it again
#   pg-cluster.sh stop <folder>               stop it and remove the folder
# PostgreSQL refuses to run as root: as root the cluster belongs to the account "postgres".
set -euo pipefail
action=${1:?start or stop}
folder=${2:?folder}
password=${3:-}
bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -1)
[ -x "$bin/initdb" ] || { echo "pg-cluster: PostgreSQL is not installed (package postgresql-15)" >&2; exit 1; }

as_owner() {
    if [ "$(id -u)" -eq 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi
}

case "$action" in
start)
    if [ -f "$folder/data/postmaster.pid" ] && as_owner "$bin/pg_ctl" -D "$folder/data" status >/dev/null 2>&1; then
        exit 0
    fi
    rm -rf "$folder"
    mkdir -p "$folder"
    chmod 0711 "$folder"
    if [ "$(id -u)" -eq 0 ]; then chown postgres: "$folder"; fi
    printf '%s\n' "${password:?password}" >"$folder/pwfile"
    if [ "$(id -u)" -eq 0 ]; then chown postgres: "$folder/pwfile"; fi
    as_owner "$bin/initdb" -D "$folder/data" -U sa --pwfile="$folder/pwfile" --auth=scram-sha-256 \
        -E UTF8 --locale=C.UTF-8 >"$folder/initdb.log" 2>&1 ||
        { cat "$folder/initdb.log" >&2; exit 1; }
    rm -f "$folder/pwfile"
    cat >>"$folder/data/postgresql.conf" <<CONF
listen_addresses = ''
unix_socket_directories = '$folder'
port = 5432
fsync = off
synchronous_commit = off
full_page_writes = off
max_connections = 100
CONF
    as_owner "$bin/pg_ctl" -D "$folder/data" -l "$folder/server.log" -w -t 60 start >/dev/null ||
        { cat "$folder/server.log" >&2; exit 1; }
    ;;
restart)
    as_owner "$bin/pg_ctl" -D "$folder/data" -l "$folder/server.log" -m fast -w -t 60 restart >/dev/null
    ;;
stop)
    if [ -d "$folder/data" ]; then
        as_owner "$bin/pg_ctl" -D "$folder/data" -m immediate -w stop >/dev/null 2>&1 || true
    fi
    rm -rf "$folder"
    ;;
*)
    echo "usage: $0 start|restart|stop <folder> [password]" >&2
    exit 2
    ;;
esac

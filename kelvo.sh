#!/usr/bin/env bash
# Sets up, builds and runs or tests kelvocrm on Debian 12.
#   ./kelvo.sh run    install what is missing, build (Release), prepare the database, start kelvocrm
#   ./kelvo.sh test   install what is missing, build (Release), run the whole suite headless
set -euo pipefail
cd "$(dirname "$(readlink -f "$0")")"

packages=(build-essential cmake ninja-build pkg-config ccache
          qt6-base-dev libsqlite3-dev libsodium-dev
          libqt6sql6-odbc tdsodbc unixodbc-dev
          libgtest-dev libgmock-dev libbenchmark-dev
          fonts-wqy-microhei xvfb xauth)

as_root() { if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi; }

install_missing() {
    local missing=()
    for p in "${packages[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'ok installed' || missing+=("$p")
    done
    if [ ${#missing[@]} -gt 0 ]; then
        echo "Installing: ${missing[*]}"
        as_root apt-get update -q
        as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
    fi
}

build() {
    cmake --preset release >/dev/null
    cmake --build --preset release -j "$(nproc)"
}

case "${1:-}" in
run)
    install_missing
    build
    if [ -x tools/prepare-instance.sh ]; then tools/prepare-instance.sh build/release; fi
    exec build/release/shell/kelvocrm
    ;;
test)
    install_missing
    build
    export QT_QPA_PLATFORM=offscreen
    ctest --preset release -j "$(nproc)"
    ;;
*)
    echo "usage: $0 run|test" >&2
    exit 2
    ;;
esac

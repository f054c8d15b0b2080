#!/usr/bin/env bash
# Sets up, builds and runs or tests kelvocrm on Debian 12.
#   ./kelvo.sh run    install what is missing, build (Release), prepare the database, start kelvocrm
#   ./kelvo.sh test   install what is missing, build (Release), run the whole suite headless
set -euo pipefail
cd "$(dirname "$(readlink -f "$0")")"

packages=(build-essential cmake ninja-build pkg-config ccache
          qt6-base-dev qt6-charts-dev libqt6opengl6-dev libsqlite3-dev libsodium-dev libedit-dev
          libqt6sql6-odbc tdsodbc unixodbc-dev libpq-dev postgresql-15
          libgtest-dev libgmock-dev libbenchmark-dev
          fonts-wqy-microhei poppler-utils xvfb xauth libxcb1-dev
          dpkg-dev lintian desktop-file-utils appstream)

fail() { echo "kelvo.sh: $*" >&2; exit 1; }

as_root() { if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi; }

install_missing() {
    local missing=()
    for p in "${packages[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'ok installed' || missing+=("$p")
    done
    if [ ${#missing[@]} -gt 0 ]; then
        if [ "$(id -u)" -ne 0 ] && ! command -v sudo >/dev/null; then
            fail "packages are missing (${missing[*]}) and sudo is not installed: run this as root, or install sudo"
        fi
        echo "Installing: ${missing[*]}"
        as_root apt-get update -q
        as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
    fi
}

# kelvocrm is a desktop program: without a display Qt aborts it after the whole build.
need_display() {
    if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}${QT_QPA_PLATFORM:-}" ]; then
        fail "no graphical display (DISPLAY is not set): run it in a desktop session, or under Xvfb: xvfb-run -a ./kelvo.sh run (package xvfb)"
    fi
}

build() {
    cmake --preset release >/dev/null
    cmake --build --preset release -j "$(nproc)"
}

case "${1:-}" in
run)
    need_display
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

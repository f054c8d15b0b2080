#!/usr/bin/env bash
# Builds the Debian package of a build tree into a temporary folder and checks it as an
# administrator would meet it: its files, its dependencies, the menu entries and metainfo
# (desktop-file-validate, appstreamcli), lintian, and that the programs, unpacked far from the
# source and build trees, prepare a first local database.
#   check-package.sh <build dir> <source dir> <cpack>
set -euo pipefail
build=$(cd "$1" && pwd)
source=$(cd "$2" && pwd)
cpack=$3
here=$(cd "$(dirname "$(readlink -f "$0")")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

"$cpack" -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 ||
    { cat "$work/cpack.log"; fail "cpack could not build the package"; }
debs=("$work"/out/kelvo_*.deb)
[ ${#debs[@]} = 1 ] && [ -f "${debs[0]}" ] || fail "cpack made no kelvo_*.deb"
deb=${debs[0]}
echo "built $(basename "$deb")"

dpkg-deb -c "$deb" | awk '{ sub(/^\./, "", $6); print $1, $6 }' >"$work/contents"
expect() { grep -q "^$1 $2\$" "$work/contents" || fail "the package lacks $2 (mode $1)"; }
for program in kelvocrm dbattach kelvosql; do
    expect -rwxr-xr-x "/usr/bin/$program"
    expect -rw-r--r-- "/usr/share/man/man1/$program.1.gz"
done
expect -rwxr-xr-x /usr/libexec/kelvo/kelvo-store-settings
expect -rwxr-xr-x /usr/share/kelvo/prepare-instance.sh
expect -rw-r--r-- /usr/share/kelvo/kelvocrm.sql
expect -rw-r--r-- /usr/share/kelvo/kelvocrm-demo.sql
for app in com.kelvo.crm com.kelvo.dbattach; do
    expect -rw-r--r-- "/usr/share/applications/$app.desktop"
    expect -rw-r--r-- "/usr/share/metainfo/$app.metainfo.xml"
    expect -rw-r--r-- "/usr/share/icons/hicolor/scalable/apps/$app.svg"
    for size in 16 24 32 48 64 128 256; do
        expect -rw-r--r-- "/usr/share/icons/hicolor/${size}x${size}/apps/$app.png"
    done
done
expect -rw-r--r-- /usr/share/doc/kelvo/copyright
expect -rw-r--r-- /usr/share/doc/kelvo/changelog.gz

depends=$(dpkg-deb -f "$deb" Depends)
for package in libqt6widgets6 libqt6sql6 libqt6charts6 libqt6printsupport6 libsodium23 \
               libsqlite3-0 libpq5 qt6-qpa-plugins libqt6sql6-odbc tdsodbc fonts-wqy-microhei; do
    [[ ", $depends," == *", $package"[\ ,]* ]] || fail "Depends lacks $package: $depends"
done
# Minimal systems have no man-db, without which the manual pages cannot be read.
[ "$(dpkg-deb -f "$deb" Recommends)" = man-db ] || fail "the package does not recommend man-db"

dpkg-deb -x "$deb" "$work/root"
desktop-file-validate "$work"/root/usr/share/applications/*.desktop ||
    fail "desktop-file-validate found errors"
appstreamcli validate --no-net "$work"/root/usr/share/metainfo/*.metainfo.xml ||
    fail "appstreamcli found errors"
lintian --fail-on error --tag-display-limit 0 "$deb" || fail "lintian found errors"

# Nothing installed may lean on the trees it was built from.
if grep -rlF -e "$source" -e "$build" "$work/root" >"$work/leaks"; then
    cat "$work/leaks"
    fail "installed files name the source or build folder"
fi
"$here/check-prepare-demo.sh" "$work/root/usr/bin/kelvocrm" "$work/root/usr/bin/kelvosql"

#!/usr/bin/env bash
# Every file or folder that a guide names in backticks exists: DocPathsCheck.sh <tree> <guide>...
set -u
tree=$1
shift
missing=0
for guide in "$@"; do
    while read -r path; do
        [ -e "$tree/$path" ] || { echo "$guide names $path, which does not exist"; missing=1; }
    done < <(grep -o '`[A-Za-z0-9_./-]*/[A-Za-z0-9_./-]*`' "$tree/$guide" | tr -d '`' |
             grep -v '^build/' | sort -u)
done
[ "$missing" = 0 ] && echo "every path named exists"
exit $missing

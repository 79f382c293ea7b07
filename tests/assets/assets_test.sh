#!/bin/bash
# Draws the pictures again with make_assets.py into a fresh folder and
# compares them byte for byte with the committed ones: the committed
# pictures are what their script makes, and the script is deterministic.
#
# Usage: assets_test.sh ASSETS_FOLDER
set -euo pipefail

assets=$1
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
fail() { echo "assets: $*" >&2; exit 1; }

python3 "$assets/make_assets.py" --output "$out" || fail "make_assets.py failed"
made=$(cd "$out" && ls)
[[ $made == $'banner.gif\nlink.cur\nzarnik-256.png\nzarnik-32.png\nzarnik.ico' ]] ||
  fail "make_assets.py wrote: $made"
for name in $made; do
  cmp "$out/$name" "$assets/$name" || fail "$name differs from what make_assets.py draws"
done
echo "assets: all five pictures are what make_assets.py draws"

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
expected=$(printf '%s\n' banner.gif banner@1.25x.gif banner@1.5x.gif banner@2x.gif link.cur zarnik-{128,16,24,256,32,48,64}.png zarnik.ico)
[[ $made == "$expected" ]] || fail "make_assets.py wrote: $made"
for name in $made; do
  cmp "$out/$name" "$assets/$name" || fail "$name differs from what make_assets.py draws"
done
# The sizes Windows chooses from, each drawn for its size; 32 first.
sizes=$(python3 -c '
import struct, sys
data = open(sys.argv[1], "rb").read()
count = struct.unpack_from("<H", data, 4)[0]
print(" ".join(str(data[6 + 16 * i] or 256) for i in range(count)))' "$assets/zarnik.ico")
[[ $sizes == "32 16 20 24 40 48 64 256" ]] || fail "zarnik.ico holds the sizes $sizes"
pointers=$(python3 -c '
import struct, sys
data = open(sys.argv[1], "rb").read()
count = struct.unpack_from("<H", data, 4)[0]
print(" ".join("%d:%d,%d" % ((data[6 + 16 * i],) + struct.unpack_from("<HH", data, 6 + 16 * i + 4)) for i in range(count)))' \
  "$assets/link.cur")
[[ $pointers == "32:1,2 40:1,2 48:2,3 64:2,4" ]] || fail "link.cur holds the sizes and hot spots $pointers"
echo "assets: every picture is what make_assets.py draws; the icon comes at $sizes"

#!/bin/bash
# Every map of Debian's openarena-081-maps and blobandconquer-data, maps that
# real compilers wrote and no one here made, through the real zarnik-cli:
# --info before, the upgrade, --info after, the revert, and the bytes
# compared with the originals; then the same inside a copy of OpenArena's
# pak1-maps.pk3. Real compilers leave their text behind the directory,
# where synthetic maps start their lumps.
#
# Usage: real_maps_test.sh ZARNIK_CLI
set -euo pipefail

cli=$1
pack=/usr/share/games/openarena/baseoa/pak1-maps.pk3
blob=/usr/share/games/blobAndConquer/data/bsp
fail() { echo "real maps: $*" >&2; exit 1; }
[[ -f $pack && -d $blob ]] || fail "the Debian packages openarena-081-maps and blobandconquer-data are not installed"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/original/blob"
unzip -q "$pack" 'maps/*.bsp' -d "$work/original/openarena"
cp "$blob"/*.bsp "$work/original/blob/"
cp -r "$work/original" "$work/maps"
count=$(find "$work/maps" -name '*.bsp' | wc -l)
[[ $count -ge 80 ]] || fail "found only $count maps"

# What --info says of each map in PATH, with the name and the compiler's
# text taken out, once for every kind of line.
kinds() { "$cli" -i -r "$1" | sed -E 's/^.*\.bsp: //; s/, made by [^:]*//' | sort | uniq -c | sed -E 's/^ +//'; }
expect_kinds() {
  local said
  said=$(kinds "$1")
  [[ $said == "$2" ]] || fail "--info on $1 says"$'\n'"$said"$'\n'"not"$'\n'"$2"
}
before="$count IBSP version 46, 17 lumps: Quake III Arena format, can be upgraded"
after="$count IBSP version 47, 17 lumps: Return to Castle Wolfenstein or Enemy Territory format"

expect_kinds "$work/maps" "$before"
# Each compiler's text behind the directory is told.
markers=0
while IFS= read -r -d '' map; do
  [[ $(dd if="$map" bs=1 skip=144 count=10 status=none) == "I LOVE MY " ]] && markers=$((markers + 1))
done < <(find "$work/maps" -name '*.bsp' -print0)
made_by=$("$cli" -i -r "$work/maps" | grep -c ", made by '" || true)
[[ $made_by -eq $markers && $markers -gt 0 ]] || fail "--info names the compiler of $made_by maps; $markers have its text"
said=$("$cli" -i "$work/maps/openarena/maps/oa_dm1.bsp")
[[ $said == *"oa_dm1.bsp: IBSP version 46, 17 lumps, made by 'OAMAP 0.3': "* ]] || fail "oa_dm1.bsp: $said"

"$cli" -q -r "$work/maps" || fail "the upgrade failed"
# Only the fifth byte changes, from "." (octal 56) to "/" (57).
while IFS= read -r -d '' map; do
  changed=$(cmp -l "$work/original/$map" "$work/maps/$map" | tr -s " " | sed "s/^ //" || true)
  [[ $changed == "5 56 57" ]] || fail "the upgrade of $map changed: $changed"
done < <(cd "$work/original" && find . -name '*.bsp' -print0)
expect_kinds "$work/maps" "$after"
"$cli" -q --revert -r "$work/maps" || fail "the revert failed"
diff -r "$work/original" "$work/maps" >/dev/null || fail "the revert did not give back the original maps"
echo "real maps: $count maps upgraded and reverted to their original bytes"

# Inside the archive, every map of it: each map's stream is changed in
# place at its exact length, so the pack keeps its size to the byte, and the
# revert, made the same way, gives back each map's original stream at its
# length but for its first block, which either may write again whole (at
# most 57 KiB in these maps). Python's zipfile
# (check_archive.py), unzip and 7-Zip read the upgraded pack whole.
archive="$work/pak1-maps.pk3"
cp "$pack" "$archive"
mapfile -t maps < <(unzip -Z1 "$archive" 'maps/*.bsp')
expect_kinds "$archive" "${#maps[@]} ${before#* }"
"$cli" -q "$archive" || fail "the upgrade of the archive failed"
expect_kinds "$archive" "${#maps[@]} ${after#* }"
said=$(/usr/bin/python3 "$(dirname "$0")/../zip/check_archive.py" "$pack" "$archive" upgrade "${maps[@]}") ||
  fail "the upgraded archive: $said"
unzip -tqq "$archive" >/dev/null || fail "unzip -t finds the upgraded archive damaged"
7z t -bd -bso0 "$archive" || fail "7z t finds the upgraded archive damaged"
original_size=$(stat -c %s "$pack")
upgraded_size=$(stat -c %s "$archive")
grown=$((upgraded_size - original_size))
((grown == 0)) || fail "the pack of $original_size bytes became $upgraded_size"
"$cli" -q --revert "$archive" || fail "the revert of the archive failed"
said=$(/usr/bin/python3 - "$pack" "$archive" <<'PYTHON'
import sys, zipfile

def streams(path):
    with zipfile.ZipFile(path) as archive, open(path, "rb") as raw:
        found = {}
        for info in archive.infolist():
            raw.seek(info.header_offset + 26)
            name_size, extra_size = (int.from_bytes(raw.read(2), "little") for _ in range(2))
            raw.seek(info.header_offset + 30 + name_size + extra_size)
            found[info.filename] = raw.read(info.compress_size)
        return found

before, after = streams(sys.argv[1]), streams(sys.argv[2])
if list(before) != list(after):
    print("the entries changed")
for name, stream in before.items():
    if name.endswith(".bsp"):
        if len(after[name]) != len(stream) or not after[name].endswith(stream[64 * 1024:]):
            print(f"{name}: its stream past the first 64 KiB is not the original's")
    elif after[name] != stream:
        print(f"{name}: its bytes changed")
PYTHON
) || fail "the python check failed"
[[ -z $said ]] || fail "after the revert of the archive: $said"
echo "real maps: the ${#maps[@]} maps of pak1-maps.pk3 upgraded in place and reverted to their original streams"

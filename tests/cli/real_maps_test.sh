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

# Inside the archive. The upgrade deflates every changed map again, some
# seconds for the whole pack's 130 MB, so after --info over all of it the
# round trip takes three of its maps, one of each layout: lumps right behind
# the directory (aggressor), OAMAP's text (dm4ish) and Q3MAP2's (oa_ctf2).
archive="$work/pak1-maps.pk3"
cp "$pack" "$archive"
expect_kinds "$archive" "$(unzip -Z1 "$archive" 'maps/*.bsp' | wc -l) ${before#* }"
unzip -Z1 "$archive" 'maps/*.bsp' | grep -v -x -e maps/aggressor.bsp -e maps/dm4ish.bsp -e maps/oa_ctf2.bsp |
  xargs zip -q -d "$archive"
mkdir "$work/entries" "$work/reverted"
unzip -q "$archive" -d "$work/entries"
"$cli" -q "$archive" || fail "the upgrade of the archive failed"
expect_kinds "$archive" "3 ${after#* }"
"$cli" -q --revert "$archive" || fail "the revert of the archive failed"
unzip -q "$archive" -d "$work/reverted"
diff -r "$work/entries" "$work/reverted" >/dev/null || fail "the archive's entries changed in the round trip"
echo "real maps: three maps of pak1-maps.pk3 upgraded and reverted inside the archive"

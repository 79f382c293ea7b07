#!/bin/bash
# Whole processes side by side on three map packs: OpenArena's pak1-maps.pk3
# (50 maps deflated at the best level, from the Debian package
# openarena-081-maps), the 200 MiB pack of make_bench_pk3.py (one 40 MiB
# map) and pak1-maps.pk3 grown past 2 GiB by a stored entry behind its maps
# (the manual routes are left out there: each would take minutes). Each run starts from a fresh copy in FOLDER, made outside the
# timing; the median of three runs is shown, with the pack's size after the
# upgrade and zarnik-cli's peak resident memory.
#
#   zarnik-cli        zarnik-cli -q PACK (it flushes the new pack itself)
#   copy              cp PACK and sync the copy: the least a rewrite must do
#   manual, default   unzip the maps, change their fifth byte, zip -f them back, sync
#   manual, -9        the same with zip -9
#
# Usage: pack_bench.sh ZARNIK_CLI FOLDER
set -euo pipefail
# A way that fails inside a timing's $(...) ends the run rather than
# timing the failure.
shopt -s inherit_errexit

cli=$1
# Absolute, since the manual ways run zip from a folder inside it.
work=$(mktemp -d "$(realpath "$2")/zarnik-pack-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
real_pack=/usr/share/games/openarena/baseoa/pak1-maps.pk3
[[ -f $real_pack ]] || { echo "pack_bench: the Debian package openarena-081-maps is not installed" >&2; exit 1; }
cp "$real_pack" "$work/pak1-maps.pk3"
/usr/bin/python3 "$(dirname "$0")/make_bench_pk3.py" "$work/synthetic.pk3"
/usr/bin/python3 "$(dirname "$0")/make_bench_pk3.py" --pad "$real_pack" "$work/padded.pk3"

now() { date +%s%N; }

# Milliseconds of `$@` run on a fresh copy of PACK at $work/run.pk3.
timed() {
  local pack=$1
  shift
  rm -rf "$work/run.pk3" "$work/unpacked"
  cp "$pack" "$work/run.pk3"
  sync
  local start
  start=$(now)
  "$@" "$work/run.pk3" >/dev/null
  echo $((($(now) - start) / 1000000))
}

median() { printf '%s\n' "$@" | sort -n | sed -n 2p; }

run_cli() { "$cli" -q "$1"; }
run_copy() { cp "$1" "$work/copy.pk3" && sync "$work/copy.pk3"; }
manual() {
  local level=$1 pack=$2
  mkdir "$work/unpacked"
  unzip -qq "$pack" 'maps/*.bsp' -d "$work/unpacked"
  find "$work/unpacked" -name '*.bsp' -exec sh -c 'for map; do printf / | dd of="$map" bs=1 seek=4 conv=notrunc status=none; done' sh {} +
  (cd "$work/unpacked" && zip -qq "$level" -f "$pack" maps/*.bsp)
  sync "$pack"
}
run_manual_default() { manual -6 "$1"; }
run_manual_best() { manual -9 "$1"; }

for pack in "$work/pak1-maps.pk3" "$work/synthetic.pk3" "$work/padded.pk3"; do
  echo "$(basename "$pack"), $(stat -c %s "$pack") bytes:"
  ways=(cli copy manual_default manual_best)
  [[ $pack == */padded.pk3 ]] && ways=(cli copy)
  for way in "${ways[@]}"; do
    times=()
    for _ in 1 2 3; do times+=("$(timed "$pack" "run_$way")"); done
    echo "  ${way//_/ }: $(median "${times[@]}") ms"
  done
  cp "$pack" "$work/run.pk3"
  memory=$(/usr/bin/time -f %M "$cli" -q "$work/run.pk3" 2>&1 >/dev/null)
  echo "  zarnik-cli: pack after the upgrade $(stat -c %s "$work/run.pk3") bytes, peak resident memory $memory KiB"
done

#!/bin/bash
# Every map pack of Debian's OpenArena and Nexuiz data packages that is
# installed, upgraded through the real zarnik-cli from a fresh copy, each
# map then checked against the original by tests/zip/check_archive.py (its
# fifth byte changed where it was a version-46 map, every other byte and
# entry as it was), with the time each pack took.
#
# Usage: debian_packs.sh ZARNIK_CLI FOLDER
set -euo pipefail

cli=$1
work=$2/zarnik-debian-packs
check=$(dirname "$0")/../tests/zip/check_archive.py
trap 'rm -rf "$work"' EXIT
mkdir -p "$work"

mapfile -d '' packs < <(find /usr/share/games/openarena /usr/share/games/nexuiz -name '*.pk3' -print0 2>/dev/null | sort -z)
[[ ${#packs[@]} -gt 0 ]] || { echo "no OpenArena or Nexuiz packs are installed"; exit 0; }
failed=0
for pack in "${packs[@]}"; do
  copy=$work/$(basename "$pack")
  cp "$pack" "$copy"
  # The maps that begin as version 46, which the upgrade is to change.
  mapfile -t changing < <(/usr/bin/python3 -c '
import sys, zipfile
with zipfile.ZipFile(sys.argv[1]) as pack:
    for info in pack.infolist():
        if info.filename.lower().endswith(".bsp") and pack.open(info).read(5) == b"IBSP.":
            print(info.filename)' "$pack")
  start=$(date +%s.%N)
  status=0
  "$cli" -q "$copy" || status=$?
  end=$(date +%s.%N)
  said=$(/usr/bin/python3 "$check" "$pack" "$copy" upgrade "${changing[@]}" 2>&1) || true
  if [[ $status -ne 0 || -n $said ]]; then
    echo "$pack: zarnik-cli status $status; $said"
    failed=1
  else
    printf '%s: %d maps upgraded in %.2f s\n' "$pack" "${#changing[@]}" "$(awk "BEGIN { print $end - $start }")"
  fi
  rm -f "$copy"
done
exit $failed

#!/bin/sh
# Peak resident memory of zarnik-cli upgrading a 4 GiB (sparse) map.
# Usage: peak_memory.sh ZARNIK_CLI FOLDER
set -eu
cli=$1
map=$2/zarnik-peak-memory.bsp
trap 'rm -f "$map"' EXIT
truncate -s 4G "$map"
printf 'IBSP.' | dd of="$map" conv=notrunc status=none
/usr/bin/time -v "$cli" "$map" 2>&1 | sed -n -e 's/^upgraded  .*/&/p' -e 's/^\tMaximum resident set size (kbytes): /zarnik-cli peak resident memory (KiB): /p'

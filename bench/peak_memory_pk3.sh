#!/bin/sh
# Peak resident memory of upgrading the map inside the benchmark's map pack
# (one 40 MiB map, 160 MiB of other entries), and of upgrading a pack of
# 70,001 small maps, where the directory's entries are what takes memory.
# Usage: peak_memory_pk3.sh ZARNIK_CLI FOLDER
set -eu
cli=$1
pack=$2/zarnik-peak-memory.pk3
trap 'rm -f "$pack"' EXIT
/usr/bin/python3 "$(dirname "$0")/make_bench_pk3.py" "$pack"
/usr/bin/time -v "$cli" "$pack" 2>&1 |
  sed -n 's/^\tMaximum resident set size (kbytes): /peak resident memory upgrading a 200 MiB map pack (KiB): /p'
/usr/bin/python3 "$(dirname "$0")/make_bench_pk3.py" "$pack" 70001
/usr/bin/time -v "$cli" -q "$pack" 2>&1 |
  sed -n 's/^\tMaximum resident set size (kbytes): /peak resident memory upgrading a pack of 70,001 maps (KiB): /p'

#!/bin/sh
# Peak resident memory of rewriting the map inside the benchmark's map pack
# (one 40 MiB map, 160 MiB of other entries), and of rewriting a pack of
# 70,001 small maps, where the directory's entries are what takes memory.
# Usage: peak_memory_pk3.sh ZARNIK_CLI FOLDER
set -eu
rewriter=$1
pack=$2/zarnik-peak-memory.pk3
trap 'rm -f "$pack"' EXIT
/usr/bin/python3 "$(dirname "$0")/make_bench_pk3.py" "$pack"
/usr/bin/time -v "$rewriter" "$pack" 2>&1 |
  sed -n 's/^\tMaximum resident set size (kbytes): /peak resident memory rewriting a 200 MiB map pack (KiB): /p'
/usr/bin/python3 "$(dirname "$0")/make_bench_pk3.py" "$pack" 70001
/usr/bin/time -v "$rewriter" -q "$pack" 2>&1 |
  sed -n 's/^\tMaximum resident set size (kbytes): /peak resident memory rewriting a pack of 70,001 maps (KiB): /p'

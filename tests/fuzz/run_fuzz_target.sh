#!/bin/sh
# run_fuzz_target.sh PROGRAM SEEDS BUILD RUNS
#
# Runs one libFuzzer target from the seeds in SEEDS. By default briefly, with
# a fixed seed and RUNS inputs so that it is repeatable, from a fresh corpus in
# BUILD/smoke; with FUZZ_SECONDS set, for that long, growing the corpus kept
# in BUILD/corpus. What it finds stays in BUILD (crashes as BUILD/crash-*).
set -eu
program=$1 seeds=$2 build=$3 runs=$4
name=$(basename "$program")
if [ -n "${FUZZ_SECONDS:-}" ]; then
  mkdir -p "$build/corpus/$name"
  exec "$program" -max_total_time="$FUZZ_SECONDS" -timeout=10 -print_final_stats=1 -artifact_prefix="$build/" \
    "$build/corpus/$name" "$seeds"
fi
rm -rf "$build/smoke/$name"
mkdir -p "$build/smoke/$name"
"$program" -seed=1 -runs="$runs" -timeout=10 -artifact_prefix="$build/" "$build/smoke/$name" "$seeds" \
  2>"$build/smoke/$name.log" || { cat "$build/smoke/$name.log"; exit 1; }
tail -n 1 "$build/smoke/$name.log"

#!/usr/bin/env bash
# Instructions per snapshot block of a whole run, counted by callgrind: a
# repeatable figure on a busy machine, for before/after comparisons.
#
# Runs corvex_series under callgrind on a generated snapshot file of N blocks
# and on one of zero blocks (preamble only), both in scratch directories with
# the answers 1 and 1 piped in, and prints
#   (instructions with N blocks - instructions with 0 blocks) / N
# so that start-up, the preamble and the dialogue drop out.
#
# Usage: bench/callgrind_per_block.sh [--build DIR] [--blocks N] [--style S] [--seed N]
#                                     [--keep DIR]
#   --build DIR   build directory holding corvex_series and snapgen (default: build)
#   --blocks N    blocks of the measured file (default 20)
#   --style S     snapgen value style (default realistic)
#   --keep DIR    keep the callgrind output files there (for callgrind_annotate)
set -euo pipefail

source_dir="$(cd "$(dirname "$0")/.." && pwd)"
build="$source_dir/build"
blocks=20
style=realistic
seed=1
keep=""

while [ $# -gt 0 ]; do
  case "$1" in
    --build) build="$2"; shift 2 ;;
    --blocks) blocks="$2"; shift 2 ;;
    --style) style="$2"; shift 2 ;;
    --seed) seed="$2"; shift 2 ;;
    --keep) keep="$2"; shift 2 ;;
    *) sed -n '2,19p' "$0" >&2; exit 2 ;;
  esac
done

program="$build/corvex_series"
snapgen="$build/snapgen"
for tool in "$program" "$snapgen"; do
  [ -x "$tool" ] || { echo "missing $tool: build corvex_series and snapgen first" >&2; exit 2; }
done
command -v valgrind >/dev/null || { echo "valgrind is not installed" >&2; exit 2; }

scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT

# Instructions of one run on a file of $1 blocks.
count_run() {
  local n="$1" dir="$scratch/blocks-$1"
  mkdir -p "$dir"
  "$snapgen" -o "$dir/kpr_snp.opt" --blocks "$n" --style "$style" --seed "$seed" 2>/dev/null
  (cd "$dir" && printf '1\n1\n' | valgrind --tool=callgrind --callgrind-out-file="$dir/callgrind.out" \
    "$program" >/dev/null 2>"$dir/valgrind.log") || {
    echo "run on $n blocks failed:" >&2
    cat "$dir/valgrind.log" >&2
    exit 1
  }
  [ -n "$keep" ] && mkdir -p "$keep" && cp "$dir/callgrind.out" "$keep/callgrind.out.$n"
  sed -n 's/^==[0-9]*== Collected : \([0-9]*\)$/\1/p' "$dir/valgrind.log"
}

base=$(count_run 0)
full=$(count_run "$blocks")
bytes=$(stat -c %s "$scratch/blocks-$blocks/kpr_snp.opt")
base_bytes=$(stat -c %s "$scratch/blocks-0/kpr_snp.opt")
per_block=$(((full - base) / blocks))
per_byte=$(awk -v d="$((full - base))" -v b="$((bytes - base_bytes))" 'BEGIN { printf "%.2f", d / b }')

echo "style $style, seed $seed, $blocks blocks ($bytes bytes)"
echo "instructions, 0 blocks:        $base"
echo "instructions, $blocks blocks:       $full"
echo "instructions per block:        $per_block"
echo "instructions per block byte:   $per_byte"

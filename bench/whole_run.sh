#!/usr/bin/env bash
# Whole-process timings of corvex_series on a large generated snapshot file,
# against `wc -l` and `cat FILE > /dev/null` on the same file, in the same run.
#
# The file is generated once by snapgen and cached outside the work tree,
# keyed by the generator's options and its sources. Each round runs, in turn,
# corvex_series (answers 1 and 1 piped in, tables and console output written
# to files in a scratch directory), `wc -l FILE` and `cat FILE > /dev/null`:
# A B C A B C ..., so that all three meet the same load of the machine. The
# script prints the medians of the wall times and of the processor times
# (user + system, which a busy machine disturbs less), the ratios of
# corvex_series to the other two, its throughput and its peak resident memory.
#
# When the build holds bench/reference_extractor (a hand-written extractor of
# the ordinary layout that parses every value with std::from_chars<float>),
# each round runs it too, and its time and corvex_series' ratio to it are
# printed: the cost of the record I/O layer's rules over a plain extractor.
#
# Usage: bench/whole_run.sh [--size 100M|1G|5G|N[k|M|G]] [--runs N] [--build DIR]
#                           [--style S] [--water-per-record N] [--seed N]
#   --size    size of the snapshot file (default 1G; 5G passes 2^32 bytes)
#   --runs    rounds (default 5)
#   --build   build directory holding corvex_series and snapgen (default: build)
#   --style   snapgen value style (default realistic; mix: mixed exponent forms)
#   --water-per-record  water-column values per record (default: snapgen's, 10)
#   --seed    snapgen seed (default 1)
#
# Besides the times, it checks the run's output: one table row per block
# (against the file's "snapshot N" records, counted once beside the cached
# file) and the day of the last row against the last day on the console.
set -euo pipefail

source_dir="$(cd "$(dirname "$0")/.." && pwd)"
build="$source_dir/build"
size=1G
runs=5
style=realistic
seed=1
water_per_record=""

while [ $# -gt 0 ]; do
  case "$1" in
    --size) size="$2"; shift 2 ;;
    --runs) runs="$2"; shift 2 ;;
    --build) build="$2"; shift 2 ;;
    --style) style="$2"; shift 2 ;;
    --water-per-record) water_per_record="$2"; shift 2 ;;
    --seed) seed="$2"; shift 2 ;;
    *) sed -n '2,30p' "$0" >&2; exit 2 ;;
  esac
done

program="$build/corvex_series"
snapgen="$build/snapgen"
reference="$build/bench/reference_extractor"
[ -x "$reference" ] || reference=""
# The reference knows the ordinary layout only: ten water-column values a record.
[ -z "$water_per_record" ] || [ "$water_per_record" = 10 ] || reference=""
for tool in "$program" "$snapgen"; do
  [ -x "$tool" ] || { echo "missing $tool: build corvex_series and snapgen first" >&2; exit 2; }
done
[ -x /usr/bin/time ] || { echo "/usr/bin/time is needed for the peak memory" >&2; exit 2; }

# The cached snapshot file, keyed by the options and the generator's sources.
generator_key=$(cat "$source_dir"/tools/snapgen/*.cpp "$source_dir"/tools/snapgen/*.h |
  sha1sum | cut -c1-12)
cache_dir="${XDG_CACHE_HOME:-$HOME/.cache}/corvex_series"
layout=""
generator_options=(--size "$size" --style "$style" --seed "$seed")
if [ -n "$water_per_record" ]; then
  layout="-water$water_per_record"
  generator_options+=(--water-per-record "$water_per_record")
fi
snapshot="$cache_dir/snapshot-$style$layout-seed$seed-$size-$generator_key.opt"
if [ ! -f "$snapshot" ]; then
  mkdir -p "$cache_dir"
  echo "generating $snapshot" >&2
  "$snapgen" -o "$snapshot.part" "${generator_options[@]}"
  mv "$snapshot.part" "$snapshot"
fi
# The blocks of the file, counted once by their "snapshot N" records.
if [ ! -f "$snapshot.blocks" ]; then
  grep -c '^  snapshot ' "$snapshot" >"$snapshot.blocks" || true
fi
blocks_written=$(cat "$snapshot.blocks")
bytes=$(stat -c %s "$snapshot")

scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
ln -s "$snapshot" "$scratch/kpr_snp.opt"
cat "$snapshot" >/dev/null  # into the page cache before the first round

now_us() {
  local t=$EPOCHREALTIME
  echo $((${t/./}))
}

# Runs one command, reads nothing from the terminal; appends its wall time in
# microseconds to $1, its processor time (user + system) in seconds to
# $1.cpu and its peak resident memory in kilobytes to $1.mem.
timed() {
  local record="$1"
  shift
  local start end
  start=$(now_us)
  /usr/bin/time -f '%M %U %S' -o "$scratch/usage" "$@"
  end=$(now_us)
  echo $((end - start)) >>"$record"
  awk '{ print $1 }' "$scratch/usage" >>"$record.mem"
  awk '{ print $2 + $3 }' "$scratch/usage" >>"$record.cpu"
}

run_corvex() {
  (cd "$scratch" && printf '1\n1\n' | timed "$scratch/corvex" "$program" >"$scratch/console" \
    2>"$scratch/errors") || {
    echo "corvex_series failed:" >&2
    cat "$scratch/errors" >&2
    exit 1
  }
}

run_reference() {
  (cd "$scratch" && timed "$scratch/reference" "$reference" 1 1 >/dev/null 2>"$scratch/errors") || {
    echo "reference_extractor failed:" >&2
    cat "$scratch/errors" >&2
    exit 1
  }
}

for ((round = 1; round <= runs; ++round)); do
  run_corvex
  [ -z "$reference" ] || run_reference
  timed "$scratch/wc" wc -l "$snapshot" >/dev/null
  timed "$scratch/cat" cat "$snapshot" >/dev/null
done

median() { sort -n "$1" | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

corvex_us=$(median "$scratch/corvex")
wc_us=$(median "$scratch/wc")
cat_us=$(median "$scratch/cat")
corvex_cpu=$(median "$scratch/corvex.cpu")
wc_cpu=$(median "$scratch/wc.cpu")
cat_cpu=$(median "$scratch/cat.cpu")
peak_kb=$(sort -n "$scratch/corvex.mem" | tail -1)
rows=$(($(wc -l <"$scratch/corvex_series.wqopt") - 1))
sediment_rows=$(($(wc -l <"$scratch/corvex_series.sedopt") - 1))
days=$(($(wc -l <"$scratch/console") - 4))
# The last row's day (F10.2) against the last day echoed on the console.
last_day=$(tail -1 "$scratch/corvex_series.wqopt" | cut -c1-10 | tr -d ' ')
last_echo=$(tail -1 "$scratch/console" | tr -d ' \r')
check="rows: $rows water, $sediment_rows sediment, $days day lines, $blocks_written blocks in the file"
check="$check; last day $last_day (console: $last_echo)"
if [ "$rows" != "$days" ] || [ "$sediment_rows" != "$days" ] || [ "$rows" != "$blocks_written" ] ||
  ! awk -v a="$last_day" -v b="$last_echo" 'BEGIN { exit !(a + 0 == b + 0) }'; then
  echo "output check failed: $check" >&2
  exit 1
fi

reference_us=0
reference_cpu=0
if [ -n "$reference" ]; then
  reference_us=$(median "$scratch/reference")
  reference_cpu=$(median "$scratch/reference.cpu")
fi

awk -v r="$reference_us" -v rc="$reference_cpu" -v bytes="$bytes" -v runs="$runs" -v c="$corvex_us" -v w="$wc_us" -v k="$cat_us" \
  -v cc="$corvex_cpu" -v wc="$wc_cpu" -v kc="$cat_cpu" -v peak="$peak_kb" -v rows="$rows" \
  -v days="$days" -v file="$snapshot" -v check="$check" 'BEGIN {
  printf "file          %s\n", file
  # %.0f: a size past 2^31 bytes overflows the %d of some awks.
  printf "size          %.0f bytes, %d blocks (%d day lines)\n", bytes, rows, days
  printf "output        %s\n", check
  printf "rounds        %d; medians of whole-process times\n", runs
  printf "                   wall    processor (user + system)\n"
  printf "corvex_series %9.3f s  %9.2f s\n", c / 1e6, cc
  printf "wc -l         %9.3f s  %9.2f s\n", w / 1e6, wc
  printf "cat > null    %9.3f s  %9.2f s\n", k / 1e6, kc
  if (r > 0) printf "reference     %9.3f s  %9.2f s\n", r / 1e6, rc
  printf "ratio to wc   %9.2f    %9.2f\n", c / w, (wc > 0 ? cc / wc : 0)
  printf "ratio to cat  %9.2f    %9.2f\n", c / k, (kc > 0 ? cc / kc : 0)
  if (r > 0) printf "ratio to ref  %9.2f    %9.2f\n", c / r, (rc > 0 ? cc / rc : 0)
  if (r > 0) printf "ref to wc     %9.2f    %9.2f\n", r / w, (wc > 0 ? rc / wc : 0)
  printf "throughput    %9.1f MB/s (wall)\n", bytes / 1e6 / (c / 1e6)
  printf "peak memory   %9.2f MB (resident, largest over the rounds)\n", peak / 1024
}'

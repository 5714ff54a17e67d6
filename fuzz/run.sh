#!/usr/bin/env bash
# Runs each fuzz target for SECONDS on a copy of its corpus and prints, per
# target, the executions, the coverage reached and the findings.
#
#   fuzz/run.sh SECONDS [TARGET...]     targets: run export format list_read convert digits
#
# The fuzz build (cmake --preset fuzz: clang, libFuzzer, sanitizers) is
# brought up to date first. Work corpora and findings go to $FUZZ_WORK (default build-fuzz/work);
# the corpora in fuzz/corpus/ are only read. Exits 1 when any target found
# something (a crash, a leak, a time-out or an out-of-memory input).
set -uo pipefail
cd "$(dirname "$0")/.."

seconds=${1:?usage: fuzz/run.sh SECONDS [TARGET...]}
shift
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(run export format list_read convert digits)
build=build-fuzz
# Absolute: the targets change their working directory at the first input.
work=$(realpath -m "${FUZZ_WORK:-$build/work}")

# The fuzz build is configured when missing and brought up to date.
[ -f "$build/CMakeCache.txt" ] || cmake --preset fuzz >/dev/null || exit 1
cmake --build --preset fuzz >/dev/null || { echo "the fuzz build failed" >&2; exit 1; }

# The targets' scratch files go to memory when it can hold them.
if [ -z "${TMPDIR:-}" ] && [ -d /dev/shm ] && [ -w /dev/shm ]; then export TMPDIR=/dev/shm; fi

# Options per target: the longest input, and whether the program's own
# console output and diagnostics are silenced (the fuzzer's reports are not).
options() {
  case $1 in
    run | export) echo "-max_len=65536 -close_fd_mask=3 -dict=$PWD/fuzz/list.dict" ;;
    format) echo "-max_len=4096 -close_fd_mask=3 -dict=$PWD/fuzz/format.dict" ;;
    list_read) echo "-max_len=8192 -close_fd_mask=3 -dict=$PWD/fuzz/list.dict" ;;
    convert) echo "-max_len=4096" ;;
    digits) echo "-max_len=4" ;;
  esac
}

status=0
for t in "${targets[@]}"; do
  corpus=$work/$t/corpus
  findings=$work/$t/findings
  log=$work/$t/log
  mkdir -p "$corpus" "$findings"
  cp -n fuzz/corpus/$t/* "$corpus"/ 2>/dev/null
  # shellcheck disable=SC2046
  "$build/fuzz/fuzz_$t" $(options "$t") -max_total_time="$seconds" -timeout=30 \
    -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$findings/" \
    "$corpus" >"$log" 2>&1
  rc=$?
  executions=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' | tail -1)
  coverage=$(grep -o 'cov: [0-9]* ft: [0-9]*' "$log" | tail -1)
  found=$(find "$findings" -type f | wc -l)
  printf '%-10s %10s executions  %-20s  corpus %5s inputs  findings %s\n' "$t" \
    "${executions:-?}" "${coverage:-cov: ?}" "$(find "$corpus" -type f | wc -l)" "$found"
  if [ "$found" -gt 0 ] || [ $rc -ne 0 ]; then
    status=1
    echo "  exit status $rc; see $log and $findings/" >&2
    grep -m 5 -E 'ERROR|SUMMARY|fuzz_|disagree|got \[' "$log" | sed 's/^/  /' >&2
  fi
done
exit $status

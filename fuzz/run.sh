#!/usr/bin/env bash
# Builds the fuzz targets with clang (ASan + UBSan + libFuzzer) and runs them on the seeds
# fuzz/targets.txt names, plus every file in fuzz/seeds/<target>/. Two ways to run:
#
#   fuzz/run.sh                # fixed: what ./test runs. Every target with the same
#   fuzz/run.sh fixed session  #   seed and the same number of inputs, so one commit always
#                              #   gives the same result.
#   fuzz/run.sh 600            # hunt: ten minutes per target, a new random seed each time
#   fuzz/run.sh 600 session    #   (the seed is printed with a finding)
#
# Every target runs; any finding makes the script fail at the end and leaves the input that
# triggered it, the log and (for a hunt) the grown corpus in the work folder it names. Keep a
# finding as a seed in fuzz/seeds/<target>/ once it is mended: the test suite replays it.
set -euo pipefail
cd "$(dirname "$0")/.."
MODE=${1:-fixed}
ONLY=${2:-}
JOBS=${JOBS:-$(nproc)}
FIXED_SEED=1
FIXED_RUNS=100000

PREFIX=()
if [ "$MODE" = fixed ]; then
  # Nothing here may depend on the clock or on where memory lies: no time limit decides
  # (a hang is an input still running after a minute), and the mutations that replay
  # compared values are off, because some of those values are addresses, which differ from
  # run to run. Where the system allows it, addresses are made fixed as well: the window
  # target's coverage depends on them (among others through the sanitizer's check of its
  # many polymorphic controls, whose fast path depends on where a class's tables lie).
  LIMITS=(-seed="$FIXED_SEED" -runs="$FIXED_RUNS" -timeout=60 -use_cmp=0)
  LABEL="$FIXED_RUNS runs"
  if setarch "$(uname -m)" -R true 2>/dev/null; then PREFIX=(setarch "$(uname -m)" -R); fi
elif [[ "$MODE" =~ ^[0-9]+$ ]]; then
  LIMITS=(-max_total_time="$MODE" -timeout=5)
  LABEL="${MODE}s"
else
  echo "usage: fuzz/run.sh [fixed|SECONDS] [TARGET]" >&2
  exit 2
fi

cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
      -DWQSIM_FUZZ=ON >/dev/null
cmake --build build-fuzz -j "$JOBS"

WORK=$(mktemp -d "${TMPDIR:-/tmp}/wqsim-fuzz.XXXXXX")
status=0
found=0
while read -r name globs; do
  [ -z "$name" ] || [[ "$name" == \#* ]] && continue
  [ -n "$ONLY" ] && [ "$ONLY" != "$name" ] && continue
  found=1
  # The seeds as one sorted list: libFuzzer takes them in this order, not in the order a
  # folder happens to list its files.
  # shellcheck disable=SC2086
  seeds=$(for s in $globs fuzz/seeds/"$name"/*; do if [ -f "$s" ]; then echo "$s"; fi; done | LC_ALL=C sort | paste -sd, -)
  if [ -z "$seeds" ]; then
    echo "fuzz_$name has no seeds" >&2
    status=1
    continue
  fi
  printf '%s' "$seeds" >"$WORK/$name.seeds"
  corpus=()
  if [ "$MODE" != fixed ]; then
    mkdir -p "$WORK/$name"
    corpus=("$WORK/$name")
  fi
  printf 'fuzz_%-14s %s ... ' "$name" "$LABEL"
  if "${PREFIX[@]}" build-fuzz/fuzz/fuzz_"$name" "${corpus[@]}" -seed_inputs=@"$WORK/$name.seeds" "${LIMITS[@]}" \
       -rss_limit_mb=2048 -max_len=65536 -dict=fuzz/json.dict -artifact_prefix="$WORK/$name-" \
       -print_final_stats=1 </dev/null >"$WORK/$name.log" 2>&1; then
    grep -Eo 'stat::number_of_executed_units: *[0-9]+' "$WORK/$name.log" | awk '{print $2 " runs, ok"}'
  else
    echo "FINDING"
    grep -E '^INFO: Seed:' "$WORK/$name.log" || true
    tail -n 40 "$WORK/$name.log"
    echo "Input and log kept in $WORK"
    status=1
  fi
done <fuzz/targets.txt
if [ -n "$ONLY" ] && [ $found -eq 0 ]; then
  echo "no fuzz target named $ONLY" >&2
  status=1
fi
[ $status -eq 0 ] && rm -rf "$WORK"
exit $status

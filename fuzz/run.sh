#!/usr/bin/env bash
# Builds the fuzz targets with clang (ASan + UBSan + libFuzzer) and runs each for a bounded
# time on seeds taken from data/ and tests/fixtures/. Any finding stops the script with a
# non-zero status and leaves the input that triggered it in the work folder it names.
#
#   fuzz/run.sh            # 10 s per target (what ./test runs)
#   fuzz/run.sh 600        # ten minutes per target
#   fuzz/run.sh 60 session # one target
set -euo pipefail
cd "$(dirname "$0")/.."
SECONDS_EACH=${1:-10}
ONLY=${2:-}
JOBS=${JOBS:-$(nproc)}

cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
      -DWQSIM_FUZZ=ON >/dev/null
cmake --build build-fuzz -j "$JOBS"

F=tests/fixtures
declare -A SEEDS=(
  [session]="$F/docs/*.wqsim"
  [pattern]="$F/docs/*.wqpat"
  [chemistry]="$F/docs/*.wqchem"
  [defaults]="$F/docs/*.wqdef"
  [calibration]="$F/docs/*.wqcal"
  [station]="$F/docs/*.wqstation"
  [catalogue]="data/VehiclePacks.json $F/packs/*.json"
  [numbers]="fuzz/seeds/numbers/*"
  [dist]="$F/dist/*.wqdist"
  [chem_template]="data/*.wqchem $F/chem/*.wqchem"
  [settings]="fuzz/seeds/settings/*"
  [claude_reply]="fuzz/seeds/claude_reply/*"
  [ai_answer]="fuzz/seeds/ai_answer/*"
)

WORK=$(mktemp -d "${TMPDIR:-/tmp}/wqsim-fuzz.XXXXXX")
status=0
for name in $(printf '%s\n' "${!SEEDS[@]}" | sort); do
  [ -n "$ONLY" ] && [ "$ONLY" != "$name" ] && continue
  corpus="$WORK/$name"
  mkdir -p "$corpus"
  # shellcheck disable=SC2086
  for s in ${SEEDS[$name]}; do [ -f "$s" ] && cp "$s" "$corpus/"; done
  printf 'fuzz_%-12s %3ss ... ' "$name" "$SECONDS_EACH"
  if build-fuzz/fuzz/fuzz_"$name" "$corpus" -max_total_time="$SECONDS_EACH" -timeout=5 -rss_limit_mb=2048 \
       -max_len=65536 -dict=fuzz/json.dict -artifact_prefix="$WORK/$name-" -print_final_stats=1 \
       >"$WORK/$name.log" 2>&1; then
    grep -Eo 'stat::number_of_executed_units: *[0-9]+' "$WORK/$name.log" | awk '{print $2 " runs, ok"}'
  else
    echo "FINDING"
    tail -n 40 "$WORK/$name.log"
    echo "Input and log kept in $WORK"
    status=1
  fi
done
[ $status -eq 0 ] && rm -rf "$WORK"
exit $status

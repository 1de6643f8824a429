#!/usr/bin/env bash
# Builds the libFuzzer targets with clang into their own folder and runs each
# for FUZZ_SECONDS seconds (default 60), starting from the checked-in seed
# corpus. New inputs go to <build>/corpus, crashes to <build>/artifacts; the
# checked-in corpus is never written to. Fails when any target finds a crash,
# a hang or a broken property.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-fuzz}
seconds=${FUZZ_SECONDS:-60}
jobs=${JOBS:-2}
targets=(fuzz_tag_reader fuzz_plan_parse fuzz_plan_round_trip fuzz_day_codes fuzz_plan_tool fuzz_sealed_plan)
targets+=(fuzz_xlsx)  # the workbook reader

CC=clang CXX=clang++ cmake -S . -B "$build" -DWAKANTO_BUILD_FUZZ=ON -DWAKANTO_BUILD_GUI=OFF \
  -DWAKANTO_BUILD_TESTS=OFF -DWAKANTO_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" -j "$jobs" --target "${targets[@]}"

mkdir -p "$build/artifacts" "$build/logs"
failed=0
for t in "${targets[@]}"; do
  mkdir -p "$build/corpus/$t"
  seeds=()
  [ -d "fuzz/corpus/$t" ] && seeds=("fuzz/corpus/$t")
  log="$build/logs/$t.log"
  # -timeout: an input that takes seconds is a hang worth reporting.
  if "$build/fuzz/$t" -max_total_time="$seconds" -timeout=10 -dict=fuzz/plan.dict \
      -print_final_stats=1 -artifact_prefix="$build/artifacts/$t-" \
      "$build/corpus/$t" "${seeds[@]}" >"$log" 2>&1; then
    result="no crash"
  else
    result="FAILED (see $log)"
    failed=1
  fi
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  printf '%-22s %12s executions in %ss, %s\n' "$t" "${runs:-?}" "$seconds" "$result"
done
exit $failed

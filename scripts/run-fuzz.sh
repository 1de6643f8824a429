#!/usr/bin/env bash
# Builds the libFuzzer targets in the sanitizer tree (clang; after
# scripts/test-asan.sh they are built already) and runs each
# for FUZZ_SECONDS seconds (default 60), JOBS of them at a time (default 2),
# starting from the checked-in seed corpus. New inputs go to <build>/corpus,
# crashes to <build>/artifacts; the checked-in corpus is never written to.
# One line per target as it ends; fails when any target finds a crash, a hang
# or a broken property.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-asan}
seconds=${FUZZ_SECONDS:-60}
jobs=${JOBS:-2}
targets=()
targets+=(fuzz_tag_reader fuzz_plan_parse fuzz_plan_round_trip fuzz_day_codes fuzz_plan_tool fuzz_sealed_plan)
targets+=(fuzz_csv)
targets+=(fuzz_safety_copy)
targets+=(fuzz_date_lists)
targets+=(fuzz_key_files)
targets+=(fuzz_xlsx)

bash scripts/configure-sanitizer-tree.sh "$build"
cmake --build "$build" -j "$jobs" --target "${targets[@]}"

mkdir -p "$build/artifacts" "$build/logs"

# Runs one target; its line goes out when it ends (short enough to be written
# whole beside another job's), its outcome to <build>/logs/<target>.failed.
run_target() {
  local t=$1 log="$build/logs/$1.log" dict=fuzz/plan.dict result seeds=()
  mkdir -p "$build/corpus/$t"
  [ -d "fuzz/corpus/$t" ] && seeds=("fuzz/corpus/$t")
  [ -f "fuzz/$t.dict" ] && dict="fuzz/$t.dict"
  # -timeout: an input that takes seconds is a hang worth reporting.
  if "$build/fuzz/$t" -max_total_time="$seconds" -timeout=10 -dict="$dict" \
      -print_final_stats=1 -artifact_prefix="$build/artifacts/$t-" \
      "$build/corpus/$t" "${seeds[@]}" >"$log" 2>&1; then
    result="no crash"
  else
    result="FAILED (see $log)"
    touch "$build/logs/$t.failed"
  fi
  local runs
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  printf '%-22s %12s executions in %ss, %s\n' "$t" "${runs:-?}" "$seconds" "$result"
}

for t in "${targets[@]}"; do rm -f "$build/logs/$t.failed"; done
for t in "${targets[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n || true; done
  run_target "$t" &
done
wait
failed=0
for t in "${targets[@]}"; do if [ -e "$build/logs/$t.failed" ]; then failed=1; fi; done
exit $failed

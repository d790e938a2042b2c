#!/usr/bin/env bash
# Builds the fuzz targets (preset `fuzz`, clang) and runs each of them for
# SECONDS seconds on a copy of its seed corpus, so that the repository is not
# written. Fails when a target finds a crash, a hang (10 s on one input), a
# leak or a sanitizer report; what it found is kept in the work directory.
#
#   fuzz/run.sh SECONDS [TARGET...]          e.g. fuzz/run.sh 60
#   FUZZ_JOBS=4 fuzz/run.sh 1800 vxmend      four processes on one target
#   FUZZ_WORK=/tmp/fz fuzz/run.sh 600        keep the grown corpora there (without
#                                            it the work directory is removed when
#                                            nothing was found)
#
# Targets: dayfile vxshow vxmend vxsite varnox vxtab_results vxtab_auto autoscale sao
# sao_xml (all when none is named).
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:?usage: fuzz/run.sh SECONDS [TARGET...]}
shift
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(dayfile vxshow vxmend vxsite varnox vxtab_results vxtab_auto autoscale sao sao_xml)
jobs=${FUZZ_JOBS:-1}

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j"$(nproc)" >/dev/null

keep=${FUZZ_WORK:+yes}
work=${FUZZ_WORK:-$(mktemp -d /tmp/vxfuzz-run-XXXXXX)}
mkdir -p "$work"
echo "fuzz: $seconds s per target, $jobs process(es) each, work directory $work"

failed=()
for t in "${targets[@]}"; do
  bin="build-fuzz/fuzz/fuzz_$t"
  [ -x "$bin" ] || { echo "fuzz: no target $t" >&2; exit 2; }
  corpus="$work/corpus-$t"
  found="$work/found-$t"
  mkdir -p "$corpus" "$found"
  cp fuzz/corpus/"$t"/* "$corpus"/
  log="$work/$t.log"
  dict=()
  case "$t" in
    dayfile | vxtab_* | sao) ;;
    sao_xml) dict=(-dict=fuzz/sao_xml.dict) ;;
    *) dict=(-dict=fuzz/keys.dict) ;;
  esac
  status=0
  if [ "$jobs" -gt 1 ]; then
    # Fork mode: one stat line for all processes; a finding ends the run.
    "$bin" "${dict[@]}" -fork="$jobs" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
      -artifact_prefix="$found/" -print_final_stats=1 "$corpus" >"$log" 2>&1 || status=$?
  else
    "$bin" "${dict[@]}" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
      -artifact_prefix="$found/" -print_final_stats=1 "$corpus" >"$log" 2>&1 || status=$?
  fi
  if [ "$jobs" -gt 1 ]; then
    execs=$(grep -Eo '^#[0-9]+' "$log" | tail -1 | tr -d '#')
  else
    execs=$(grep -Eo 'stat::number_of_executed_units: *[0-9]+' "$log" | grep -Eo '[0-9]+$' || true)
  fi
  execs=${execs:-0}
  cov=$(grep -Eo 'cov: [0-9]+' "$log" | tail -1 | grep -Eo '[0-9]+' || echo 0)
  echo "fuzz_$t: $execs runs in $seconds s ($((execs / seconds)) per s), coverage $cov," \
       "corpus $(ls "$corpus" | wc -l) inputs"
  if [ "$status" -ne 0 ] || [ -n "$(ls -A "$found")" ]; then
    echo "fuzz_$t FAILED (status $status): see $log and $found" >&2
    grep -E 'ERROR|SUMMARY|runtime error' "$log" | head -20 >&2 || true
    failed+=("$t")
  fi
done

ran=${#targets[@]}
bad=${#failed[@]}
echo "fuzz: $((ran - bad)) passed, $bad failed"
if [ "$bad" -ne 0 ]; then
  echo "fuzz: findings are kept in $work" >&2
  exit 1
fi
# A work directory of our own is removed when nothing was found.
[ -n "$keep" ] || rm -rf "$work"

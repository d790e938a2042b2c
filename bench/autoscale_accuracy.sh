#!/usr/bin/env bash
# The autoscaler's accuracy: makes a normal and a busy synthetic month with
# vxsynth, and a normal and a busy month from the autoscaler's own ionosphere
# model (other layer shapes, noise and interference), runs vxauto on each and
# scores its CSV against the truth.
#
#   bench/autoscale_accuracy.sh [BUILD-DIR] [DAYS]     (default: build, 30)
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${1:-build}")
days=${2:-30}
for p in "$build/bin/vxsynth" "$build/bin/vxauto" "$build/bench/autoscale_score" "$build/bench/autoscale_model"; do
  [ -x "$p" ] || { echo "no $p: build first (cmake --build --preset default)" >&2; exit 1; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

month() {
  local name=$1
  shift
  mkdir -p "$work/$name"
  (cd "$work/$name" && "$@")
  (cd "$work/$name" && "$build/bin/vxauto" JUN93 --csv vxauto.csv)
  "$build/bench/autoscale_score" "$work/$name/truth.csv" "$work/$name/vxauto.csv" "### $name"
  echo
}

month "vxsynth, normal month" "$build/bin/vxsynth" JUN93 --days "$days" --truth truth.csv
month "vxsynth, busy month" "$build/bin/vxsynth" JUN93 --days "$days" --busy --truth truth.csv
month "own model, normal month" "$build/bench/autoscale_model" . JUN93 "$days" --truth truth.csv
month "own model, busy month" "$build/bench/autoscale_model" . JUN93 "$days" --busy --truth truth.csv

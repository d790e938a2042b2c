#!/usr/bin/env bash
# The autoscaler's accuracy on each of the three ionosphere models, each
# apart: vxsynth (the generator the autoscaler was built on), autoscale_model
# (parabolic layers whose densities add) and ah_model (Chapman and Epstein
# layers, both waves from the Appleton-Hartree group index, absorption, Es
# sheets, spread F). For each a normal and a busy month is made, vxauto
# scales it, and the CSV is scored against the truth (bench/score.h tells
# the figures); with PLOT-DIR, each model's confidence plot (both months) is
# written there as autoscaling-confidence-MODEL.png.
#
#   bench/autoscale_accuracy.sh [BUILD-DIR] [DAYS] [PLOT-DIR]     (default: build, 30)
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${1:-build}")
days=${2:-30}
plots=${3:-}
for p in "$build/bin/vxsynth" "$build/bin/vxauto" "$build/bench/autoscale_score" \
  "$build/bench/autoscale_model" "$build/bench/ah_model"; do
  [ -x "$p" ] || { echo "no $p: build first (cmake --build --preset default)" >&2; exit 1; }
done
[ -z "$plots" ] || { mkdir -p "$plots"; plots=$(realpath "$plots"); }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# make NAME COMMAND...: the month in $work/NAME, scaled by vxauto.
make_month() {
  local name=$1
  shift
  mkdir -p "$work/$name"
  (cd "$work/$name" && "$@" >/dev/null)
  (cd "$work/$name" && "$build/bin/vxauto" JUN93 --csv vxauto.csv)
}

# model NAME TITLE NORMAL-COMMAND...: the model's normal and busy month
# (the busy one with --busy added), each scored apart, and its plot.
model() {
  local name=$1 title=$2
  shift 2
  make_month "$name-normal" "$@"
  make_month "$name-busy" "$@" --busy
  local plot=()
  [ -z "$plots" ] || plot=(--plot "$plots/autoscaling-confidence-$name.png" --title "$title")
  echo "## $title"
  echo
  "$build/bench/autoscale_score" "${plot[@]}" \
    "$work/$name-normal/truth.csv" "$work/$name-normal/vxauto.csv" "### $title, normal month" \
    "$work/$name-busy/truth.csv" "$work/$name-busy/vxauto.csv" "### $title, busy month"
}

model vxsynth "vxsynth" "$build/bin/vxsynth" JUN93 --days "$days" --truth truth.csv
model autoscale_model "autoscale_model (parabolic layers)" \
  "$build/bench/autoscale_model" . JUN93 "$days" --truth truth.csv
model ah_model "ah_model (Appleton-Hartree)" "$build/bench/ah_model" . JUN93 "$days" --truth truth.csv

#!/usr/bin/env bash
# Makes the pictures of one ionogram of each ionosphere model for
# docs/autoscaling.md, with the autoscaler's traces drawn over the echoes
# (build/bench/autoscale_picture): vxsynth's noon of 5 June, the second
# model's noon of its first day, and from the Appleton-Hartree model a busy
# noon (E, F1 and F2 traces, both waves, an Es sheet whose trace comes out of
# the E cusp) and a night of spread F.
#
#   docs/make-model-pictures.sh [BUILD_DIR [OUT_DIR]]      (default: build, docs)
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="$(cd "${1:-$here/../build}" && pwd)"
out="$(mkdir -p "${2:-$here}" && cd "${2:-$here}" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/s" "$work/m" "$work/a" "$work/b"
"$build/bin/vxsynth" --dir "$work/s" JUN93.05 >/dev/null
"$build/bench/autoscale_model" "$work/m" JUN93 1 --truth "$work/m/truth.csv"
"$build/bench/ah_model" "$work/a" JUN93 1 --truth "$work/a/truth.csv"
"$build/bench/ah_model" "$work/b" JUN93 1 --busy --truth "$work/b/truth.csv"
(cd "$work/s" && "$build/bench/autoscale_picture" JUN93.05 49 "$out/model-vxsynth.png")
(cd "$work/m" && "$build/bench/autoscale_picture" JUN93.01 49 "$out/model-autoscale_model.png")
(cd "$work/b" && "$build/bench/autoscale_picture" JUN93.01 48 "$out/model-ah_model-noon.png")
(cd "$work/b" && "$build/bench/autoscale_picture" JUN93.01 11 "$out/model-ah_model-night.png")
(cd "$work/a" && "$build/bench/autoscale_picture" JUN93.01 41 "$out/model-ah_model-morning.png")

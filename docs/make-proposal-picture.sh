#!/usr/bin/env bash
# Makes the picture of varnox --auto's proposal for docs/scaling.md with the
# programs themselves: vxsynth writes day 5 of the bundled sample month
# (JUN93.05, station 1, byte for byte build/sample's), varnox --auto shows its
# ionogram 45 (11:00) headless with the autoscaler's cursors, and Down alone
# accepts them. The snapshot before the
# Down becomes the picture; the results table the run writes is kept beside it.
#
#   docs/make-proposal-picture.sh [BIN_DIR [OUT_DIR]]
#
# BIN_DIR holds vxsynth and varnox (default: build/bin), OUT_DIR receives
# proposal-example.png and proposal-example.dat (default: docs). When faketime
# is installed, the date of scaling in the table is pinned to 7 March 1996.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
bin="$(cd "${1:-$here/../build/bin}" && pwd)"
out="$(mkdir -p "${2:-$here}" && cd "${2:-$here}" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

"$bin/vxsynth" --dir "$work" JUN93.05 >/dev/null

# Keys in the headless convention: Return as a line end, an extended key as a
# zero byte and its scan code.
DOWN=80
{
  printf '45\n'                      # ionogram 45, 11:00, with the proposal
  printf "\\0\\$(printf '%03o' $DOWN)" # accept it: the row is written
  printf '\033qn'                    # leave the picture, the file, the program
} >"$work/keys"

run=()
command -v faketime >/dev/null 2>&1 && run=(faketime "1996-03-07 10:00:00")
(cd "$work" && VARNOX_DISPLAY=headless VARNOX_SNAPSHOT="$work" \
  ASAN_OPTIONS=verify_asan_link_order=0 "${run[@]}" "$bin/varnox" --auto JUN93.05 <keys >screen.txt)

first="$(ls "$work"/screen-*.png | sort | head -n 1)"
cp "$first" "$out/proposal-example.png"
cp "$work/VARNOX.DAT" "$out/proposal-example.dat"
echo "wrote $out/proposal-example.png and $out/proposal-example.dat"

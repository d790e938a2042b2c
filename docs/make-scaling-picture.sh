#!/usr/bin/env bash
# Makes the picture of a scaled ionogram for docs/scaling.md with the programs
# themselves: vxsynth writes day 5 of the bundled sample month (JUN93.05,
# station 1, byte for byte build/sample's), varnox shows its ionogram 49
# (12:00) headless while a key script places all seven cursors, and the
# snapshot of the screen with all of them, before Down saves the row, becomes
# the picture. The results table the run writes is kept beside it.
#
#   docs/make-scaling-picture.sh [BIN_DIR [OUT_DIR]]
#
# BIN_DIR holds vxsynth and varnox (default: build/bin), OUT_DIR receives
# scaling-example.png and scaling-example.dat (default: docs). When faketime is
# installed, the date of scaling in the table is pinned to 7 March 1996.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
bin="$(cd "${1:-$here/../build/bin}" && pwd)"
out="$(mkdir -p "${2:-$here}" && cd "${2:-$here}" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

"$bin/vxsynth" --dir "$work" JUN93.05 >/dev/null

# Keys in the headless convention: a character as itself, Return as a line
# end, an extended key as a zero byte and its scan code.
ext() { printf "\\0\\$(printf '%03o' "$1")"; }
times() { local n=$1; shift; for ((i = 0; i < n; i++)); do "$@"; done; }
F1=59 F2=60 F3=61 F5=63 F6=64 F7=65 LEFT=75 RIGHT=77 DOWN=80 CTRL_LEFT=115 CTRL_RIGHT=116
{
  printf '49\n'                                          # ionogram 49, 12:00
  ext $F1; times 3 ext $CTRL_RIGHT; times 2 ext $RIGHT   # foE onto the E trace's edge
  ext $F2; times 2 ext $CTRL_RIGHT                       # foF onto the F trace's edge
  ext $F3; times 7 ext $CTRL_RIGHT                       # fmin at the lowest echoes
  ext $F5; times 4 ext $RIGHT                            # h1 on the E trace's foot
  ext $F6; times 10 ext $RIGHT                           # H2 on the F trace's foot
  ext $F7; times 2 ext $LEFT                             # the curve against the F trace
  ext $F2                                                # foF current again
  ext $DOWN                                              # save the row
  printf '\033qn'                                        # leave the picture, the file, the program
} >"$work/keys"

run=()
command -v faketime >/dev/null 2>&1 && run=(faketime "1996-03-07 10:00:00")
(cd "$work" && VARNOX_DISPLAY=headless VARNOX_SNAPSHOT="$work" \
  ASAN_OPTIONS=verify_asan_link_order=0 "${run[@]}" "$bin/varnox" JUN93.05 <keys >screen.txt)

# The snapshot taken while the Down that saves the row was awaited: the
# ionogram with every cursor placed.
last="$(ls "$work"/screen-*.png | sort | tail -n 2 | head -n 1)"
cp "$last" "$out/scaling-example.png"
cp "$work/VARNOX.DAT" "$out/scaling-example.dat"
echo "wrote $out/scaling-example.png and $out/scaling-example.dat"

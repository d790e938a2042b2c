#!/usr/bin/env bash
# Regenerates the seed corpora of the fuzz targets in fuzz/corpus/<target>/
# from vxsynth: a few small day files, intact and damaged, each joined to a
# mode byte and a key script as the targets split their input (see
# fuzz_support.h). Regression inputs (regress-*) are kept as they are.
#
#   fuzz/make_corpus.sh [DIR-WITH-VXSYNTH]     (default: build/bin)
set -euo pipefail
cd "$(dirname "$0")/.."
bin=${1:-build/bin}
synth="$bin/vxsynth"
[ -x "$synth" ] || { echo "no vxsynth in $bin: build first (cmake --build build)" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Day files: NAME then vxsynth options. All are June 1993; the file is made
# under its own name and read back from there.
day() {
  local name=$1 file=$2
  shift 2
  mkdir -p "$work/$name"
  "$synth" --dir "$work/$name" --seed 7 "$@" "$file" >/dev/null
  mv "$work/$name/$file" "$work/$name.day"
}
day intact JUN93.01 --count 3 --clean
day halfcols JUN93.01 --count 3 --clean --half 2
day height32 JUN93.02 --count 2 --clean --height 32
day noisy JUN93.01 --count 2 --start 12:00
day offset JUN93.01 --count 2 --clean --offset 132
day station JUN93.01 --count 2 --clean --station 6 --offset 45
day lost JUN93.01 --count 4 --clean --lose 700:7
day inserted JUN93.01 --count 4 --clean --insert 300:5
day truncated JUN93.01 --count 3 --clean --truncate 1000
day baddate JUN93.01 --count 3 --clean --header-day 9
day backwards JUN93.01 --count 4 --clean --interval 30 --backwards 3
day duplicate JUN93.01 --count 3 --clean --duplicate 2
day empty JUN93.01 --count 1 --clean --fset fnum=0 --truncate 16
day overcount JUN93.01 --count 2 --clean --fset fnum=40
day negsize JUN93.01 --count 3 --clean --set 2:isize=-1
day bigsize JUN93.01 --count 2 --clean --set 1:isize=2000
day zeroheight JUN93.01 --count 2 --clean --set 1:iheight=0
day zeronum JUN93.01 --count 3 --clean --set 1:inum=0
day nextday JUN93.02 --count 2 --clean --start 06:00
day prevday JUN93.03 --count 2 --clean --start 18:00

# A short help file in DOS text, ending its shown part at a line with "|".
printf '  VARNOX  -  help\r\n  Start:   varnox DAYFILE [OFFSET]\r\n| end of the help\r\nnot shown\r\n' \
  >"$work/help.day"
head -c 200 analysis/varnox.hlp >"$work/helpcut.day"

# seed TARGET NAME MODE KEYS DAY...: the mode byte (decimal), the key script
# (printf escapes) and the day files, joined by the separator.
seed() {
  local target=$1 name=$2 mode=$3 keys=$4
  shift 4
  local out="fuzz/corpus/$target/$name"
  mkdir -p "fuzz/corpus/$target"
  {
    printf "\\x$(printf %02x "$mode")"
    printf "$keys"
    for d in "$@"; do
      printf '#VXDAY#'
      cat "$work/$d.day"
    done
  } >"$out"
}

# Plain day files for the header walk and echo decoder.
mkdir -p fuzz/corpus/dayfile
for d in intact halfcols height32 noisy lost truncated negsize zeroheight; do
  cp "$work/$d.day" "fuzz/corpus/dayfile/$d"
done

# vxshow: listing with Return to the next days; the month check.
seed vxshow list-intact 0 '\n\n\n' intact
seed vxshow list-three 0 '\n\n\n\n' intact nextday prevday
seed vxshow list-lost 0 '\n' lost
seed vxshow list-negsize 0 'x' negsize
seed vxshow month-three 1 '' intact lost truncated
seed vxshow month-damaged 1 '' backwards overcount empty
seed vxshow month-dup 1 '' duplicate zeronum
seed vxshow typed-day 2 'JUN93.02\n\n\n' intact nextday prevday
seed vxshow typed-month 2 'jun93\n' intact lost
seed vxshow typed-odd 2 'JUN93.-3\n\n\n\n' intact

# vxmend: the six command lines.
seed vxmend search-intact 0 '' intact
seed vxmend search-lost 0 '' lost
seed vxmend write-inserted 1 '1' inserted
seed vxmend write-lost 1 '1' lost
seed vxmend write-negsize 1 '1' negsize
seed vxmend trust3-backwards 2 '\n1' backwards
seed vxmend default-baddate 3 '\n\n' baddate
seed vxmend default-truncated 3 '\n' truncated
seed vxmend writekeys-duplicate 4 '\n1' duplicate
seed vxmend month-three 5 '' intact lost baddate
seed vxmend month-odd 5 '' overcount bigsize zeronum
seed vxmend month-write 6 '' lost inserted
seed vxmend month-shortext 7 '' intact truncated

# vxsite: list, site, offset, both; the closing question and a second month.
seed vxsite list 0 'n' intact station
seed vxsite site 1 'n' intact offset empty
seed vxsite offset 2 'n' station truncated
seed vxsite both 3 'yJUN93\n5\nn' intact nextday
seed vxsite empty-first 1 'n' empty intact

# varnox: Return for ionogram 1, steps, a typed number, day steps, the end.
# Scan codes: Down 80, Up 72, End 79, Home 71, PageDown 81, PageUp 73,
# Ctrl+End 117, Ctrl+Home 119, Ctrl+PageDown 118, Ctrl+Delete 147,
# Ctrl+Insert 146.
nav='\n\x00\x50\x00\x50\x00\x4f\x00\x47\x00\x51\x00\x49\x1b2\nq\x00\x51'
seed varnox steps-intact 0 "$nav" intact
seed varnox steps-noisy 0 "$nav" noisy
seed varnox days 0 '\n\x00\x75\x00\x77\x00\x93\x00\x92\x00\x76\x00\x84\x1bqn' intact nextday prevday
seed varnox offset-arg 7 '\n\x00\x50\rr\x1b3\nqn' offset
seed varnox ega-half 2 '\n\x00\x50\x00\x50\x1bqn' halfcols
seed varnox height32 0 '\n\x00\x50\x1bqn' height32
seed varnox lost 0 '\n\x00\x50\x00\x50\x00\x50\x00\x50\x1bqn' lost
seed varnox zeroheight 0 '\n\x00\x50\x1bqn' zeroheight
seed varnox bigsize 0 '2\n\x00\x48\x1bqn' bigsize
seed varnox negsize 0 '\n\x00\x50\x00\x50\x00\x4f\x1bqn' negsize
seed varnox empty-then-next 0 '\x00\x51\n\x1bqn' empty nextday
seed varnox zeronum 0 '\n\x00\x4f\x1bqn' zeronum

# The scaling: F1..F7 select cursors (scan codes 59..65), Left 75, Right 77,
# Ctrl+Left 115, Ctrl+Right 116, F10 68 the save flag, F12 134 save now,
# letters qualify, Space the next cursor, Ctrl+O 15 the offset, Ctrl+D 4 the
# scan delay, Ctrl+G 7 the gyrofrequency, Ctrl+L 12 the list, 0xE0 a Shift key.
seed varnox scale-fof 0 '\n\x00\x3c\x00\x4d\x00\x4dA\x00\x50\x00\x50\x1bqn' intact
seed varnox scale-all 0 '\n\x00\x3b\x00\x3c\x00\x3d\x00\x3e\x00\x3f\x00\x40\x00\x41 \x00\x74\x00\x73\x0c\x00\x86\x00\x50\x1bqn' intact
seed varnox scale-dialogues 0 '\n\x00\x3c\x0f40\n\x04\x35\n\x07\x31.2\n\x00\x44\x00\x44\xe0\x50\x00\x48\x1bqn' noisy
seed varnox scale-letters 0 '\n\x00\x3fUD\x08\x00\x4b\x00\x40BX\x00\x4f\x00\x77\x1bqn' intact nextday prevday
# The help file (mode bit 2: "?" as the argument, the name typed).
seed varnox help 4 'JUN93.02\n\n\x00\x50\x1bqn' intact nextday prevday help
seed varnox help-cut 4 'JUN93.02\n\x1bqn' intact nextday prevday helpcut
seed varnox scale-ega 2 '\n\x00\x3b\x00\x4d\x00\x41\x00\x4b\x00\x86\x00\x50\x00\x50\x1bqn' halfcols

# autoscale: a day, a month, damaged days, and a CSV that cannot be written.
seed autoscale day-noisy 0 '' noisy
seed autoscale day-lost 0 '' lost
seed autoscale month-three 1 '' intact lost truncated
seed autoscale month-odd 1 '' bigsize negsize zeroheight
seed autoscale unwritable 2 '' offset
seed autoscale month-half 1 '' halfcols height32 station

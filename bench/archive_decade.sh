#!/bin/bash
# A station-decade through vxauto --archive, timed against vxmend's check of
# the same day files.
#
#   bench/archive_decade.sh [BUILD [DATA]]
#
# BUILD is the build folder (default build), DATA where the archive is made
# once and kept (default /tmp/archive-bench-decade; about 0.9 GB): ten years,
# 1990 to 1999, of one station, a folder a year (DATA/root/1990/JAN90.01 ...),
# vxsynth's days with an ionogram every 15 minutes (96 a day, about 350,000
# in all). The day files come into the page cache first (cat); then, each
# once, in turn:
#   vxmend MONTH       for every month, one after the other (the station's check)
#   vxauto --archive   the whole archive into a fresh folder, on every core
#   vxauto --archive   again: every month up to date and skipped
#   vxauto --archive --sao   into a fresh folder, with the SAO and XML records
#   vxtab --archive    every month's tables, then with the plots too
# and prints the wall times, the ionograms a second and the ratios to vxmend.
set -euo pipefail

build=${1:-build}
data=${2:-/tmp/archive-bench-decade}
bin=$(cd "$build/bin" && pwd)
root=$data/root
scratch=$data/scratch

now() { date +%s.%N; }
seconds() { awk -v a="$1" -v b="$2" 'BEGIN { print b - a }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { print a / b }'; }

if [ ! -f "$data/made" ]; then
  need_kb=$((1100 * 1024))
  free_kb=$(df -Pk "$(dirname "$data")" | awk 'NR == 2 { print $4 }')
  if [ "$free_kb" -lt "$need_kb" ]; then
    echo "archive_decade: $(dirname "$data") has $((free_kb / 1024)) MB free, the archive needs about 1100 MB" >&2
    exit 1
  fi
  echo "making the archive in $root (once) ..."
  rm -rf "$root"
  for year in $(seq 1990 1999); do
    yy=${year:2:2}
    for month in JAN FEB MAR APR MAY JUN JUL AUG SEP OCT NOV DEC; do
      "$bin/vxsynth" --dir "$root/$year" --seed "$year" "$month$yy" >/dev/null
    done
  done
  touch "$data/made"
fi

months=$(find "$root" -name '???[0-9][0-9].01' | wc -l)
days=$(find "$root" -name '???[0-9][0-9].[0-3][0-9]' | wc -l)
bytes=$(du -sb "$root" | cut -f1)
ionograms=$((days * 96))
cores=$(nproc)
echo "archive: $months months, $days day files, $ionograms ionograms, $((bytes / 1000000)) MB, $cores cores"

cat "$root"/*/* >/dev/null  # into the page cache

rm -rf "$scratch" && mkdir -p "$scratch"
start=$(now)
for folder in "$root"/*/; do
  for first in "$folder"???[0-9][0-9].01; do
    month=$(basename "$first" .01)
    (cd "$scratch" && VARNOX_DISPLAY=headless "$bin/vxmend" "$folder$month" </dev/null >/dev/null)
  done
done
mend=$(seconds "$start" "$(now)")

# The peak memory of a run, where GNU time is there to tell it.
peak=""
rm -rf "$data/out"
start=$(now)
if [ -x /usr/bin/time ]; then
  /usr/bin/time -f %M -o "$scratch/peak" "$bin/vxauto" --archive "$root" --out "$data/out" 2>/dev/null
  peak=$(cat "$scratch/peak")
else
  "$bin/vxauto" --archive "$root" --out "$data/out" 2>/dev/null
fi
auto=$(seconds "$start" "$(now)")

start=$(now)
"$bin/vxauto" --archive "$root" --out "$data/out" 2>/dev/null
again=$(seconds "$start" "$(now)")

rm -rf "$data/out-sao"
start=$(now)
"$bin/vxauto" --archive "$root" --out "$data/out-sao" --sao 2>/dev/null
sao=$(seconds "$start" "$(now)")

rm -rf "$data/products"
start=$(now)
"$bin/vxtab" --archive "$data/out" --out "$data/products" --root "$root" --no-plots 2>/dev/null
tables=$(seconds "$start" "$(now)")

rm -rf "$data/products"
start=$(now)
"$bin/vxtab" --archive "$data/out" --out "$data/products" --root "$root" 2>/dev/null
plots=$(seconds "$start" "$(now)")

printf 'vxmend MONTH, each month in turn:    %8.2f s\n' "$mend"
printf 'vxauto --archive:                    %8.2f s  %6.0f ionograms/s  %5.1f times vxmend\n' \
  "$auto" "$(ratio "$ionograms" "$auto")" "$(ratio "$auto" "$mend")"
[ -n "$peak" ] && printf 'vxauto --archive, peak memory:       %8.1f MiB\n' "$(ratio "$peak" 1024)"
printf 'vxauto --archive, all up to date:    %8.2f s  %5.2f times vxmend\n' \
  "$again" "$(ratio "$again" "$mend")"
printf 'vxauto --archive --sao:              %8.2f s  %6.0f ionograms/s  %5.1f times vxmend\n' \
  "$sao" "$(ratio "$ionograms" "$sao")" "$(ratio "$sao" "$mend")"
printf 'vxtab --archive --no-plots:          %8.2f s  %5.1f times vxmend\n' \
  "$tables" "$(ratio "$tables" "$mend")"
printf 'vxtab --archive, with the plots:     %8.2f s  %5.1f times vxmend\n' \
  "$plots" "$(ratio "$plots" "$mend")"
printf 'goal: a station-decade in under 600 s on 15 cores\n'

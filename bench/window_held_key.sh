#!/usr/bin/env bash
# How fast a held Down key steps in the window: runs build/bin/vxpicture (each
# Down is one step) in the window under a virtual X server, holds Down for a few
# seconds and counts the steps the program took. The window repeats a held key
# once for every frame shown, after half a second, and never queues repeats, so
# at 60 frames a second a hold of S seconds gives about 1 + (S - 0.5) * 60.
#
#   bench/window_held_key.sh [build-dir] [seconds]
set -euo pipefail
build=${1:-build}
hold=${2:-3}
for c in Xvfb xdotool; do
  command -v "$c" >/dev/null || { echo "$c is not installed (packages xvfb, xdotool)"; exit 1; }
done
prog=$(realpath "$build/bin/vxpicture")
work=$(mktemp -d)
trap 'kill "${app:-}" "${xvfb:-}" 2>/dev/null || true; rm -rf "$work"' EXIT

exec 3<> "$work/displayfd"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 100); do [ -s "$work/displayfd" ] && break; sleep 0.1; done
export DISPLAY=":$(head -1 "$work/displayfd")"

(cd "$work" && VARNOX_DISPLAY=window SDL_AUDIODRIVER=dummy "$prog" </dev/null >/dev/null 2>&1) &
app=$!
win=""
for _ in $(seq 100); do win=$(xdotool search --name '^vxpicture$' 2>/dev/null | head -1) && [ -n "$win" ] && break; sleep 0.1; done
[ -n "$win" ] || { echo "no window"; exit 1; }
xdotool windowfocus "$win"
xdotool key space
sleep 0.5
xdotool keydown Down
sleep "$hold"
xdotool keyup Down
sleep 0.3
xdotool key Escape
wait "$app" || true
steps=$(grep -c '^0 80 ' "$work/keys.log" || true)
echo "held Down for ${hold} s: ${steps} steps ($(awk -v s="$steps" -v h="$hold" 'BEGIN{printf "%.1f", (s-1)/(h-0.5)}') a second after the repeat delay)"

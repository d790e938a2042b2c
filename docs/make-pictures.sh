#!/usr/bin/env bash
# Makes every picture that README.md and docs/ show, with the programs of a
# build and the bundled sample month (build/sample, JUN93):
#
#   scaling-example.png/.dat   varnox, cursors placed by keys (make-scaling-picture.sh)
#   proposal-example.png/.dat  varnox --auto, a proposal accepted (make-proposal-picture.sh)
#   month-varnox-auto.png      the month's work: varnox --auto in its window, a proposal
#                              accepted with Down, F8 showing the fitted traces
#   vxtab-day.png, vxtab-month.png
#                              vxtab's plots of the month after vxauto JUN93 and a
#                              morning of day 5 checked with varnox --auto
#   window.png                 the window resized to 1100 x 700 (smooth scaling)
#   terminal-sixel.png         xterm -ti vt340, 80 x 24 cells
#   terminal-kitty.png         kitty, 80 x 24 cells (skipped when kitty is not installed)
#   terminal-text-80x24.png    the text picture in xterm, 80 x 24 cells
#   terminal-text-200x60.png   the text picture of varnox run inside tmux, 200 x 60 cells
#   model-*.png                one ionogram of each ionosphere model with the traces
#                              found (make-model-pictures.sh; needs the benchmarks'
#                              build, skipped without it)
#
#   docs/make-pictures.sh [BUILD_DIR [OUT_DIR]]          (default: build, docs)
#
# Run it after the build (`cmake --build --preset default`). It needs Xvfb,
# xdotool, ImageMagick and xterm (tools/install-deps.sh test installs them),
# tmux for the text picture in tmux, and kitty for the kitty picture. Every
# screenshot is taken once the terminal or window has stopped changing, and
# written without time stamps, so a picture that did not change is byte for
# byte the file it was.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="$(cd "${1:-$here/../build}" && pwd)"
out="$(mkdir -p "${2:-$here}" && cd "${2:-$here}" && pwd)"
bin="$build/bin"
sample="$build/sample"
for tool in Xvfb xdotool import convert xterm; do
  command -v "$tool" >/dev/null || {
    echo "make-pictures: $tool is not installed (tools/install-deps.sh test installs it)" >&2
    exit 1
  }
done
[ -x "$bin/varnox" ] && [ -f "$sample/JUN93.05" ] || {
  echo "make-pictures: no programs or sample month in $build: build first" >&2
  exit 1
}

work="$(mktemp -d /tmp/vx-pictures.XXXXXX)"
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  [ -z "${tmux_socket:-}" ] || tmux -S "$tmux_socket" kill-server 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# The date of scaling in the results tables, pinned where faketime is there.
pinned=()
command -v faketime >/dev/null 2>&1 && pinned=(faketime "1996-03-07 10:00:00")

# Key scripts in the headless convention: a character as itself, Return as a
# line end, an extended key as a zero byte and its scan code.
ext() { printf "\\0\\$(printf '%03o' "$1")"; }
DOWN=80 F2=60 CTRL_LEFT=115

# --- Headless pictures of one ionogram.
bash "$here/make-scaling-picture.sh" "$bin" "$out"
bash "$here/make-proposal-picture.sh" "$bin" "$out"

# --- The month as a station does it: vxauto, varnox --auto on a morning of
# day 5 (the 12 proposals from 09:00 to 11:45 accepted with Down, 09:30's
# foF2 corrected first as the README shows), vxtab.
month="$work/month"
mkdir -p "$month"
cp "$sample"/JUN93.[0-3][0-9] "$month/"
(cd "$month" && "$bin/vxauto" JUN93)
{
  printf '37\n'                                  # 09:00
  ext $DOWN; ext $DOWN                           # accept 09:00 and 09:15
  ext $F2; ext $CTRL_LEFT; ext $CTRL_LEFT        # 09:30: foF 16 columns down, onto the cusp
  for _ in $(seq 10); do ext $DOWN; done         # accept it, and each proposal to 11:45
  printf '\033qn'                                # leave the picture, the file, the program
} >"$work/morning.keys"
(cd "$month" && VARNOX_DISPLAY=headless "${pinned[@]}" "$bin/varnox" --auto JUN93.05 \
  <"$work/morning.keys" >/dev/null)
(cd "$month" && "$bin/vxtab" JUN93 >/dev/null)
cp "$month/JUN93-05.png" "$out/vxtab-day.png"
cp "$month/JUN93.png" "$out/vxtab-month.png"
echo "wrote $out/vxtab-day.png and $out/vxtab-month.png"

# --- Screens under a virtual X server.
xfd="$work/displayfd"
: >"$xfd"
exec 3<>"$xfd"
Xvfb -displayfd 3 -screen 0 1366x800x24 -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 100); do [ -s "$xfd" ] && break; sleep 0.1; done
exec 3>&-
export DISPLAY=":$(head -n 1 "$xfd")"
for _ in $(seq 100); do xdotool getmouselocation >/dev/null 2>&1 && break; sleep 0.1; done

# The first window of a class or name (xdotool search ARGS), waited for.
find_window() {
  local w=""
  for _ in $(seq 150); do
    w="$(xdotool search --onlyvisible "$@" 2>/dev/null | head -n 1)" && [ -n "$w" ] && break
    sleep 0.1
  done
  [ -n "$w" ] || { echo "make-pictures: no window ($*)" >&2; return 1; }
  echo "$w"
}
# Waits until a file exists.
wait_for() {
  for _ in $(seq 200); do [ -e "$1" ] && return 0; sleep 0.1; done
  echo "make-pictures: $1 did not appear" >&2
  return 1
}
# Screenshots window $1 into PNG $2 once two screenshots half a second apart
# are the same (the terminal has drawn the whole picture).
shoot() {
  local previous="" now
  for _ in $(seq 40); do
    sleep 0.5
    xwd -silent -id "$1" >"$work/shot.xwd"
    now="$(md5sum <"$work/shot.xwd")"
    [ "$now" = "$previous" ] && break
    previous="$now"
  done
  convert "xwd:$work/shot.xwd" -strip -define png:exclude-chunks=date,time "$2"
  echo "wrote $2"
}
# Types keys into window $1: xdotool key names.
keys() {
  local w=$1
  shift
  xdotool windowfocus --sync "$w" 2>/dev/null || xdotool windowfocus "$w"
  xdotool key --delay 60 "$@"
}
# A fresh copy of the month (the day files and the autoscaler's CSV) to run in.
fresh() {
  rm -rf "$work/$1"
  mkdir -p "$work/$1"
  cp "$month"/JUN93.[0-3][0-9] "$month/vxauto.csv" "$work/$1/"
  echo "$work/$1"
}
# Ends a program started in the background, and waits for it.
finish() {
  kill "$1" 2>/dev/null || true
  wait "$1" 2>/dev/null || true
}

# The window: ionogram 49 of day 5 (12:00) with its proposal, Down to accept
# it, F8 on the next; then the window resized to 1100 x 700.
dir="$(fresh window)"
(cd "$dir" && VARNOX_DISPLAY=window SDL_AUDIODRIVER=dummy VARNOX_SNAPSHOT="$dir" \
  "${pinned[@]}" "$bin/varnox" --auto JUN93.05 </dev/null >/dev/null 2>&1) &
app=$!
pids+=($app)
win="$(find_window --name '^varnox')"
sleep 1
keys "$win" 4 9 Return
wait_for "$dir/screen-0001.png"
keys "$win" F8 Down
wait_for "$dir/screen-0003.png"
shoot "$win" "$out/month-varnox-auto.png"
keys "$win" F8  # the fitted traces off again
xdotool windowsize "$win" 1100 700
sleep 1
shoot "$win" "$out/window.png"
finish $app

# A terminal that runs varnox --auto on the month's day 5 in the terminal
# display, shown at ionogram 49 after a Down from 48. $1: a name, $2: the
# window's class, then the command that starts the terminal with `-e`.
terminal_picture() {
  local name=$1 class=$2
  shift 2
  local dir
  dir="$(fresh "$name")"
  local run="cd '$dir' && VARNOX_DISPLAY=terminal VARNOX_SNAPSHOT='$dir' $graphics '$bin/varnox' --auto JUN93.05; sleep 60"
  "$@" sh -c "$run" >/dev/null 2>&1 &
  local term=$!
  pids+=($term)
  local w
  w="$(find_window --class "$class")"
  sleep 1.5
  keys "$w" 4 8 Return
  wait_for "$dir/screen-0001.png"
  keys "$w" Down
  wait_for "$dir/screen-0002.png"
  shoot "$w" "$out/terminal-$name.png"
  finish $term
}
xterm_options=(-ti vt340 -geometry 80x24+0+0 -bg black -fg white -xrm 'XTerm*numColorRegisters: 256')
graphics=""
terminal_picture sixel xterm xterm "${xterm_options[@]}" -e
graphics="VARNOX_TERMINAL_GRAPHICS=text"
terminal_picture text-80x24 xterm xterm "${xterm_options[@]}" -e
graphics=""
if command -v kitty >/dev/null; then
  terminal_picture kitty kitty env LIBGL_ALWAYS_SOFTWARE=1 kitty -o initial_window_width=80c \
    -o initial_window_height=24c -o remember_window_size=no -o confirm_os_window_close=0 \
    -o font_size=10 -e
else
  echo "make-pictures: kitty is not installed: terminal-kitty.png is left as it is" >&2
fi

# The text picture inside tmux, where no image reaches the terminal: varnox
# runs in a tmux session of 200 x 60 cells, which an xterm of that size shows.
if command -v tmux >/dev/null; then
  dir="$(fresh tmux)"
  tmux_socket="$work/tmux.socket"
  tmux -S "$tmux_socket" -f /dev/null new-session -d -x 200 -y 60 \
    "cd '$dir' && VARNOX_DISPLAY=terminal VARNOX_SNAPSHOT='$dir' '$bin/varnox' --auto JUN93.05; sleep 60"
  tmux -S "$tmux_socket" set-option -g status off
  xterm -geometry 200x60+0+0 -bg black -fg white -e tmux -S "$tmux_socket" attach >/dev/null 2>&1 &
  term=$!
  pids+=($term)
  win="$(find_window --class xterm)"
  sleep 1.5
  tmux -S "$tmux_socket" send-keys 4 8 Enter
  wait_for "$dir/screen-0001.png"
  tmux -S "$tmux_socket" send-keys Down
  wait_for "$dir/screen-0002.png"
  shoot "$win" "$out/terminal-text-200x60.png"
  finish $term
  tmux -S "$tmux_socket" kill-server 2>/dev/null || true
else
  echo "make-pictures: tmux is not installed: terminal-text-200x60.png is left as it is" >&2
fi

# --- The ionosphere models' pictures of docs/autoscaling.md.
if [ -x "$build/bench/autoscale_picture" ] && [ -x "$build/bench/ah_model" ]; then
  bash "$here/make-model-pictures.sh" "$build" "$out"
  echo "wrote $out/model-*.png"
else
  echo "make-pictures: no benchmarks in $build (VX_BENCH off): model-*.png are left as they are" >&2
fi

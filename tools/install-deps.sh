#!/usr/bin/env bash
# Installs on Debian or Ubuntu the packages that VARNOX needs, and only those
# that are missing; says what it installs, and nothing is done when all are there.
#
#   tools/install-deps.sh run    what building the programs needs
#   tools/install-deps.sh test   that, and what the tests, benchmarks, fuzz
#                                targets and the Debian package test need (default)
#   tools/install-deps.sh list [run|test]
#                                print the package names, one a line, and install nothing
#
# Run it as root, or as a user who may use sudo. On a system without apt-get it
# installs nothing: it names what to install by hand and ends with status 1.
set -euo pipefail

# What each package is for: docs/building.md's "Requirements" names them the same way.
build_packages=(
  cmake            # configures and drives the build (3.25 or later)
  g++              # the C++20 compiler
  make             # CMake's default build tool
  pkg-config       # finds SDL2 and cairo
  libpng-dev       # pictures written as PNG files
  libsdl2-dev      # varnox's window (without it: the terminal and headless displays only)
  libx11-dev       # the window's X11 side
  libcairo2-dev    # vxtab's plots (PNG and SVG)
  libxml2-dev      # reading SAO.XML records
)
test_packages=(
  libgtest-dev     # GoogleTest, every unit and program test
  libbenchmark-dev # Google Benchmark, the benchmarks in bench/
  faketime         # fixes the date a test's program sees (the "Scaled on" line)
  xvfb             # a display for the window tests
  xdotool          # types keys into the window under Xvfb
  imagemagick      # reads screenshots of the window and terminals
  x11-apps         # xwd, screenshots of the X display
  xterm            # a sixel terminal for the terminal picture tests
  mlterm           # a second sixel terminal for them (80 x 24, cells of 10 x 19)
  tmux             # runs the programs on a pseudo-terminal
  openbox          # a window manager under Xvfb, for the window's full-screen test
  clang            # builds the fuzz targets (libFuzzer)
  clang-format     # CI checks that every source file keeps the house layout
  libclang-rt-14-dev # libFuzzer's runtime
  dpkg-dev         # dpkg-shlibdeps, for the Debian package's dependencies
  file             # CPack's check of which installed files are programs
  lintian          # the Debian package test's check of the package
  libxml2-utils    # xmllint, which validates the SAO.XML the tests write
)

mode=${1:-test}
list_only=0
if [ "$mode" = list ]; then
  list_only=1
  mode=${2:-test}
fi
case "$mode" in
  run) wanted=("${build_packages[@]}") ;;
  test) wanted=("${build_packages[@]}" "${test_packages[@]}") ;;
  *)
    echo "usage: $0 [run|test]   or   $0 list [run|test]" >&2
    exit 2
    ;;
esac

if [ "$list_only" = 1 ]; then
  printf '%s\n' "${wanted[@]}"
  exit 0
fi

if ! command -v apt-get >/dev/null 2>&1 || ! command -v dpkg-query >/dev/null 2>&1; then
  echo "install-deps: this is not a Debian or Ubuntu system (no apt-get); nothing was installed." >&2
  echo "Install these by hand with your system's package manager (Debian's names; others differ):" >&2
  printf '  %s\n' "${wanted[@]}" >&2
  echo "That is: CMake 3.25 or later, a C++20 compiler, make, pkg-config, libpng, SDL2, X11, cairo" >&2
  echo "and libxml2 headers; for the tests also GoogleTest, Google Benchmark, faketime, Xvfb," >&2
  echo "xdotool, ImageMagick, xwd, xterm, tmux, openbox, clang-format, clang with libFuzzer," >&2
  echo "dpkg-shlibdeps, file, lintian and xmllint." >&2
  exit 1
fi

missing=()
for package in "${wanted[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
  [ "$status" = "install ok installed" ] || missing+=("$package")
done
if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps: every package for '$mode' is installed."
  exit 0
fi

as_root=()
if [ "$(id -u)" -ne 0 ]; then
  if command -v sudo >/dev/null 2>&1; then
    as_root=(sudo)
  else
    echo "install-deps: these packages are missing and this is not root, nor is sudo here:" >&2
    printf '  %s\n' "${missing[@]}" >&2
    echo "Run this script as root, or install them as root with apt-get install." >&2
    exit 1
  fi
fi

echo "install-deps: installing ${missing[*]}"
"${as_root[@]}" apt-get update -qq
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive \
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
echo "install-deps: installed ${missing[*]}"

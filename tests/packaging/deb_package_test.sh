#!/usr/bin/env bash
# The Debian package of a built tree: made by CPack, its dependencies as
# dpkg-shlibdeps gives them, unpacked into a scratch root and run from there.
#
#   deb_package_test.sh BUILD_DIR SCRATCH_DIR VERSION "PROGRAM ..."
set -euo pipefail

build=$(realpath "$1")
scratch=$2
version=$3
read -r -a programs <<<"$4"

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

rm -rf "$scratch"
mkdir -p "$scratch/out" "$scratch/root" "$scratch/elsewhere" "$scratch/own"
scratch=$(realpath "$scratch")

echo "== cpack -G DEB"
(cd "$build" && cpack -G DEB -B "$scratch/out" >"$scratch/cpack.log" 2>&1) ||
  { cat "$scratch/cpack.log" >&2; fail "cpack -G DEB failed"; }
debs=("$scratch"/out/varnox_*.deb)
[ -f "${debs[0]}" ] || fail "no varnox_*.deb in $scratch/out: $(ls "$scratch/out")"
deb=${debs[0]}
echo "made $(basename "$deb")"

echo "== control fields"
[ "$(dpkg-deb -f "$deb" Package)" = varnox ] || fail "Package is not varnox"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "Version is not $version"
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
wanted=(libc6 libstdc++6 libpng16-16)
if ldd "$build/bin/varnox" | grep -q libSDL2; then wanted+=(libsdl2-2.0-0); fi
if [ -x "$build/bin/vxtab" ] && ldd "$build/bin/vxtab" | grep -q libcairo; then wanted+=(libcairo2); fi
depended=$(sed 's/([^)]*)//g; s/[|,]/\n/g' <<<"$depends" | tr -d ' ')
for package in "${wanted[@]}"; do
  grep -qxF -- "$package" <<<"$depended" || fail "Depends lacks $package"
done

echo "== contents"
dpkg-deb -x "$deb" "$scratch/root"
prefix=$scratch/root/usr
for program in "${programs[@]}"; do
  [ -x "$prefix/bin/$program" ] || fail "$program is not installed in usr/bin"
  [ -f "$prefix/share/man/man1/$program.1" ] || fail "the manual page $program.1 is not installed"
done
[ -f "$prefix/share/varnox/varnox.hlp" ] || fail "varnox.hlp is not in usr/share/varnox"
cmp "$prefix/share/varnox/varnox.hlp" "$(dirname "$0")/../../analysis/varnox.hlp" ||
  fail "the installed varnox.hlp differs from the source's"

echo "== the installed programs run"
for program in "${programs[@]}"; do
  got=$("$prefix/bin/$program" --version)
  [ "$got" = "$program (VARNOX) $version" ] || fail "$program --version printed '$got'"
done

# vxshow on the sample month, from the installed tree: the same bytes as the
# built program's. Esc at the first pause checks the rest of the day without
# the listing; "x" at "Next Day ?" ends it.
export VARNOX_DISPLAY=headless
installed=$(cd "$build/sample" && printf '\033x' | "$prefix/bin/vxshow" JUN93.05) ||
  fail "installed vxshow failed with status $?"
built=$(cd "$build/sample" && printf '\033x' | "$build/bin/vxshow" JUN93.05)
[ "$installed" = "$built" ] || fail "installed vxshow differs from the built one"
grep -q "File= JUN93.05 " <<<"$installed" || fail "vxshow did not list JUN93.05: $installed"

# The help file from a folder that has none: the installed one. The first
# line of the help file shows, then the name prompt, where "x" ends varnox.
first_line=$(head -n 1 "$prefix/share/varnox/varnox.hlp" | tr -d '\r')
[ -n "$first_line" ] || fail "varnox.hlp begins with an empty line; take another line to look for"
shown=$(cd "$scratch/elsewhere" && printf 'x\n' | "$prefix/bin/varnox" h) || fail "varnox h failed"
grep -qF -- "$first_line" <<<"$shown" || fail "installed varnox h showed no help from elsewhere: $shown"
grep -qF "Enter file name to analyse:" <<<"$shown" || fail "no name prompt after the help: $shown"

# The current directory's own help file still wins.
printf 'OUR OWN HELP LINE\n|\n' >"$scratch/own/varnox.hlp"
shown=$(cd "$scratch/own" && printf 'x\n' | "$prefix/bin/varnox" h)
grep -qF "OUR OWN HELP LINE" <<<"$shown" || fail "the current directory's help file was not shown: $shown"
if grep -qF -- "$first_line" <<<"$shown"; then fail "the installed help was shown over the own one"; fi

rm -rf "$scratch"

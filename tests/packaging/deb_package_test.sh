#!/usr/bin/env bash
# The Debian package of a built tree: made by CPack, its dependencies as
# dpkg-shlibdeps gives them, its description, its files as Debian wants them
# (programs stripped, manual pages and changelog compressed with gzip -9n, the
# copyright file), lintian's verdict, then unpacked into a scratch root and
# run from there.
#
#   deb_package_test.sh BUILD_DIR SCRATCH_DIR VERSION REVISION "PROGRAM ..."
set -euo pipefail

build=$(realpath "$1")
scratch=$2
version=$3
revision=$4
read -r -a programs <<<"$5"
source_dir=$(realpath "$(dirname "$0")/../..")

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
[ "$(dpkg-deb -f "$deb" Version)" = "$version-$revision" ] || fail "Version is not $version-$revision"
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
wanted=(libc6 libstdc++6 libpng16-16)
if ldd "$build/bin/varnox" | grep -q libSDL2; then wanted+=(libsdl2-2.0-0); fi
if [ -x "$build/bin/vxtab" ] && ldd "$build/bin/vxtab" | grep -q libcairo; then wanted+=(libcairo2); fi
depended=$(sed 's/([^)]*)//g; s/[|,]/\n/g' <<<"$depends" | tr -d ' ')
for package in "${wanted[@]}"; do
  grep -qxF -- "$package" <<<"$depended" || fail "Depends lacks $package"
done

echo "== description"
# The synopsis on the first line, then a long description that gives every
# program a line of its own.
description=$(dpkg-deb -f "$deb" Description)
synopsis=$(head -n 1 <<<"$description")
[ -n "$synopsis" ] && [ ${#synopsis} -le 80 ] || fail "the synopsis is empty or too long: '$synopsis'"
[ "$(wc -l <<<"$description")" -ge 2 ] || fail "no long description: $description"
for program in "${programs[@]}"; do
  grep -qE "^ +$program " <<<"$description" || fail "the description does not describe $program"
done

# A file compressed with gzip -9n: best compression (XFL 2), no name and no
# time stamp in the header (flags 0, MTIME 0); its text is the source's.
check_gzip_9n() {
  local file=$1 source=$2 header
  [ -f "$file" ] || fail "${file#"$scratch"/root/} is not installed"
  gzip -t "$file" || fail "${file#"$scratch"/root/} is not a whole gzip file"
  header=$(od -An -tx1 -N10 "$file" | tr -d ' \n')
  [ "${header:0:6}" = 1f8b08 ] || fail "${file#"$scratch"/root/} does not start as gzip does: $header"
  [ "${header:6:10}" = 0000000000 ] ||
    fail "${file#"$scratch"/root/} keeps a name or a time stamp (gzip -n): $header"
  [ "${header:16:2}" = 02 ] || fail "${file#"$scratch"/root/} is not compressed with -9: $header"
  if [ -n "$source" ]; then
    gzip -dc "$file" | cmp - "$source" || fail "${file#"$scratch"/root/} is not $source compressed"
  fi
}

echo "== contents"
dpkg-deb -x "$deb" "$scratch/root"
prefix=$scratch/root/usr
for program in "${programs[@]}"; do
  [ -x "$prefix/bin/$program" ] || fail "$program is not installed in usr/bin"
  # Stripped: no symbol table and no debugging information in the package.
  sections=$(readelf -S -W "$prefix/bin/$program")
  if grep -qE '\.symtab|\.debug_' <<<"$sections"; then
    fail "usr/bin/$program keeps its symbols or debugging information"
  fi
  check_gzip_9n "$prefix/share/man/man1/$program.1.gz" "$source_dir/docs/man/$program.1"
  [ ! -e "$prefix/share/man/man1/$program.1" ] || fail "an uncompressed $program.1 is installed too"
done
[ -f "$prefix/share/varnox/varnox.hlp" ] || fail "varnox.hlp is not in usr/share/varnox"
cmp "$prefix/share/varnox/varnox.hlp" "$source_dir/analysis/varnox.hlp" ||
  fail "the installed varnox.hlp differs from the source's"
doc=$prefix/share/doc/varnox
[ -f "$doc/copyright" ] || fail "usr/share/doc/varnox/copyright is not installed"
[ "$(head -n 1 "$doc/copyright")" = \
  "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" ] ||
  fail "the copyright file is not in the machine-readable format 1.0"
grep -qx "Files: \*" "$doc/copyright" && grep -q "^License: " "$doc/copyright" ||
  fail "the copyright file gives no licence for all files"
check_gzip_9n "$doc/changelog.Debian.gz" "$source_dir/cmake/debian/changelog"
gzip -dc "$doc/changelog.Debian.gz" | head -n 1 | grep -q "^varnox ($version-$revision) " ||
  fail "the changelog's newest entry is not for $version-$revision"

echo "== lintian"
# No error (lintian ends with 1 on one, 2 when it could not check); the
# warnings are shown. The one left, initial-upload-closes-no-bugs, asks that a
# first upload to Debian's archive close its "intent to package" bug: this
# package is a station's, not one of Debian's.
command -v lintian >/dev/null || fail "lintian is not installed (tools/install-deps.sh test installs it)"
lintian_status=0
lintian --tag-display-limit 0 "$deb" >"$scratch/lintian.log" 2>&1 || lintian_status=$?
grep -E '^[EW]: ' "$scratch/lintian.log" || true
if grep -q '^E: ' "$scratch/lintian.log" || [ "$lintian_status" -ne 0 ]; then
  cat "$scratch/lintian.log" >&2
  fail "lintian ended with status $lintian_status on the package"
fi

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

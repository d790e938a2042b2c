#!/usr/bin/env bash
# Lists the C and C++ files of the repository whose layout differs from what
# clang-format makes of them under .clang-format, and fails when there is one.
# Run from anywhere; `clang-format -i FILE` puts a listed file right.
set -euo pipefail
cd "$(dirname "$0")/.."

formatter=${CLANG_FORMAT:-clang-format}
if ! command -v "$formatter" >/dev/null; then
  echo "check-format: $formatter is not installed" >&2
  exit 2
fi

differing=0
while IFS= read -r -d '' file; do
  if ! "$formatter" --style=file "$file" | cmp -s - "$file"; then
    echo "$file"
    differing=$((differing + 1))
  fi
done < <(git ls-files -z -- '*.h' '*.hpp' '*.c' '*.cc' '*.cpp')

if [ "$differing" -gt 0 ]; then
  echo "check-format: $differing file(s) differ from .clang-format (clang-format -i FILE)" >&2
  exit 1
fi
echo "check-format: every file follows .clang-format"

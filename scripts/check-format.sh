#!/usr/bin/env bash
# Fails, naming the lines, when a tracked C++ source is not as clang-format writes it with the
# repository's .clang-format.
set -euo pipefail
cd "$(dirname "$0")/.."
format=$(command -v clang-format-14 || command -v clang-format) || {
  echo "clang-format is missing: scripts/install-deps.sh installs it" >&2
  exit 1
}
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  mapfile -t listed < <(git ls-files -- '*.cpp' '*.h')
else
  mapfile -t listed < <(find . -path ./build -prune -o -type f \( -name '*.cpp' -o -name '*.h' \) -print)
fi
files=()
for f in "${listed[@]}"; do
  [[ -f "$f" ]] && files+=("$f") # a deletion not yet committed
done
"$format" --dry-run --Werror "${files[@]}"

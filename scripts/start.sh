#!/usr/bin/env bash
# Installs what is missing, builds Zumar and starts the editor. Arguments go to the editor.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
jobs=${ZUMAR_JOBS:-$(nproc)}
cmake -S "$root" -B "$root/build/release" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$root/build/release" -j "$jobs"
editor="$root/build/release/app/zumar"
if [[ -x "$editor" ]]; then
  exec "$editor" "$@"
fi
echo "Built in $root/build/release:"
find "$root/build/release" -maxdepth 3 -type f \( -name '*.a' -o -name '*.so' -o -name '*.dll' \
  -o -perm -u+x \) ! -path '*/CMakeFiles/*' ! -name '*.sh' -printf '  %P\n' | sort
echo "The editor itself is not built yet."

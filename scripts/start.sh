#!/usr/bin/env bash
# Installs what is missing, builds the editor and its player and starts the editor. Arguments go
# to the editor.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
jobs=${ZUMAR_JOBS:-$(nproc)}
build="$root/build/release"
log="$build/build.log"
mkdir -p "$build"
echo "Building Zumar in $build ..."
if ! { cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release &&
  cmake --build "$build" -j "$jobs" --target editor; } >"$log" 2>&1; then
  tail -n 40 "$log"
  echo "The build failed; its whole output is in $log."
  exit 1
fi
exec "$build/app/zumar" "$@"

#!/usr/bin/env bash
# Checks that start.sh builds the "editor" target and that building it from a clean tree makes
# the editor and the player and nothing of the tests, benchmarks or fuzz targets.
# Arguments: start.sh, ninja, a configured build folder.
set -euo pipefail
script=$1 ninja=$2 build=$3
if ! grep -Eq -- '--build .*--target editor( |;|$)' "$script"; then
  echo "$script does not build the editor target"
  exit 1
fi
# Every file the target's commands write, whether or not it is up to date now.
outputs=$("$ninja" -C "$build" -t commands editor | grep -oE '(^| )-o [^ ]+' | sed -E 's/^ ?-o //' |
  sort -u)
for wanted in app/zumar player/sfz.dll; do
  if ! grep -qx "$wanted" <<<"$outputs"; then
    echo "the editor target does not build $wanted"
    exit 1
  fi
done
if grep -E '^(tests|bench|fuzz)/' <<<"$outputs"; then
  echo "the editor target builds more than the editor and the player"
  exit 1
fi
echo "the editor target builds $(wc -l <<<"$outputs") files"

#!/usr/bin/env bash
# Starts the editor on a private X server with an instrument, takes a screenshot of the screen
# once the main window shows the file, edits a cell and takes the edit back with Ctrl+Z, saves
# with Ctrl+S, all with real key events, and closes the window as a window manager would.
# Arguments: the editor, the window tool, the screenshot to write.
set -euo pipefail
zumar=$1
tool=$2
shot=$3
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export XDG_CONFIG_HOME="$scratch/config" XDG_RUNTIME_DIR="$scratch/runtime"
mkdir -p "$XDG_CONFIG_HOME/Tessaline" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
printf 'audition=No\nclosed=Yes\n' >"$XDG_CONFIG_HOME/Tessaline/Zumar.conf"
sfz="$scratch/piano.sfz"
{
  printf '// A small piano\r\n'
  for key in 36 48 60 72 84; do
    printf '<region> sample=piano_%s.wav lokey=%s hikey=%s pitch_keycenter=%s tune=%s pan=%s\r\n' \
      "$key" "$((key - 6))" "$((key + 5))" "$key" "$((key - 60))" "$((key - 50))"
  done
} >"$sfz"

export QT_QPA_PLATFORM=xcb zumar tool shot sfz
xvfb-run -a -s "-screen 0 1024x720x24" bash -c '
  set -euo pipefail
  "$zumar" "$sfz" &
  pid=$!
  "$tool" wait "Zumar  $sfz" 30
  sleep 1 # let the first paint land on the screen
  import -window root "$shot"
  window="Zumar  $sfz"
  # The Edit menu opened while there is nothing to undo (File, then over to Edit) and closed.
  "$tool" click "$window" 12 10
  "$tool" keys "$window" Right Escape Escape
  # The first region'"'"'s tune typed over, taken back and the file saved.
  "$tool" keys "$window" Right Right Right 7 Return ctrl+z ctrl+s
  "$tool" close "$window" 10
  for _ in $(seq 100); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  wait "$pid"
'
grep -q '^closed=Yes$' "$XDG_CONFIG_HOME/Tessaline/Zumar.conf"
# Saved by the program (one opcode a line), with the typed value taken back.
grep -q $'^sample=piano_36.wav\r$' "$sfz"
grep -q $'^tune=-24\r$' "$sfz"
if grep -q 'tune=7' "$sfz"; then
  echo "the typed value was saved: Ctrl+Z did not take it back" >&2
  exit 1
fi
test -s "$shot"
echo "screenshot: $shot"

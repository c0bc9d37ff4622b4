#!/usr/bin/env bash
# The piano played from a "hardware keyboard": keylink plays a short public-domain tune
# (the opening of Beethoven's "Ode to Joy", written by midi-gen) into the teacher's piano,
# and the student's copy beside it replays the teacher's keys. In a window with sound when
# there is a display, for the length of the tune; otherwise headless. Either way a
# screenshot is written mid-tune.
# usage: run_piano_demo.sh BUILD_DIR [OUT_DIR]
# environment: VEMO_DEMO_HEADLESS=1 to force headless
set -euo pipefail
build=$(realpath "$1")
out=$(realpath -m "${2:-$build/demo-piano}")
mkdir -p "$out"

windowed=
if [ -z "${VEMO_DEMO_HEADLESS:-}" ] && [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then windowed=1; fi
# Headless, the script drags the teacher's range window to the octaves around middle C and
# keylink moves the tune there (its default). In a window the real pointer takes part in
# a scripted drag, so the window stays on the piano's first octaves and keylink relays the
# notes as written, which lands the tune there (23 semitones lower).
transpose=23
if [ -n "$windowed" ]; then transpose=0; fi

"$build/apps/keylink/midi-gen" tune "$out/ode-to-joy.mid"
# keylink holds the piano's key link port, 127.0.0.1:60881, until the tune has played.
"$build/apps/keylink/keylink" --play "$out/ode-to-joy.mid" --transpose "$transpose" --log "$out/keylink.log" &
keylink=$!
trap 'kill -TERM "$keylink" 2>/dev/null || true; wait "$keylink" 2>/dev/null || true' EXIT
for _ in $(seq 100); do
  if ! kill -0 "$keylink" 2>/dev/null; then
    echo "run_piano_demo: keylink stopped; see $out/keylink.log" >&2
    exit 1
  fi
  (exec 3<>/dev/tcp/127.0.0.1/60881) 2>/dev/null && break
  sleep 0.1
done

{
  if [ -z "$windowed" ]; then
    echo "at 300 press 150 40"
    for step in $(seq 1 10); do echo "at $((300 + step * 20)) move $((150 + step * 20)) 40"; done
    echo "at 520 release 350 40"
  fi
  echo "at 4200 screenshot $out/piano.png"
  echo "at 4300 dump $out/piano.json"
  echo "at 15000 dump $out/piano-end.json"
} >"$out/script.txt"
host=("$build/apps/plugin_host/plugin-host" --pair --plugin "$build/plugins/Piano.so" --log "$out/plugin-host.log"
      --script "$out/script.txt" --real-clock)
if [ -n "$windowed" ]; then
  "${host[@]}"
else
  "${host[@]}" --headless
fi
echo "run_piano_demo: screenshot $out/piano.png, trees $out/piano.json and $out/piano-end.json"

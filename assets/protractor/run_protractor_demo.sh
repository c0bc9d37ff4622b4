#!/usr/bin/env bash
# The protractor: a teacher's copy and a student's copy side by side; draw an angle on the
# left one and the student's copy replays it. In a window when there is a display;
# otherwise headless, with a scripted angle of 60 degrees and a screenshot.
# usage: run_protractor_demo.sh BUILD_DIR [OUT_DIR]
# environment: VEMO_DEMO_HEADLESS=1 to force headless
set -euo pipefail
source "$(dirname "$(realpath "$0")")/../demo/pair_demo.sh"

headless_script() {  # headless_script OUT_DIR
  # Two clicks lay the first arm from the vertex, the pointer then swings the second one.
  echo "at 0 click 300 500"
  echo "at 100 click 600 500"
  for step in $(seq 1 10); do echo "at $((100 + step * 30)) move $((600 - step * 15)) $((500 + step * 26))"; done
  echo "at 1500 screenshot $1/protractor.png"
  echo "at 1500 dump $1/protractor.json"
}

pair_demo run_protractor_demo Protractor.so "$1" "${2:-$1/demo-protractor}"

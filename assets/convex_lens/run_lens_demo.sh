#!/usr/bin/env bash
# The convex-lens bench: a teacher's copy and a student's copy side by side; drag the
# candle on the left one and the student's bench follows. In a window when there is a
# display; otherwise headless, with a scripted drag from beyond twice the focal length to
# inside the focal length (a real image turning virtual) and a screenshot.
# usage: run_lens_demo.sh BUILD_DIR [OUT_DIR]
# environment: VEMO_DEMO_HEADLESS=1 to force headless
set -euo pipefail
source "$(dirname "$(realpath "$0")")/../demo/pair_demo.sh"

headless_script() {  # headless_script OUT_DIR
  echo "at 0 move 180 260"
  echo "at 20 press 180 260"
  # The candle ends at 330, well inside f (at 295): at f itself no image would show.
  for step in $(seq 1 20); do echo "at $((20 + step * 20)) move $((180 + step * 8)) 260"; done
  echo "at 500 release 340 260"
  echo "at 1500 screenshot $1/lens.png"
  echo "at 1500 dump $1/lens.json"
}

pair_demo run_lens_demo ConvexLens.so "$1" "${2:-$1/demo-lens}"

#!/usr/bin/env bash
# Figures of real vemo devices, for notes on memory and idle load (not a test: nothing is
# asserted). Built from a release build folder:
#   memory  a teacher and a student linked through a loopback broker; the teacher opens
#           and closes the piano ten times and the student follows. Prints the resident
#           memory and the open descriptors of both after each close.
#   cpu     a teacher's device alone in a window (under its own Xvfb), the piano open and
#           nothing played. Prints the share of one core it takes over 20 s.
# The devices' logs are left in BUILD_DIR/figures.
# usage: device_figures.sh BUILD_DIR memory|cpu
set -euo pipefail
build=$(realpath "$1")
mode=$2
here=$(dirname "$(realpath "$0")")
source "$here/../assets/demo/services.sh"
run=$(mktemp -d "${TMPDIR:-/tmp}/vemo-figures.XXXXXX")
out=$build/figures  # the devices' logs stay there
mkdir -p "$out"
rm -f "$out"/*.log "$out"/*.out
xvfb=
finish() {
  stop_all
  if [[ -n "$xvfb" ]]; then kill "$xvfb" 2>/dev/null || true; fi
}
trap finish EXIT

rss_mb() { awk '/^VmRSS/ { printf "%.1f", $2 / 1024 }' "/proc/$1/status"; }
descriptors() { ls "/proc/$1/fd" | wc -l; }
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
# The tool bar's piano button and the plug-in area's close button, in stage coordinates.
piano_button="732 124"
close_button="1170 124"

# Its own display, so the figure does not depend on what else draws on a shared one.
start_xvfb() {
  local number
  for number in $(seq 90 140); do
    [[ -e /tmp/.X11-unix/X$number || -e /tmp/.X$number-lock ]] && continue
    Xvfb ":$number" -screen 0 1600x1000x24 -nolisten tcp >"$out/xvfb.out" 2>&1 &
    xvfb=$!
    for _ in $(seq 50); do
      [[ -e /tmp/.X11-unix/X$number ]] && { export DISPLAY=":$number"; return 0; }
      sleep 0.1
    done
  done
  echo "no Xvfb display could be started" >&2
  return 1
}

vemo() {  # vemo ROLE SCRIPT: starts a device in the background; its pid in $!
  "$build/apps/vemo/vemo" --app-dir "$out/app-$1" --docs-dir "$run/docs-$1" --log "$out/$1.log" \
    --script "$2" >"$out/$1.out" 2>&1 &
  started+=($!)
}

wait_for_log() {  # wait_for_log FILE TEXT COUNT PID
  for _ in $(seq 1200); do
    [[ $(grep -c "$2" "$1" 2>/dev/null || true) -ge $3 ]] && return 0
    kill -0 "$4" 2>/dev/null || break
    sleep 0.1
  done
  echo "\"$2\" did not appear $3 times in $1" >&2
  tail -n 20 "$1" >&2 || true
  return 1
}

port=$(free_port 18580)
VEMO_DEMO_CLASSROOM=demo "$here/../assets/demo/make_app_dir.sh" "$build" "$out" "$port" >/dev/null
start_update_server "$build" "$port"
start_xvfb

case $mode in
memory)
  broker_port=$(free_port 18983)
  start_broker "$broker_port"
  device_app teacher "$broker_port" "$teacher_password"
  device_app student "$broker_port" "$student_password"
  echo "at 600000 dump $out/student-tree.json" >"$run/student.script"
  vemo student "$run/student.script"
  student=$!
  wait_for_log "$out/student.log" 'classroom link up' 1 "$student"
  {
    for i in $(seq 0 9); do
      echo "at $((1000 + i * 5000)) click $piano_button"
      echo "at $((4000 + i * 5000)) click $close_button"
    done
    echo "at 600000 dump $out/teacher-tree.json"
  } >"$run/teacher.script"
  vemo teacher "$run/teacher.script"
  teacher=$!
  echo "close  teacher MB  student MB  teacher fds  student fds"
  for i in $(seq 1 10); do
    wait_for_log "$out/teacher.log" 'plug-in Piano closed' "$i" "$teacher"
    wait_for_log "$out/student.log" 'plug-in Piano closed' "$i" "$student"
    sleep 1
    printf '%5d  %10s  %10s  %11s  %11s\n' "$i" "$(rss_mb "$teacher")" "$(rss_mb "$student")" \
      "$(descriptors "$teacher")" "$(descriptors "$student")"
  done
  ;;
cpu)
  device_app teacher
  { echo "at 1000 click $piano_button"; echo "at 600000 dump $out/teacher-tree.json"; } >"$run/teacher.script"
  vemo teacher "$run/teacher.script"
  teacher=$!
  wait_for_log "$out/teacher.log" 'plug-in Piano opened' 1 "$teacher"
  sleep 5
  hz=$(getconf CLK_TCK)
  before=$(cpu_ticks "$teacher")
  sleep 20
  after=$(cpu_ticks "$teacher")
  awk -v t=$((after - before)) -v hz="$hz" 'BEGIN { printf "idle piano in a window: %.1f %% of a core over 20 s\n", 100 * t / hz / 20 }'
  ;;
*)
  echo "usage: device_figures.sh BUILD_DIR memory|cpu" >&2
  exit 2
  ;;
esac

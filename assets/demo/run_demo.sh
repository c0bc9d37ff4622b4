#!/usr/bin/env bash
# The classroom demo: builds the application directory, starts vemo-update-server and a
# mosquitto broker with the example ACL on free loopback ports, and runs a teacher's and a
# student's device, each installed and updated from the service into its own documents
# folder. The teacher's script opens the protractor and measures an angle, plays the piano
# from keylink, and drags the lens bench's candle; the student's device follows through
# the broker. Two windows side by side when there is a display; otherwise headless. Either way both
# screenshots are written and the number of relayed blobs is printed. Everything started
# here is stopped on exit, also on failure.
# usage: run_demo.sh BUILD_DIR [OUT_DIR]
# environment: VEMO_DEMO_PORT first port tried for the update service (default 18480),
#              VEMO_DEMO_BROKER_PORT first port tried for the broker (default 18883),
#              VEMO_DEMO_HEADLESS=1 to force headless
set -euo pipefail
build=$(realpath "$1")
out=$(realpath -m "${2:-$build/demo}")
here=$(dirname "$(realpath "$0")")
keylink_port=60881  # where the teacher's piano looks for its key link

source "$here/services.sh"
run=$(mktemp -d "${TMPDIR:-/tmp}/vemo-demo.XXXXXX")
trap stop_all EXIT

port=$(free_port "${VEMO_DEMO_PORT:-18480}")
broker_port=$(free_port "${VEMO_DEMO_BROKER_PORT:-18883}")
VEMO_DEMO_CLASSROOM=demo "$here/make_app_dir.sh" "$build" "$out" "$port"
rm -f "$out"/*.log "$out"/*.png "$out"/*.out

start_update_server "$build" "$port"
start_broker "$broker_port"
device_app teacher "$broker_port" "$teacher_password"
device_app student "$broker_port" "$student_password"

# The piano's key link: keylink plays a tune once the teacher's piano connects, unless
# something else holds its port.
piano=
if listening "$keylink_port"; then
  echo "run_demo: port $keylink_port is in use, so keylink cannot serve the piano: skipping the piano part"
else
  "$build/apps/keylink/midi-gen" tune "$out/ode-to-joy.mid"
  "$build/apps/keylink/keylink" --play "$out/ode-to-joy.mid" --transpose 0 --log "$out/keylink.log" \
    >"$out/keylink.out" 2>&1 &
  started+=($!)
  wait_for_port "$keylink_port" "$!" keylink "$out/keylink.out"
  piano=yes
fi

windowed=
if [[ -z "${VEMO_DEMO_HEADLESS:-}" && -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]]; then windowed=yes; fi
device() {  # device ROLE COLUMN: vemo's options for that device, its window in that half of the screen
  local options=(--app-dir "$out/app-$1" --docs-dir "$run/docs-$1" --log "$out/$1.log"
                 --dump-tree "$out/$1-tree.json")
  if [[ -n "$windowed" ]]; then options+=(--window-column "$2/2"); else options+=(--headless); fi
  printf '%s\n' "${options[@]}"
}

# The student shows what the teacher does; its screenshot is taken every second so that
# the last one is the state when it is stopped.
{
  for second in $(seq 1 300); do echo "at $((second * 1000)) screenshot $out/student.png"; done
} >"$run/student.script"
mapfile -t student_options < <(device student 2)
"$build/apps/vemo/vemo" "${student_options[@]}" --script "$run/student.script" >"$out/student.out" 2>&1 &
student=$!
started+=($student)
for _ in $(seq 600); do
  grep -q 'classroom link up' "$out/student.log" 2>/dev/null && break
  kill -0 "$student" 2>/dev/null || break
  sleep 0.1
done
if ! grep -q 'classroom link up' "$out/student.log" 2>/dev/null; then
  echo "run_demo: the student's device did not join the classroom:" >&2
  tail -n 20 "$out/student.log" "$out/student.out" >&2 || true
  exit 1
fi

# The teacher's lesson, in stage coordinates: the tool bar's protractor, piano and lens
# buttons and the close button; two clicks set the protractor's arms and the pointer turns
# the second one by a right angle; the candle is dragged towards the lens.
{
  echo "at 1500 click 556 124"
  echo "at 2500 click 500 400"
  echo "at 2700 click 600 400"
  echo "at 2900 move 600 500"
  echo "at 3100 move 500 500"
  echo "at 4500 click 1170 124"
  at=5000
  if [[ -n "$piano" ]]; then
    echo "at $at click 732 124"
    at=$((at + 12000))
    echo "at $at click 1170 124"
    at=$((at + 500))
  fi
  echo "at $at click 380 124"
  at=$((at + 1000))
  echo "at $at move 574 362"
  echo "at $((at + 20)) press 574 362"
  for step in $(seq 1 20); do echo "at $((at + 20 + step * 20)) move $((574 + step * 6)) 362"; done
  echo "at $((at + 440)) release 694 362"
  echo "at $((at + 2500)) screenshot $out/teacher.png"
  # The teacher stays a few seconds after its screenshot: leaving ends the lesson on the
  # students' devices, and the student's screenshot is taken while it still shows it.
  echo "at $((at + 6000)) move 10 10"
} >"$run/teacher.script"
mapfile -t teacher_options < <(device teacher 1)
"$build/apps/vemo/vemo" "${teacher_options[@]}" --script "$run/teacher.script" >"$out/teacher.out" 2>&1 &
teacher=$!
started+=($teacher)
while [[ ! -s "$out/teacher.png" ]] && kill -0 "$teacher" 2>/dev/null; do sleep 0.1; done
sleep 2.2  # two of the student's screenshots, a second apart, come after the teacher's
stop "$student"
set +e
wait "$teacher"
code=$?
set -e

relayed=$(grep -o 'classroom: [0-9]* blobs of [A-Za-z]* relayed' "$out/teacher.log" || true)
total=$(awk '{ sum += $2 } END { print sum + 0 }' <<<"$relayed")
echo "---- relayed through the broker"
[[ -n "$relayed" ]] && sed 's/^classroom: /  /' <<<"$relayed"
echo "  $total blobs relayed in all"
echo "---- teacher's log: $out/teacher.log, student's log: $out/student.log, broker: $out/broker.log"
grep -h 'plug-in .* opened\|plug-in .* closed\|classroom link' "$out/teacher.log" "$out/student.log" | sed 's/^/  /' || true
echo "teacher exited with $code; screenshots: $out/teacher.png $out/student.png"
exit "$code"

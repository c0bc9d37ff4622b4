#!/usr/bin/env bash
# The classroom demo: builds the application directory, starts vemo-update-server and a
# mosquitto broker with the example ACL on free loopback ports, and runs a teacher's and a
# student's device, each installed and updated from the service into its own documents
# folder. The teacher's script opens the protractor and measures an angle, plays the piano
# from keylink, and drags the lens bench's candle; the student's device follows through
# the broker. Two windows when there is a display; otherwise headless. Either way both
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

listening() { (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }
free_port() {  # free_port FIRST: the first port from FIRST on that nothing listens on
  local port
  for port in $(seq "$1" $(($1 + 200))); do
    if ! listening "$port"; then echo "$port"; return 0; fi
  done
  echo "run_demo: no free loopback port from $1" >&2
  return 1
}
wait_for_port() {  # wait_for_port PORT PID NAME LOG
  for _ in $(seq 100); do
    listening "$1" && return 0
    kill -0 "$2" 2>/dev/null || break
    sleep 0.1
  done
  echo "run_demo: $3 did not start on port $1:" >&2
  cat "$4" >&2
  return 1
}

started=()
run=$(mktemp -d "${TMPDIR:-/tmp}/vemo-demo.XXXXXX")
stop() {  # stop PID: asks it to end, and ends it if it has not after 3 s
  kill -TERM "$1" 2>/dev/null || return 0
  for _ in $(seq 30); do
    case $(ps -o stat= -p "$1" 2>/dev/null) in ''|Z*) break ;; esac  # gone, or ended and not yet waited for
    sleep 0.1
  done
  kill -KILL "$1" 2>/dev/null || true
  wait "$1" 2>/dev/null || true
}
stop_all() {
  local pid
  for pid in "${started[@]}"; do stop "$pid"; done
  rm -rf "$run"
}
trap stop_all EXIT

port=$(free_port "${VEMO_DEMO_PORT:-18480}")
broker_port=$(free_port "${VEMO_DEMO_BROKER_PORT:-18883}")
VEMO_DEMO_CLASSROOM=demo "$here/make_app_dir.sh" "$build" "$out" "$port"
rm -f "$out"/*.log "$out"/*.png "$out"/*.out

# The update service.
"$build/apps/update_server/vemo-update-server" --root "$out/server" --port "$port" --rate 200000 \
  --log "$out/server.log" >"$out/server.out" 2>&1 &
started+=($!)
wait_for_port "$port" "$!" vemo-update-server "$out/server.out"

# The broker: logins from a password file made now (hashed in place, so no password is on
# a command line), the example ACL, nothing kept on disk, our own account when run as root.
password() { head -c 18 /dev/urandom | base64 | tr -dc 'A-Za-z0-9'; }
teacher_password=$(password)
student_password=$(password)
umask 077
printf 'teacher:%s\nstudent:%s\n' "$teacher_password" "$student_password" >"$run/passwd"
mosquitto_passwd -U "$run/passwd"
cat >"$run/mosquitto.conf" <<CONF
listener $broker_port 127.0.0.1
user $(id -un)
allow_anonymous false
password_file $run/passwd
acl_file $(realpath "$here/../classroom/acl.example")
persistence false
log_dest file $out/broker.log
log_type error
log_type warning
log_type notice
log_type information
CONF
umask 022
mosquitto=$(command -v mosquitto || echo /usr/sbin/mosquitto)
"$mosquitto" -c "$run/mosquitto.conf" >"$out/broker.out" 2>&1 &
started+=($!)
wait_for_port "$broker_port" "$!" mosquitto "$out/broker.out"

# One application directory per device: the packaged main.conf names the broker, the role
# and the device's account.
device_app() {  # device_app ROLE PASSWORD
  local app="$out/app-$1"
  rm -rf "$app"
  cp -r "$out/app" "$app"
  sed -i -e "s|<classroomRole>[^<]*</classroomRole>|<classroomRole>$1</classroomRole>|" \
    -e "s|</config>|\t<classroomBroker>mqtt://127.0.0.1:$broker_port</classroomBroker>\n\t<classroomUser>$1</classroomUser>\n\t<classroomPassword>$2</classroomPassword>\n</config>|" \
    "$app/main.conf"
  chmod 600 "$app/main.conf"
}
device_app teacher "$teacher_password"
device_app student "$student_password"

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
device() {  # device ROLE: vemo's options for that device
  local options=(--app-dir "$out/app-$1" --docs-dir "$run/docs-$1" --log "$out/$1.log"
                 --dump-tree "$out/$1-tree.json")
  [[ -n "$windowed" ]] || options+=(--headless)
  printf '%s\n' "${options[@]}"
}

# The student shows what the teacher does; its screenshot is taken every second so that
# the last one is the state when it is stopped.
{
  for second in $(seq 1 300); do echo "at $((second * 1000)) screenshot $out/student.png"; done
} >"$run/student.script"
mapfile -t student_options < <(device student)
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
  echo "at $((at + 5000)) screenshot $out/teacher.png"
} >"$run/teacher.script"
mapfile -t teacher_options < <(device teacher)
rm -f "$out/teacher.png"
"$build/apps/vemo/vemo" "${teacher_options[@]}" --script "$run/teacher.script" >"$out/teacher.out" 2>&1 &
teacher=$!
started+=($teacher)
# The student's next screenshot comes after the teacher's last blob, and before the teacher
# leaves (which ends the lesson on the student's screen too).
# (A headless vemo that has opened the sound device may not end on SIGTERM; stop() sees to it.)
for _ in $(seq 1200); do
  [[ -s "$out/teacher.png" ]] && break
  kill -0 "$teacher" 2>/dev/null || break
  sleep 0.1
done
sleep 1.5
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

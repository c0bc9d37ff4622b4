# Shared by the classroom demo and the device figures: loopback ports, the update service,
# a mosquitto broker with the example ACL and a password file made for the run, and the
# application directory of one device. Source it, then set run (a private scratch folder)
# and out (where logs go); everything started is kept in started[] for stop_all.
here_services=$(dirname "$(realpath "${BASH_SOURCE[0]}")")
started=()

listening() { (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }
free_port() {  # free_port FIRST: the first port from FIRST on that nothing listens on
  local port
  for port in $(seq "$1" $(($1 + 200))); do
    if ! listening "$port"; then echo "$port"; return 0; fi
  done
  echo "no free loopback port from $1" >&2
  return 1
}
wait_for_port() {  # wait_for_port PORT PID NAME LOG
  for _ in $(seq 100); do
    listening "$1" && return 0
    kill -0 "$2" 2>/dev/null || break
    sleep 0.1
  done
  echo "$3 did not start on port $1:" >&2
  cat "$4" >&2
  return 1
}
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

start_update_server() {  # start_update_server BUILD PORT
  "$1/apps/update_server/vemo-update-server" --root "$out/server" --port "$2" --rate 200000 \
    --log "$out/server.log" >"$out/server.out" 2>&1 &
  started+=($!)
  wait_for_port "$2" "$!" vemo-update-server "$out/server.out"
}

# Logins from a password file made now (hashed in place, so no password is on a command
# line), the example ACL, nothing kept on disk, our own account when run as root. Sets
# teacher_password and student_password.
start_broker() {  # start_broker PORT
  password() { head -c 18 /dev/urandom | base64 | tr -dc 'A-Za-z0-9'; }
  teacher_password=$(password)
  student_password=$(password)
  (
    umask 077
    printf 'teacher:%s\nstudent:%s\n' "$teacher_password" "$student_password" >"$run/passwd"
  )
  mosquitto_passwd -U "$run/passwd"
  cat >"$run/mosquitto.conf" <<CONF
listener $1 127.0.0.1
user $(id -un)
allow_anonymous false
password_file $run/passwd
acl_file $(realpath "$here_services/../classroom/acl.example")
persistence false
log_dest file $out/broker.log
log_type error
log_type warning
log_type notice
log_type information
CONF
  local mosquitto
  mosquitto=$(command -v mosquitto || echo /usr/sbin/mosquitto)
  "$mosquitto" -c "$run/mosquitto.conf" >"$out/broker.out" 2>&1 &
  started+=($!)
  wait_for_port "$1" "$!" mosquitto "$out/broker.out"
}

# One application directory per device, from $out/app: the packaged main.conf names the
# role and, with a broker port, the broker and the device's account.
device_app() {  # device_app ROLE [BROKER_PORT PASSWORD]
  local app="$out/app-$1"
  rm -rf "$app"
  cp -r "$out/app" "$app"
  sed -i -e "s|<classroomRole>[^<]*</classroomRole>|<classroomRole>$1</classroomRole>|" "$app/main.conf"
  if [[ $# -ge 3 ]]; then
    sed -i -e "s|</config>|\t<classroomBroker>mqtt://127.0.0.1:$2</classroomBroker>\n\t<classroomUser>$1</classroomUser>\n\t<classroomPassword>$3</classroomPassword>\n</config>|" \
      "$app/main.conf"
  fi
  chmod 600 "$app/main.conf"
}

#!/usr/bin/env bash
# The launcher road of the demo: builds the application directory, starts
# vemo-update-server on loopback with one published update, runs vemo on a fresh documents
# directory, and stops the server at the end. In a window when there is a display (close
# it or press the client's exit button); otherwise headless, writing a screenshot.
# usage: run_demo.sh BUILD_DIR [OUT_DIR]
# environment: VEMO_DEMO_PORT (default 18480), VEMO_DEMO_HEADLESS=1 to force headless,
#              VEMO_DEMO_RUN_MS to end the run after that long (headless default 12000),
#              VEMO_DEMO_ARGS further vemo options (say "--role student --script FILE")
set -euo pipefail
build=$(realpath "$1")
out=$(realpath -m "${2:-$build/demo}")
port=${VEMO_DEMO_PORT:-18480}
here=$(dirname "$(realpath "$0")")

"$here/make_app_dir.sh" "$build" "$out" "$port"
docs=$(mktemp -d "${TMPDIR:-/tmp}/vemo-demo-docs.XXXXXX")
log="$out/vemo.log"
rm -f "$log" "$out/server.log"

"$build/apps/update_server/vemo-update-server" --root "$out/server" --port "$port" --rate 200000 \
  --log "$out/server.log" >"$out/server.out" 2>&1 &
server=$!
stop_server() {
  kill -TERM "$server" 2>/dev/null || true
  wait "$server" 2>/dev/null || true
  rm -rf "$docs"
}
trap stop_server EXIT
listening=
for _ in $(seq 100); do
  if (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then listening=yes; break; fi
  kill -0 "$server" 2>/dev/null || break
  sleep 0.1
done
if [[ -z "$listening" ]]; then
  echo "vemo-update-server did not start on port $port (set VEMO_DEMO_PORT to use another):" >&2
  cat "$out/server.out" >&2
  exit 1
fi

args=(--app-dir "$out/app" --docs-dir "$docs" --log "$log" --screenshot "$out/demo-screenshot.png"
      --dump-tree "$out/demo-tree.json")
if [[ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}${SDL_VIDEODRIVER:-}" || -n "${VEMO_DEMO_HEADLESS:-}" ]]; then
  echo "no display: running headless for 12 s"
  args+=(--headless --run-for "${VEMO_DEMO_RUN_MS:-12000}")
elif [[ -n "${VEMO_DEMO_RUN_MS:-}" ]]; then
  args+=(--run-for "$VEMO_DEMO_RUN_MS")
fi
read -r -a extra <<<"${VEMO_DEMO_ARGS:-}"
args+=("${extra[@]}")
set +e
"$build/apps/vemo/vemo" "${args[@]}"
code=$?
set -e
echo "---- vemo log ($log)"
cat "$log"
echo "---- update server log"
cat "$out/server.log" 2>/dev/null || true
echo "---- installed files"
(cd "$docs" && find . -type f | sort)
echo "vemo exited with $code; screenshot: $out/demo-screenshot.png"
exit "$code"

# A plug-in's demo in plugin-host: a teacher's copy and a student's copy side by side. In
# a window when there is a display, for the user to work the teacher's copy; otherwise
# headless, playing the timed commands that the function headless_script prints, which
# should end with a screenshot and a dump. Source it from a demo script, then call
#   pair_demo NAME MODULE BUILD_DIR OUT_DIR
# environment: VEMO_DEMO_HEADLESS=1 to force headless
pair_demo() {
  local name=$1 module=$2 build out
  build=$(realpath "$3")
  out=$(realpath -m "$4")
  mkdir -p "$out"
  local host=("$build/apps/plugin_host/plugin-host" --pair --plugin "$build/plugins/$module" --log "$out/plugin-host.log")
  if [ -z "${VEMO_DEMO_HEADLESS:-}" ] && [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
    "${host[@]}"
  else
    headless_script "$out" >"$out/script.txt"
    "${host[@]}" --headless --script "$out/script.txt"
    echo "$name: screenshot and tree in $out"
  fi
}

#!/usr/bin/env bash
# The desktop tests (ctest label "desktop") inside a session of their own: Xvfb on a
# free display, a session bus with the accessibility bus, openbox, xcompmgr and a
# PulseAudio server with a null sink and a virtual microphone. Everything started here
# is stopped here, by its process id.
#   scripts/test.d/desktop.sh [ctest arguments, e.g. -R REGEX: only those tests, in one run]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="${TALMORA_BUILD_DIR:-$root/build/debug}"
source "$root/scripts/sanitizers/options.sh"

if [[ "${TALMORA_DESKTOP_INNER:-0}" != 1 ]]; then
  if [[ ! -d "$build" ]]; then
    echo "desktop.sh: no build in $build (run cmake --preset debug first)" >&2
    exit 1
  fi
  run_dir="$(mktemp -d /tmp/talmora-desktop.XXXXXX)"
  chmod 700 "$run_dir"
  mkdir -m 700 "$run_dir/xdg" "$run_dir/home"
  pids=()
  cleanup() {
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
      kill "${pids[i]}" 2>/dev/null || true
    done
    for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
    rm -rf "$run_dir"
  }
  trap cleanup EXIT

  # A free display, chosen by the server itself (-displayfd): two sessions started at
  # the same moment each get their own, where a number checked beforehand could be
  # taken by the other in between. The server writes the number once it listens.
  Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$run_dir/display" \
    >"$run_dir/xvfb.log" 2>&1 &
  pids+=($!)
  for _ in $(seq 100); do [[ -s "$run_dir/display" ]] && break; sleep 0.1; done
  export DISPLAY=":$(head -n 1 "$run_dir/display")"
  xdpyinfo >/dev/null 2>&1 || { echo "desktop.sh: Xvfb did not start" >&2; cat "$run_dir/xvfb.log" >&2; exit 1; }

  export XDG_RUNTIME_DIR="$run_dir/xdg" HOME="$run_dir/home" TALMORA_DESKTOP_RUN_DIR="$run_dir"
  export TALMORA_DESKTOP_INNER=1 TALMORA_BUILD_DIR="$build"
  set +e
  dbus-run-session -- bash "${BASH_SOURCE[0]}" "$@"
  status=$?
  set -e
  exit $status
fi

# Inside the session bus.
pids=()
cleanup_inner() {
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
    kill "${pids[i]}" 2>/dev/null || true
  done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
}
trap cleanup_inner EXIT
run_dir="$TALMORA_DESKTOP_RUN_DIR"

/usr/libexec/at-spi-bus-launcher --launch-immediately >"$run_dir/atspi.log" 2>&1 &
pids+=($!)
openbox >"$run_dir/openbox.log" 2>&1 &
pids+=($!)
# The compositor: the see-through test gets a fresh one (see below).
start_compositor() {
  xcompmgr >>"$run_dir/xcompmgr.log" 2>&1 &
  compositor=$!
  pids+=("$compositor")
  for _ in $(seq 100); do
    xwininfo -root -children 2>/dev/null | grep -q '"xcompmgr"' && break
    sleep 0.1
  done
}
fresh_compositor() {
  kill "$compositor" 2>/dev/null || true
  wait "$compositor" 2>/dev/null || true
  for _ in $(seq 100); do
    xwininfo -root -children 2>/dev/null | grep -q '"xcompmgr"' || break
    sleep 0.1
  done
  start_compositor
}
start_compositor
pulseaudio -n --daemonize=no --exit-idle-time=-1 --disallow-exit --log-target=stderr \
  --load=module-native-protocol-unix \
  --load="module-null-sink sink_name=test_sink rate=16000 channels=1" \
  --load="module-remap-source master=test_sink.monitor source_name=virtmic" \
  >"$run_dir/pulse.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do pactl info >/dev/null 2>&1 && break; sleep 0.1; done
pactl set-default-sink test_sink >/dev/null 2>&1 || true
pactl set-default-source virtmic >/dev/null 2>&1 || true
# Wait for the window manager to announce itself.
for _ in $(seq 100); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
  sleep 0.1
done
sleep 0.5

export TALMORA_DESKTOP_SESSION=1
set +e
if [[ -n "${TALMORA_DESKTOP_COMMAND:-}" ]]; then
  # For investigating one test by hand inside the same session.
  bash -c "$TALMORA_DESKTOP_COMMAND"
  exit $?
fi
run_tests() {
  # A build of some targets only (the tsan pass) lists the others as *_NOT_BUILT.
  ctest --test-dir "$TALMORA_BUILD_DIR" -L desktop -E "${1}_NOT_BUILT\$" --output-on-failure \
    --timeout 120 "${@:2}"
}
if (($#)); then
  run_tests "" "$@"
  exit $?
fi
# The see-through check reads another program's window through the compositor. Once
# the typing test's field window (two lines, an emoji) has come and gone, xcompmgr
# leaves the next field window at that place unpainted for good, so the check gets a
# compositor of its own, started after all the other tests. Each test runs once.
run_tests '^TransparentWindowTest\.|'
status=$?
fresh_compositor
run_tests "" -R '^TransparentWindowTest\.'
last=$?
((status == 0)) || last=$status
exit $last

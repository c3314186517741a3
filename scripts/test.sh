#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer,
# warnings as errors, and runs every test. Fails on any test failure or
# sanitizer report.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"

build="$root/build/test"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DQUILLET_SANITIZE=ON -DQUILLET_WERROR=ON -DQUILLET_TESTS=ON -DQUILLET_BENCH=ON >/dev/null
cmake --build "$build"

# The desktop tests never see the caller's display: they run on private
# virtual X servers of their own, started here and stopped on exit, so no
# window reaches the user's screen. One server is bare; on the other a
# window manager runs, and the real-window tests run there a second time.
unset DISPLAY WAYLAND_DISPLAY
pids=()
files=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "${files[@]}"
}
trap cleanup EXIT

# Starts Xvfb on a free display number and sets `started` to it (":N"),
# or to nothing when none could start. The numbers from 100 on are left
# alone by desktops and by people starting servers by hand, and the
# caller's own display is never taken, even when no server runs on it.
start_xvfb() {
  local file n pid
  started=""
  for n in $(seq 100 199); do
    [[ -e "/tmp/.X$n-lock" || -e "/tmp/.X11-unix/X$n" ]] && continue
    file=$(mktemp)
    files+=("$file")
    # -noreset: a server that resets as its last client leaves refuses the
    # connections of tests starting at that moment ("Can't open display").
    Xvfb ":$n" -displayfd 3 -noreset -screen 0 1280x1024x24 -nolisten tcp 3>"$file" 2>/dev/null &
    pid=$!
    pids+=("$pid")
    # Ready when it writes its number; gone when another run took it first.
    for _ in $(seq 100); do
      [[ -s "$file" ]] && break
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.1
    done
    if [[ -s "$file" ]]; then
      started=":$n"
      return 0
    fi
  done
  return 0
}

if command -v Xvfb >/dev/null; then
  start_xvfb
  [[ -n "$started" ]] && export DISPLAY="$started"
  if command -v openbox >/dev/null; then
    start_xvfb
    if [[ -n "$started" ]]; then
      # openbox as the system configures it, without the user's own settings.
      config=$(mktemp -d)
      files+=("$config")
      DISPLAY="$started" XDG_CONFIG_HOME="$config" openbox >/dev/null 2>&1 &
      pids+=($!)
      # Ready once it manages the screen: it then names itself on the root
      # window.
      for _ in $(seq 100); do
        DISPLAY="$started" xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
        sleep 0.1
      done
      export QUILLET_WM_DISPLAY="$started"
    fi
  fi
fi

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:halt_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir "$build" --output-on-failure -j "${CTEST_PARALLEL_LEVEL:-$(nproc)}"

# Shared by the end-to-end scripts: a private network, display, D-Bus session and data directories.
# Source it, then call `e2e_enter "$@"` first thing: it re-runs the script in a network namespace
# with loopback only, under Xvfb and a private D-Bus session, with HOME and the data directories
# in a temporary folder.

e2e_enter() {
  if [ -z "${LUMETTA_E2E_INNER:-}" ]; then
    export LUMETTA_E2E_INNER=1
    # Everything the test starts, Xvfb and the bus first, sees loopback only: no outside address.
    exec "$(dirname "${BASH_SOURCE[0]}")/../../scripts/loopback_only" \
      xvfb-run -a -s "-screen 0 1600x1000x24 -nolisten tcp" dbus-run-session -- bash "$0" "$@"
  fi
  E2E_BUILD=$(cd "${1:-build}" && pwd)
  E2E_ROOT=$(cd "$(dirname "$0")/../.." && pwd)
  E2E_TMP=$(mktemp -d /tmp/lumetta-e2e.XXXXXX)
  E2E_ARTIFACTS="$E2E_ROOT/test-artifacts"
  mkdir -p "$E2E_ARTIFACTS"
  export HOME="$E2E_TMP/home" XDG_DATA_HOME="$E2E_TMP/data" XDG_CONFIG_HOME="$E2E_TMP/config"
  mkdir -p "$HOME"
  unset LUMETTA_JOURNAL_DIR LUMETTA_SETTINGS_DIR
  # WebKitGTK's sandbox cannot start as root (CI); only then is it turned off.
  if [ "$(id -u)" -eq 0 ]; then export WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS=1; fi
  export NO_AT_BRIDGE=1
  E2E_LOG="$XDG_DATA_HOME/q-vorn.lumetta/logs/lumetta.log"
  E2E_PIDS=()
  trap e2e_cleanup EXIT
}

e2e_cleanup() {
  for pid in "${E2E_PIDS[@]}"; do kill "$pid" 2>/dev/null || true; done
  # The web view's helper processes may still be writing their caches for a moment.
  rm -rf "$E2E_TMP" 2>/dev/null || { sleep 1; rm -rf "$E2E_TMP"; }
}

fail() {
  echo "FAIL: $*" >&2
  [ -f "$E2E_LOG" ] && sed 's/^/  log: /' "$E2E_LOG" >&2
  exit 1
}

# wait_for_line FILE TEXT SECONDS
wait_for_line() {
  local deadline=$((SECONDS + $3))
  while [ $SECONDS -lt $deadline ]; do
    [ -f "$1" ] && grep -qF -- "$2" "$1" && return 0
    sleep 0.1
  done
  return 1
}

# A throw-away Secret Service and runtime directory, for tests whose host stores an identity.
# Started before the host, so the bus never activates a keyring daemon of its own.
e2e_private_keyring() {
  for tool in keyctl unshare gnome-keyring-daemon dbus-send; do
    command -v "$tool" >/dev/null || fail "$tool is missing (scripts/setup installs it)"
  done
  export XDG_RUNTIME_DIR="$E2E_TMP/run"
  mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
  printf '%s' "throw-away-$RANDOM" | gnome-keyring-daemon --foreground --unlock --components=secrets >/dev/null 2>&1 &
  E2E_PIDS+=($!)
  for _ in $(seq 100); do
    dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
      org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null | grep -q 'boolean true' && return 0
    sleep 0.1
  done
}

# e2e_host_tests NAME FILE: a node test file of tests/e2e/host against the real host, in a user
# namespace of its own with a throw-away session keyring, so the kernel's persistent keyring
# (which outlives session keyrings) is a fresh one and no key reaches the user's own.
e2e_host_tests() {
  # Every test is bounded, so a window that stops answering fails the run instead of holding it,
  # and so is the whole file: a test runner that never gets going fails too.
  LUMETTA_BINARY="$E2E_BUILD/lumetta" timeout --kill-after=10 1800 unshare --user --map-current-user keyctl session - node --test --test-reporter=dot --test-timeout=600000 \
    "$E2E_ROOT/tests/e2e/host/$2" > "$E2E_TMP/out.txt" 2>&1 ||
    { grep -v dbus-daemon "$E2E_TMP/out.txt"; fail "$1 tests failed"; }
  echo "$1 end-to-end: ok"
}

# Starts the host in a user namespace and session keyring of its own and waits for its start-up:
# E2E_HOST_PID is the process started (the one to wait for), E2E_HOST the host itself.
e2e_start_host() {
  unshare --user --map-current-user keyctl session - "$E2E_BUILD/lumetta" > "$E2E_TMP/stdout.txt" 2>&1 &
  E2E_HOST_PID=$!
  E2E_PIDS+=("$E2E_HOST_PID")
  wait_for_line "$E2E_LOG" "startup: done" 30 || fail "no 'startup: done'"
  E2E_HOST=$(pgrep -P "$E2E_HOST_PID" -x lumetta || true)  # unshare and keyctl exec, so usually the same
  E2E_HOST=${E2E_HOST:-$E2E_HOST_PID}
}

screenshot() {
  xwd -root -silent | xwdtopnm 2>/dev/null | pnmtopng > "$E2E_ARTIFACTS/$1.png" 2>/dev/null || true
}

x_windows() { "$E2E_BUILD/x_tool" list; }

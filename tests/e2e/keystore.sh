#!/usr/bin/env bash
# The key-store tests against the real kernel key store, each in a throw-away session keyring,
# and against a real Secret Service (gnome-keyring, unlocked with a throw-away password) on a
# private D-Bus session with a throw-away HOME; then once more with no Secret Service at all.
# Nothing here reaches the user's own keyrings, bus or keyring files.
set -euo pipefail
build=${1:-build}
tests=$(realpath "$build/lumetta_tests")
for tool in keyctl dbus-run-session dbus-send gnome-keyring-daemon; do
  command -v "$tool" >/dev/null || { echo "keystore: $tool is missing (scripts/setup installs it)" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME=$work/home XDG_RUNTIME_DIR=$work/run
export XDG_DATA_HOME=$HOME/.local/share XDG_CONFIG_HOME=$HOME/.config XDG_CACHE_HOME=$HOME/.cache
mkdir -p "$HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
unset DISPLAY WAYLAND_DISPLAY GNOME_KEYRING_CONTROL SSH_AUTH_SOCK
export KEYCTL_SESSION_TEST=1

with_secret_service() {
  # Runs inside the private bus: start the daemon, wait for its name, run the tests, stop it.
  local tests=$1 mode=$2 filter=$3
  # A keyring directory of its own: the daemon creates its login keyring there afresh.
  export XDG_DATA_HOME=$HOME/$mode
  mkdir -p "$XDG_DATA_HOME"
  printf '%s' "throw-away-$RANDOM" | gnome-keyring-daemon --foreground --unlock --components=secrets >/dev/null 2>&1 &
  local daemon=$!
  trap 'kill "$daemon" 2>/dev/null; wait "$daemon" 2>/dev/null || true' EXIT
  for _ in $(seq 100); do
    dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
      org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null | grep -q 'boolean true' && break
    sleep 0.1
  done
  # A prompt would wait for ever: the time limit turns it into a failure.
  LUMETTA_TEST_SECRET_SERVICE=$mode timeout 120 keyctl session - "$tests" --gtest_brief=1 --gtest_filter="$filter"
}
export -f with_secret_service

echo "keystore: with a Secret Service"
dbus-run-session -- bash -c 'with_secret_service "$@"' _ "$tests" running 'KeystoreKernel*:KeystoreSecretService*'

echo "keystore: with a locked Secret Service"
dbus-run-session -- bash -c 'with_secret_service "$@"' _ "$tests" locked 'KeystoreLockedSecretService*'

echo "keystore: without a Secret Service"
# A bus address where nothing listens: the mirror is unavailable, as on a bare machine.
DBUS_SESSION_BUS_ADDRESS=unix:path=$work/no-bus LUMETTA_TEST_SECRET_SERVICE=absent \
  timeout 120 keyctl session - "$tests" --gtest_brief=1 --gtest_filter='KeystoreNoSecretService*'

#!/usr/bin/env bash
# The identity in the real host under Xvfb: onboarding, restart, sign-in. Nothing reaches the
# user's own keys: the host runs in a user namespace of its own (so the kernel's persistent
# keyring, which outlives session keyrings, is a fresh one) with a throw-away session keyring,
# and the Secret Service is a throw-away keyring daemon with its files in the temporary HOME.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
e2e_enter "$@"
for tool in keyctl unshare gnome-keyring-daemon dbus-send; do
  command -v "$tool" >/dev/null || fail "$tool is missing (scripts/setup installs it)"
done
export XDG_RUNTIME_DIR="$E2E_TMP/run"
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"

# Started before the host, so the bus never activates a keyring daemon of its own.
printf '%s' "throw-away-$RANDOM" | gnome-keyring-daemon --foreground --unlock --components=secrets >/dev/null 2>&1 &
E2E_PIDS+=($!)
for _ in $(seq 100); do
  dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null | grep -q 'boolean true' && break
  sleep 0.1
done

LUMETTA_BINARY="$E2E_BUILD/lumetta" unshare --user --map-current-user keyctl session - node --test --test-reporter=dot \
  "$E2E_ROOT/tests/e2e/host/identity.test.mjs" > "$E2E_TMP/out.txt" 2>&1 ||
  { grep -v dbus-daemon "$E2E_TMP/out.txt"; fail "identity tests failed"; }
echo "identity end-to-end: ok"

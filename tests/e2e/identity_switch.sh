#!/usr/bin/env bash
# Two identities in turn in the real host under Xvfb: a direct-message exchange, a logout, and
# nothing of the first identity left for the second or in any file. Throw-away session keyring
# in a user namespace of its own and a throw-away Secret Service, as in the identity test.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
e2e_enter "$@"
for tool in keyctl unshare gnome-keyring-daemon dbus-send; do
  command -v "$tool" >/dev/null || fail "$tool is missing (scripts/setup installs it)"
done
export XDG_RUNTIME_DIR="$E2E_TMP/run"
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"

printf '%s' "throw-away-$RANDOM" | gnome-keyring-daemon --foreground --unlock --components=secrets >/dev/null 2>&1 &
E2E_PIDS+=($!)
for _ in $(seq 100); do
  dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null | grep -q 'boolean true' && break
  sleep 0.1
done

LUMETTA_BINARY="$E2E_BUILD/lumetta" unshare --user --map-current-user keyctl session - node --test --test-reporter=dot \
  "$E2E_ROOT/tests/e2e/host/identitySwitch.test.mjs" > "$E2E_TMP/out.txt" 2>&1 ||
  { grep -v dbus-daemon "$E2E_TMP/out.txt"; fail "identity switch tests failed"; }
echo "identity switch end-to-end: ok"

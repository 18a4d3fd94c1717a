#!/usr/bin/env bash
# Device linking in the real host under Xvfb: a phone stand-in on the same network pairs with
# "Sync from phone" and reads "Sync to Mobile". The host's address probe must find a LAN address,
# so everything runs in a network namespace of this test's own, whose loopback carries the
# address 10.77.0.5 and the default route: never this machine's own network. The key store is a
# throw-away session keyring in that user namespace and a throw-away Secret Service.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
pairing_address=10.77.0.5
if [ -z "${LUMETTA_PAIRING_NETNS:-}" ]; then
  for tool in unshare ip keyctl gnome-keyring-daemon dbus-send xwd xwdtopnm; do
    command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing (scripts/setup installs it)" >&2; exit 1; }
  done
  export LUMETTA_PAIRING_NETNS=1
  exec unshare --user --map-root-user --net bash "$0" "$@"
fi
if [ -z "${LUMETTA_E2E_INNER:-}" ]; then
  ip link set lo up
  ip addr add "$pairing_address/24" dev lo
  ip route add default dev lo src "$pairing_address"
fi
e2e_enter "$@"
export XDG_RUNTIME_DIR="$E2E_TMP/run" LUMETTA_PAIRING_ADDRESS="$pairing_address"
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"

printf '%s' "throw-away-$RANDOM" | gnome-keyring-daemon --foreground --unlock --components=secrets >/dev/null 2>&1 &
E2E_PIDS+=($!)
for _ in $(seq 100); do
  dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null | grep -q 'boolean true' && break
  sleep 0.1
done

LUMETTA_BINARY="$E2E_BUILD/lumetta" LUMETTA_E2E_TMP="$E2E_TMP" LUMETTA_E2E_ARTIFACTS="$E2E_ARTIFACTS" \
  keyctl session - node --test --test-reporter=dot "$E2E_ROOT/tests/e2e/host/pairing.test.mjs" \
  > "$E2E_TMP/out.txt" 2>&1 || { grep -v dbus-daemon "$E2E_TMP/out.txt"; fail "pairing tests failed"; }
echo "device linking end-to-end: ok"

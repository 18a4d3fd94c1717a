#!/usr/bin/env bash
# Device linking in the real host under Xvfb: a phone stand-in on the same network pairs with
# "Sync from phone" and reads "Sync to Mobile". The host's address probe must find a LAN address,
# so everything runs in a network namespace of this test's own, whose loopback carries the
# address 10.77.0.5 and the default route: never this machine's own network (e2e_enter keeps a
# namespace that has loopback only as it is). The key store is a
# throw-away session keyring in a user namespace of the host tests' own and a throw-away Secret
# Service.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
pairing_address=10.77.0.5
if [ -z "${LUMETTA_PAIRING_NETNS:-}" ]; then
  for tool in unshare ip xwd xwdtopnm; do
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
e2e_private_keyring
export LUMETTA_PAIRING_ADDRESS="$pairing_address" LUMETTA_E2E_TMP="$E2E_TMP" LUMETTA_E2E_ARTIFACTS="$E2E_ARTIFACTS"
e2e_host_tests "device linking" pairing.test.mjs

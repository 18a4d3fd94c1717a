#!/usr/bin/env bash
# The end-to-end tests reach loopback only: the resolvers that the host's name lookups (its update
# check's among them) would ask and every other outside address have no route, while servers on
# 127.0.0.1 still answer and the real host runs in the same namespace. The user inside is the one
# outside, with no capability left over from setting the namespace up.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
export LUMETTA_OUTER_UID=${LUMETTA_OUTER_UID:-$(id -u)}
e2e_enter "$@"

[ "$(id -u)" -eq "$LUMETTA_OUTER_UID" ] || fail "user $(id -u) inside, $LUMETTA_OUTER_UID outside"
grep -qx $'CapAmb:\t0000000000000000' /proc/self/status || fail "ambient capabilities left: $(grep CapAmb /proc/self/status)"
if [ "$(id -u)" -ne 0 ]; then
  grep -qx $'CapEff:\t0000000000000000' /proc/self/status || fail "capabilities left: $(grep CapEff /proc/self/status)"
fi

links=$(ip -o link show | cut -d: -f2 | tr -d ' ' | tr '\n' ' ')
[ "$links" = "lo " ] || fail "interfaces besides loopback: $links"
ip -o link show lo | grep -q '[<,]UP[,>]' || fail "loopback is down"

# Connecting a UDP socket sends nothing but needs a route, so the probe itself leaks nothing.
# Resolvers on loopback would be this namespace's own, where none listens.
for address in $(awk '$1 == "nameserver" { print $2 }' /etc/resolv.conf) 192.0.2.1 2001:db8::1; do
  case "$address" in 127.* | ::1) continue ;; esac
  (exec 3<>"/dev/udp/$address/53") 2>/dev/null && fail "$address is reachable"
done

# A server on 127.0.0.1 answers.
node -e 'require("net").createServer((s) => s.end("here\n"))
  .listen(0, "127.0.0.1", function () { console.log(this.address().port); })' > "$E2E_TMP/port.txt" &
E2E_PIDS+=($!)
wait_for_line "$E2E_TMP/port.txt" "" 10 || fail "the loopback server did not start"
exec 3<>"/dev/tcp/127.0.0.1/$(cat "$E2E_TMP/port.txt")" || fail "127.0.0.1 refused"
read -r -t 10 reply <&3 || true
exec 3<&-
[ "${reply:-}" = here ] || fail "the loopback server answered '${reply:-}'"

# The host starts in the same namespace.
e2e_private_keyring
e2e_start_host
[ "$(readlink "/proc/$E2E_HOST/ns/net")" = "$(readlink /proc/self/ns/net)" ] || fail "the host has a network of its own"
echo "loopback only end-to-end: ok"

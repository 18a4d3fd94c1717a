#!/usr/bin/env bash
# The real host under Xvfb against a community server that lies about friends' box keys and
# hands out challenges shaped like signed requests. Throw-away session keyring in a user
# namespace of its own and a throw-away Secret Service, as in the identity test.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
e2e_enter "$@"
e2e_private_keyring
e2e_host_tests "hostile server" hostileServer.test.mjs

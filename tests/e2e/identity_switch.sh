#!/usr/bin/env bash
# Two identities in turn in the real host under Xvfb: a direct-message exchange, a logout, and
# nothing of the first identity left for the second or in any file. Throw-away session keyring
# in a user namespace of its own and a throw-away Secret Service, as in the identity test.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
e2e_enter "$@"
e2e_private_keyring
e2e_host_tests "identity switch" identitySwitch.test.mjs

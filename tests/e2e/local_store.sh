#!/usr/bin/env bash
# The page's message store against the real host's message caches under Xvfb, with a throw-away
# session keyring in a user namespace of its own: the caches open only for the stored identity.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
e2e_enter "$@"
e2e_private_keyring
e2e_host_tests "local store" localStore.test.mjs

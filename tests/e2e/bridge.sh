#!/usr/bin/env bash
# The command bridge of the real host under Xvfb, driven through WebKitWebDriver, with a throw-away
# session keyring in a user namespace of its own (a test stores an identity).
set -euo pipefail
source "$(dirname "$0")/lib.sh"
e2e_enter "$@"
e2e_private_keyring
e2e_host_tests "bridge" bridge.test.mjs

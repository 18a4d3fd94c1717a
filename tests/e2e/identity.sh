#!/usr/bin/env bash
# The identity in the real host under Xvfb: onboarding, restart, sign-in. Nothing reaches the
# user's own keys: the host runs in a user namespace of its own (so the kernel's persistent
# keyring, which outlives session keyrings, is a fresh one) with a throw-away session keyring,
# and the Secret Service is a throw-away keyring daemon with its files in the temporary HOME.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
e2e_enter "$@"
e2e_private_keyring
e2e_host_tests "identity" identity.test.mjs

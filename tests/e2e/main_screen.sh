#!/usr/bin/env bash
# The main screen in the real host under Xvfb: join the local community server, channel list.
# Onboarding stores keys, so the host runs with a throw-away session keyring in a user
# namespace of its own and a throw-away Secret Service, as in the identity test.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
e2e_enter "$@"
e2e_private_keyring
e2e_host_tests "main screen" mainScreen.test.mjs

#!/usr/bin/env bash
# The main screen in the real host under Xvfb: join the local community server, channel list,
# and a new user's first hour (screenshots of what the window shows go to test-artifacts/).
# Onboarding stores keys, so the host runs with a throw-away session keyring in a user
# namespace of its own and a throw-away Secret Service, as in the identity test.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
e2e_enter "$@"
e2e_private_keyring
# One window at a time: each file starts its own host on the one display and session bus.
e2e_host_tests "main screen" mainScreen.test.mjs
e2e_host_tests "a new user's first hour" userDay.test.mjs

#!/usr/bin/env bash
# The identity in the real host under Xvfb: onboarding, restart, sign-in. The kernel key store
# is a throw-away session keyring, so nothing reaches the user's own keys.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
e2e_enter "$@"
command -v keyctl >/dev/null || fail "keyctl is missing (scripts/setup installs it)"
LUMETTA_BINARY="$E2E_BUILD/lumetta" keyctl session - node --test --test-reporter=dot \
  "$E2E_ROOT/tests/e2e/host/identity.test.mjs" > "$E2E_TMP/out.txt" 2>&1 ||
  { grep -v dbus-daemon "$E2E_TMP/out.txt"; fail "identity tests failed"; }
echo "identity end-to-end: ok"

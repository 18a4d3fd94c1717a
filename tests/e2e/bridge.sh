#!/usr/bin/env bash
# The command bridge of the real host under Xvfb, driven through WebKitWebDriver.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
e2e_enter "$@"
LUMETTA_BINARY="$E2E_BUILD/lumetta" node --test --test-reporter=dot "$E2E_ROOT/tests/e2e/host/bridge.test.mjs" \
  > "$E2E_TMP/out.txt" 2>&1 || { grep -v dbus-daemon "$E2E_TMP/out.txt"; fail "bridge tests failed"; }
echo "bridge end-to-end: ok"

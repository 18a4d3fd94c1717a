#!/usr/bin/env bash
# The page's message store against the real host's message caches under Xvfb.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
e2e_enter "$@"
LUMETTA_BINARY="$E2E_BUILD/lumetta" node --test --test-reporter=dot "$E2E_ROOT/tests/e2e/host/localStore.test.mjs" \
  > "$E2E_TMP/out.txt" 2>&1 || { grep -v dbus-daemon "$E2E_TMP/out.txt"; fail "local store tests failed"; }
echo "local store end-to-end: ok"

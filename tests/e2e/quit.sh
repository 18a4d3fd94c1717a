#!/usr/bin/env bash
# Quitting the real host under Xvfb while update requests hang: the process ends promptly and
# a start right after it opens its own window.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
e2e_enter "$@"
export XDG_RUNTIME_DIR="$E2E_TMP/run" E2E_TMP E2E_BUILD
mkdir -m 700 "$XDG_RUNTIME_DIR"
LUMETTA_BINARY="$E2E_BUILD/lumetta" unshare --user --map-current-user keyctl session - node --test --test-reporter=dot \
  "$E2E_ROOT/tests/e2e/host/quit.test.mjs" > "$E2E_TMP/out.txt" 2>&1 ||
  { grep -v dbus-daemon "$E2E_TMP/out.txt"; fail "quit tests failed"; }
echo "quit end-to-end: ok"

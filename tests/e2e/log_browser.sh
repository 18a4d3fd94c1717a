#!/usr/bin/env bash
# The log-browser window in the real shell under Xvfb: created once, focused by a second call,
# built afresh after it was closed.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
e2e_enter "$@"

out="$E2E_TMP/log_browser.txt"
"$E2E_BUILD/lumetta_tests" --gtest_filter='LogBrowserWindow.*' > "$out" 2>&1 || { cat "$out" >&2; fail "log-browser window test failed"; }
grep -q "SKIPPED" "$out" && { cat "$out" >&2; fail "the window test was skipped"; }
grep -q "\[  PASSED  \] 1 test" "$out" || { cat "$out" >&2; fail "the window test did not run"; }
echo "log-browser window end-to-end: ok"

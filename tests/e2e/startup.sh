#!/usr/bin/env bash
# The real host under Xvfb: splash, hand-over to the main window, single instance, clean exit.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
e2e_enter "$@"

"$E2E_BUILD/lumetta" > "$E2E_TMP/stdout.txt" 2>&1 &
pid=$!
E2E_PIDS+=("$pid")

wait_for_line "$E2E_LOG" "startup: windows created" 20 || fail "no 'startup: windows created'"
sleep 0.8
x_windows > "$E2E_TMP/windows-splash.txt"
grep -qP '^Lumetta\t420x260\tviewable$' "$E2E_TMP/windows-splash.txt" || fail "splash not shown: $(cat "$E2E_TMP/windows-splash.txt")"
grep -qP '^Lumetta\t\d+x\d+\thidden$' "$E2E_TMP/windows-splash.txt" || fail "main window should exist hidden"
screenshot startup-splash

wait_for_line "$E2E_LOG" "startup: done" 10 || fail "no 'startup: done'"
grep -qF "startup: closing splash" "$E2E_LOG" || fail "splash was not closed"
sleep 1
x_windows > "$E2E_TMP/windows-main.txt"
grep -qP '^Lumetta\t1200x800\tviewable$' "$E2E_TMP/windows-main.txt" || fail "main window not shown: $(cat "$E2E_TMP/windows-main.txt")"
grep -q '420x260' "$E2E_TMP/windows-main.txt" && fail "splash still there"
screenshot startup-main
# The page came from the asset table: nothing fell back to index.html for a missing asset.
grep -q "not found; fallback" "$E2E_LOG" && fail "an asset of the page was missing"

# A second start hands over and exits 0.
set +e
timeout 20 "$E2E_BUILD/lumetta" > "$E2E_TMP/second.txt" 2>&1
second=$?
set -e
[ "$second" -eq 0 ] || fail "second instance exited $second"
wait_for_line "$E2E_LOG" "a second Lumetta was started: showing this one" 5 || fail "no hand-off line"
[ "$(grep -c 'starting (linux x86_64)' "$E2E_LOG")" -eq 1 ] || fail "the second instance wrote to the log"

# Closing the main window ends the program cleanly (no tray here).
"$E2E_BUILD/x_tool" close Lumetta || fail "no window to close"
for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$pid" 2>/dev/null && fail "still running after the close request"
wait "$pid" && rc=0 || rc=$?
[ "$rc" -eq 0 ] || fail "exit status $rc"
grep -qF "exit requested (code None)" "$E2E_LOG" || fail "no exit-requested line"
grep -qF "[app_lib][INFO] exiting" "$E2E_LOG" || fail "no exiting line"
echo "startup end-to-end: ok"

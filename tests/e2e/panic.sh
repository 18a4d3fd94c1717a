#!/usr/bin/env bash
# The panic hook in the real host under Xvfb: a fatal signal on any of the host's threads is
# reported with that thread's name to stderr.log and the journal before the process dies as
# before, and a fatal start-up error is followed by the previous hook's own message.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
e2e_enter "$@"
logs="$XDG_DATA_HOME/q-vorn.lumetta/logs"

# The kernel keeps 15 bytes of a thread's name; the report has the whole one.
for thread in main task-pool journal-writer journal-heartbeat; do
  rm -rf "$XDG_DATA_HOME"
  e2e_start_host
  pid=$E2E_HOST_PID host=$E2E_HOST
  tid=$host
  if [ "$thread" != main ]; then
    # Short-lived threads may end between the listing and the read: skip them quietly.
    tid=$(grep -slx "${thread:0:15}" /proc/"$host"/task/*/comm | head -n1 | cut -d/ -f5 || true)
    [ -n "$tid" ] || fail "no thread named $thread"
  fi
  /usr/bin/python3 -c 'import ctypes, sys; sys.exit(ctypes.CDLL(None).syscall(234, int(sys.argv[1]), int(sys.argv[2]), 11))' \
    "$host" "$tid" || fail "could not signal $thread"
  wait "$pid" && rc=0 || rc=$?
  [ "$rc" -eq 139 ] || fail "$thread: exit status $rc, not the signal's own end"
  # Sent from outside, so without a fault address.
  grep -qx "panic on thread '$thread': fatal signal 11 (SIGSEGV)" "$logs/stderr.log" ||
    { cat "$logs/stderr.log" >&2; fail "no report for $thread"; }
  grep -hF '"ev":"host.panic"' "$logs"/journal/session-*.ndjson | grep -qF "\"thread\":\"$thread\"" ||
    fail "no journal event for $thread"
done

# A fatal start-up error: the report, then the previous hook's message, then the abort.
rm -rf "$XDG_DATA_HOME"
env -u DISPLAY unshare --user --map-current-user keyctl session - "$E2E_BUILD/lumetta" > "$E2E_TMP/stdout.txt" 2>&1 && rc=0 || rc=$?
[ "$rc" -eq 134 ] || fail "no display: exit status $rc"
report=$(grep -n "panic on thread 'main': the application could not be built: cannot open the display" "$logs/stderr.log" | cut -d: -f1)
previous=$(grep -n "terminate called without an active exception" "$logs/stderr.log" | cut -d: -f1)
[ -n "$report" ] && [ -n "$previous" ] && [ "$previous" -gt "$report" ] ||
  { cat "$logs/stderr.log" >&2; fail "the report and then the previous hook's message were expected"; }
echo "panic end-to-end: ok"

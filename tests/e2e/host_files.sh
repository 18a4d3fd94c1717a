#!/usr/bin/env bash
# What the real host leaves on disk under Xvfb: every file it writes, the web view's included,
# is the user's alone (0600) in directories for the user alone (0700); without a home it
# runs and keeps nothing.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
e2e_enter "$@"
export XDG_RUNTIME_DIR="$E2E_TMP/run"
mkdir -m 700 "$XDG_RUNTIME_DIR"
umask 022  # what a desktop session usually has

run_until_closed() {
  e2e_start_host
  local pid=$E2E_HOST_PID
  # The page stores its first settings in local storage.
  for _ in $(seq 100); do compgen -G "$XDG_DATA_HOME/q-vorn.lumetta/webview/localstorage/*.localstorage" >/dev/null && break; sleep 0.1; done
  "$E2E_BUILD/x_tool" close Lumetta || fail "no window to close"
  for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  wait "$pid" || fail "the host did not exit cleanly"
}

run_until_closed
data="$XDG_DATA_HOME/q-vorn.lumetta"
for f in logs/lumetta.log logs/stderr.log webview/localstorage; do [ -e "$data/$f" ] || fail "$f was not written"; done
compgen -G "$data/logs/journal/session-*.ndjson" >/dev/null || fail "no journal file"
compgen -G "$data/webview/localstorage/*.localstorage" >/dev/null || fail "no local storage file"
[ -f "$XDG_RUNTIME_DIR/q-vorn.lumetta/tray-icon.png" ] || fail "no tray icon file"
open_to_others=$(find "$XDG_DATA_HOME" "$XDG_RUNTIME_DIR/q-vorn.lumetta" \
  \( -type f ! -perm 0600 \) -o \( -type d ! -perm 0700 \) -printf '%m %p\n')
[ -z "$open_to_others" ] || fail "open to others:
$open_to_others"

# Started without HOME and XDG_DATA_HOME: a warning, then the program runs keeping nothing.
passwd_home=$(getent passwd "$(id -u)" | cut -d: -f6)
[ -e "$passwd_home/.local/share/q-vorn.lumetta" ] && had_data=1 || had_data=0
rm -rf "$XDG_DATA_HOME" "$XDG_RUNTIME_DIR/q-vorn.lumetta"
out="$E2E_TMP/homeless.txt"
env -u HOME -u XDG_DATA_HOME XDG_CACHE_HOME="$E2E_TMP/cache" \
  unshare --user --map-current-user keyctl session - "$E2E_BUILD/lumetta" > "$out" 2>&1 &
pid=$!
E2E_PIDS+=("$pid")
wait_for_line "$out" "startup: done" 30 || { cat "$out" >&2; fail "no 'startup: done' without a home"; }
grep -qF "[app_lib][WARN] startup: no data directory, nothing will be kept: " "$out" || fail "no data-directory warning"
grep -qF "[app_lib][WARN] journal: no log directory: " "$out" || fail "no journal warning"
sleep 3
"$E2E_BUILD/x_tool" list | grep -qP '^Lumetta\t1200x800\tviewable$' || fail "no main window without a home"
screenshot host-files-homeless
"$E2E_BUILD/x_tool" close Lumetta || fail "no window to close"
for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
wait "$pid" && rc=0 || rc=$?
[ "$rc" -eq 0 ] || { cat "$out" >&2; fail "exit status $rc without a home"; }
# Only the tray's picture in the session's runtime directory, which ends with the session.
kept=$(find "$E2E_TMP" -path "$XDG_RUNTIME_DIR" -prune -o \( -name 'q-vorn.lumetta*' -o -name '*.log' \
  -o -name 'desktop-settings.json' -o -name 'session-*.ndjson' -o -name '*.localstorage' \) -print)
[ -z "$kept" ] || fail "files kept without a home: $kept"
[ "$had_data" = 1 ] || [ ! -e "$passwd_home/.local/share/q-vorn.lumetta" ] || fail "wrote into $passwd_home"
echo "host files end-to-end: ok"

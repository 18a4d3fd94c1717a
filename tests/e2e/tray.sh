#!/usr/bin/env bash
# The tray in the real host under Xvfb: the indicator library against a status-notifier watcher
# on the private session bus, close-to-tray through the real window, and no tray without the library.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
e2e_enter "$@"
grep -qE 'lib(ayatana-)?appindicator3\.so\.1' <(/sbin/ldconfig -p) || fail "no indicator library (scripts/setup installs it)"
/usr/bin/python3 -c 'import gi' || fail "python3-gi is missing (scripts/setup installs it)"
export XDG_RUNTIME_DIR="$E2E_TMP/run" E2E_TMP E2E_BUILD
mkdir -m 700 "$XDG_RUNTIME_DIR"

LUMETTA_BINARY="$E2E_BUILD/lumetta" unshare --user --map-current-user keyctl session - node --test --test-reporter=dot \
  "$E2E_ROOT/tests/e2e/host/tray.test.mjs" > "$E2E_TMP/out.txt" 2>&1 ||
  { grep -v dbus-daemon "$E2E_TMP/out.txt"; fail "tray tests failed"; }

# Without the library there is no icon, and closing the window quits even with close-to-tray on.
rm -rf "$XDG_DATA_HOME"
export LUMETTA_SETTINGS_DIR="$E2E_TMP/settings"
mkdir -p "$LUMETTA_SETTINGS_DIR"
printf '{\n  "closeToTray": true\n}' > "$LUMETTA_SETTINGS_DIR/desktop-settings.json"
hide='for l in libayatana-appindicator3.so.1 libappindicator3.so.1; do
  for d in /usr/lib/x86_64-linux-gnu /lib/x86_64-linux-gnu; do [ -e "$d/$l" ] && mount --bind /dev/null "$d/$l"; done
done; exec keyctl session - "$@"'
unshare --user --map-current-user --mount bash -c "$hide" hide "$E2E_BUILD/lumetta" > "$E2E_TMP/no-tray.txt" 2>&1 &
pid=$!
E2E_PIDS+=("$pid")
wait_for_line "$E2E_LOG" "startup: done" 30 || fail "no 'startup: done' without the library"
grep -qF "[app_lib::tray][WARN] tray: could not create the icon, closing the window will quit: " "$E2E_LOG" ||
  fail "no warning about the missing tray"
grep -qF "tray: close-to-tray is on" "$E2E_LOG" || fail "the setting was not read"
sleep 0.5
"$E2E_BUILD/x_tool" close Lumetta || fail "no window to close"
for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$pid" 2>/dev/null && fail "closing without a tray did not quit"
wait "$pid" && rc=0 || rc=$?
[ "$rc" -eq 0 ] || fail "exit status $rc without a tray"
grep -qF "close: window hidden to the tray" "$E2E_LOG" && fail "hidden to a tray that does not exist"
echo "tray end-to-end: ok"

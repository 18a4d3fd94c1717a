#!/usr/bin/env bash
# The desktop window in a call: the real host under Xvfb, with a private PulseAudio (a null sink
# for what it plays and a sine source as its microphone) in the test's own runtime directory,
# joins a voice channel through its UI with a headless Chromium on the local community server and
# the test forwarding unit (page/tests/e2e/hostCall.e2e.ts). The host's own call engine places the
# call; a host that says it cannot run it skips the test with its reason, never passes it.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
e2e_enter "$@"
e2e_private_keyring
[ -d "$E2E_ROOT/testing/forwarding-unit/node_modules/werift" ] || fail "the forwarding unit's packages are missing (scripts/setup installs them)"

probe=$(LUMETTA_BINARY="$E2E_BUILD/lumetta" unshare --user --map-current-user keyctl session - \
  node "$E2E_ROOT/tests/e2e/host/voiceEngineProbe.mjs" 2> "$E2E_TMP/probe.txt" | tail -n 1) ||
  { cat "$E2E_TMP/probe.txt" >&2; fail "could not ask the host about its call engine"; }
case "$probe" in
  '{"available":true,'*) ;;
  '{"available":false,'*) echo "host call end-to-end: SKIPPED, the host's call engine is unavailable: $probe"; exit 0 ;;
  *) cat "$E2E_TMP/probe.txt" >&2; fail "the host's answer about its call engine: $probe" ;;
esac

for tool in pulseaudio pactl parec; do command -v "$tool" >/dev/null || fail "$tool is missing (scripts/setup installs it)"; done
tone=440
pulseaudio -n --daemonize=no --exit-idle-time=-1 --use-pid-file=no --log-target=file:"$E2E_TMP/pulse.log" \
  -L "module-native-protocol-unix auth-anonymous=1" \
  -L "module-null-sink sink_name=lumetta_out rate=48000" \
  -L "module-sine-source source_name=lumetta_tone rate=48000 frequency=$tone" >/dev/null 2>&1 &
E2E_PIDS+=($!)
for _ in $(seq 100); do pactl info >/dev/null 2>&1 && break; sleep 0.1; done
pactl info >/dev/null 2>&1 || { cat "$E2E_TMP/pulse.log" >&2; fail "the private sound server did not start"; }
pactl set-default-sink lumetta_out
pactl set-default-source lumetta_tone

cd "$E2E_ROOT/page"
LUMETTA_BINARY="$E2E_BUILD/lumetta" LUMETTA_HOST_TONE=$tone LUMETTA_HOST_SINK_MONITOR=lumetta_out.monitor \
  unshare --user --map-current-user keyctl session - npx vitest run --config vitest.hostcall.config.ts --reporter=dot \
  > "$E2E_TMP/out.txt" 2>&1 || { grep -v dbus-daemon "$E2E_TMP/out.txt"; fail "host call tests failed"; }
echo "host call end-to-end: ok"

#!/usr/bin/env bash
# The host's call engine (src/voice) against the test forwarding unit, two engines in one room,
# test tones instead of a sound server.
set -euo pipefail
cd "$(dirname "$0")/../.."
build=$(cd "${1:-build}" && pwd)
[ -x "$build/voice_probe" ] || { echo "FAIL: $build/voice_probe is missing (make build)" >&2; exit 1; }
[ -d testing/forwarding-unit/node_modules/werift ] || { echo "FAIL: the forwarding unit's packages are missing (scripts/setup installs them)" >&2; exit 1; }
LUMETTA_BUILD=$build node --test --test-reporter=dot tests/voice/engine.test.mjs

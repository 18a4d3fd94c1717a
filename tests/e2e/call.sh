#!/usr/bin/env bash
# Calls through the UI between two headless Chromiums, on the local community server and the
# test forwarding unit (testing/forwarding-unit): hearing, speaking, video, moderation, rejoin
# and the reconnect policy.
set -euo pipefail
cd "$(dirname "$0")/../.."
[ -d testing/forwarding-unit/node_modules/werift ] || { echo "FAIL: the forwarding unit's packages are missing (scripts/setup installs them)" >&2; exit 1; }
cd page
npx vitest run --config vitest.call.config.ts --reporter=dot

#!/usr/bin/env bash
# The built page in headless Chromium.
set -euo pipefail
cd "$(dirname "$0")/../../page"
npx vitest run --config vitest.e2e.config.ts --reporter=dot

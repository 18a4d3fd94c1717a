import { defineConfig } from "vitest/config";

// The desktop window in a call with a headless Chromium (tests/e2e/host_call.sh).
export default defineConfig({
  test: {
    environment: "node",
    include: ["tests/e2e/hostCall.e2e.ts"],
    testTimeout: 150_000,
    hookTimeout: 180_000,
    fileParallelism: false,
  },
});

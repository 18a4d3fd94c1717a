import { defineConfig } from "vitest/config";

// Browser tests: the built page in headless Chromium. Run after `npm run build`.
export default defineConfig({
  test: {
    environment: "node",
    include: ["tests/e2e/**/*.e2e.ts"],
    // Calls run on their own (tests/e2e/call.sh and host_call.sh, with their configs).
    exclude: ["tests/e2e/call.e2e.ts", "tests/e2e/hostCall.e2e.ts"],
    testTimeout: 60_000,
    hookTimeout: 60_000,
    fileParallelism: false,
  },
});

import { defineConfig } from "vitest/config";

// Calls between two headless Chromiums through the test forwarding unit (tests/e2e/call.sh).
export default defineConfig({
  test: {
    environment: "node",
    include: ["tests/e2e/call.e2e.ts"],
    testTimeout: 90_000,
    hookTimeout: 120_000,
    fileParallelism: false,
  },
});

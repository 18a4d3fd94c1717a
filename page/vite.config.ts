import { defineConfig } from "vite";
import react from "@vitejs/plugin-react";

// Relative asset paths: the host serves the build from its own scheme, and the same
// build also runs from any plain web server.
export default defineConfig({
  base: "./",
  plugins: [react()],
  build: {
    outDir: "dist",
    emptyOutDir: true,
    assetsDir: "_app",
    sourcemap: false,
    chunkSizeWarningLimit: 2000,
  },
  server: { host: "127.0.0.1" },
  preview: { host: "127.0.0.1" },
});

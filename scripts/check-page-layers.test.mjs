// The layer check over small made-up trees: each case is the files of a page/src and the
// violations it must report.
import assert from "node:assert/strict";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import test from "node:test";
import { createRequire } from "node:module";
import { fileURLToPath } from "node:url";
import { layerViolations, pageImports } from "./check-page-layers.mjs";

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "..");
const ts = createRequire(path.join(root, "page", "package.json"))("typescript");

const base = {
  "main.tsx": `import { Root } from "./app/Root";`,
  "app/Root.tsx": `import { MainScreen } from "../chat"; import { Gate } from "../identity";`,
  "core/store.ts": `export const store = 1;`,
  "identity/index.ts": `export { Gate } from "./Gate"; import { store } from "../core/store";`,
  "identity/Gate.tsx": `export const Gate = 1;`,
  "identity/testing/fake.ts": `export const fake = 1;`,
  "chat/index.ts": `export { MainScreen } from "./MainScreen";`,
  "chat/MainScreen.tsx": `import type { Gate } from "../identity"; export const MainScreen = 1;`,
  "admin/index.ts": `import { MainScreen } from "../chat";`,
};

const cases = [
  ["the layered tree", {}, []],
  ["core importing a feature", { "core/store.ts": `import { Gate } from "../identity";` }, ["core/store.ts imports identity/index.ts: core imports no feature"]],
  ["a feature importing app", { "admin/index.ts": `import { Root } from "../app/Root";` }, ["admin/index.ts imports app/Root.tsx: only the entry imports app/"]],
  ["core importing app by a dynamic import", { "core/store.ts": `const r = import("../app/Root");` }, ["core/store.ts imports app/Root.tsx: only the entry imports app/"]],
  [
    "two features importing each other",
    { "chat/MainScreen.tsx": `import "../admin";` },
    ["admin and chat import each other: admin/index.ts imports chat/index.ts; chat/MainScreen.tsx imports admin/index.ts"],
  ],
  ["a feature reaching past the index", { "admin/index.ts": `export { MainScreen } from "../chat/MainScreen";` }, ["admin/index.ts imports chat/MainScreen.tsx: go through an index.ts of chat"]],
  ["a test using another feature's testing helpers", { "chat/MainScreen.test.tsx": `import { fake } from "../identity/testing/fake";` }, []],
  [
    "product code using another feature's testing helpers",
    { "chat/MainScreen.tsx": `import { fake } from "../identity/testing/fake";` },
    ["chat/MainScreen.tsx imports identity/testing/fake.ts: go through an index.ts of identity"],
  ],
];

for (const [name, changes, expected] of cases) {
  test(name, () => {
    const dir = fs.mkdtempSync(path.join(os.tmpdir(), "page-layers-"));
    try {
      for (const [file, text] of Object.entries({ ...base, ...changes })) {
        fs.mkdirSync(path.dirname(path.join(dir, file)), { recursive: true });
        fs.writeFileSync(path.join(dir, file), text);
      }
      assert.deepEqual(layerViolations(dir, pageImports(dir, ts)), expected);
    } finally {
      fs.rmSync(dir, { recursive: true, force: true });
    }
  });
}

#!/usr/bin/env node
// The page's layers point down: src/app composes the features (identity, chat, admin, voice),
// which stand on src/core. Reads the import statements of page/src and fails when
//   - core imports a feature or app,
//   - anything but the entry (main.tsx) imports app,
//   - two features import each other, or
//   - a feature reaches into another past an index.ts (tests may use its testing/ helpers).
import fs from "node:fs";
import path from "node:path";
import { createRequire } from "node:module";
import { fileURLToPath } from "node:url";

export const FEATURES = ["identity", "chat", "admin", "voice"];
const SOURCE = /\.(ts|tsx|mjs|js)$/;
const TEST = /\.test\.(ts|tsx)$/;
const CANDIDATES = ["", ".ts", ".tsx", ".mjs", ".js", "/index.ts", "/index.tsx"];

function listFiles(dir) {
  const out = [];
  for (const entry of fs.readdirSync(dir, { withFileTypes: true })) {
    const full = path.join(dir, entry.name);
    if (entry.isDirectory()) out.push(...listFiles(full));
    else if (SOURCE.test(entry.name)) out.push(full);
  }
  return out;
}

function resolve(fromFile, specifier) {
  const base = path.resolve(path.dirname(fromFile), specifier);
  for (const ending of CANDIDATES) {
    const candidate = base + ending;
    if (fs.existsSync(candidate) && fs.statSync(candidate).isFile()) return candidate;
  }
  return null;
}

// "app", "core", a feature's name, "entry" for main.tsx, or null outside the known layers.
function layerOf(srcDir, file) {
  const parts = path.relative(srcDir, file).split(path.sep);
  if (parts[0].startsWith("..")) return null;
  if (parts.length === 1) return parts[0].startsWith("main.") ? "entry" : null;
  return parts[0];
}

/** Every import of page/src as {from, to, fromLayer, toLayer}, relative paths only. */
export function pageImports(srcDir, ts) {
  const edges = [];
  for (const file of listFiles(srcDir)) {
    const info = ts.preProcessFile(fs.readFileSync(file, "utf8"), true, true);
    for (const { fileName } of info.importedFiles) {
      if (!fileName.startsWith(".")) continue;
      const target = resolve(file, fileName);
      if (!target) continue;
      edges.push({ from: file, to: target, fromLayer: layerOf(srcDir, file), toLayer: layerOf(srcDir, target) });
    }
  }
  return edges;
}

export function layerViolations(srcDir, edges) {
  const problems = [];
  const rel = (file) => path.relative(srcDir, file).split(path.sep).join("/");
  const between = new Map();
  for (const edge of edges) {
    const { fromLayer: a, toLayer: b } = edge;
    if (a === b || b === null) continue;
    const where = `${rel(edge.from)} imports ${rel(edge.to)}`;
    if (b === "app" && a !== "entry") problems.push(`${where}: only the entry imports app/`);
    if (a === "core" && (FEATURES.includes(b) || b === "entry")) problems.push(`${where}: core imports no feature`);
    if (FEATURES.includes(a) && FEATURES.includes(b)) {
      if (!between.has(`${a} ${b}`)) between.set(`${a} ${b}`, where);
      const inside = rel(edge.to).slice(b.length + 1);
      const testSupport = inside.startsWith("testing/") && (TEST.test(edge.from) || rel(edge.from).includes("/testing/"));
      if (!/(^|\/)index\.tsx?$/.test(inside) && !testSupport) problems.push(`${where}: go through an index.ts of ${b}`);
    }
  }
  for (const [pair, where] of between) {
    const [a, b] = pair.split(" ");
    if (a < b && between.has(`${b} ${a}`)) problems.push(`${a} and ${b} import each other: ${where}; ${between.get(`${b} ${a}`)}`);
  }
  return problems;
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "..");
  const ts = createRequire(path.join(root, "page", "package.json"))("typescript");
  const srcDir = path.join(root, "page", "src");
  const problems = layerViolations(srcDir, pageImports(srcDir, ts));
  for (const problem of problems) console.error(problem);
  if (problems.length > 0) {
    console.error(`page layers: ${problems.length} violation(s)`);
    process.exit(1);
  }
  console.log("page layers: ok");
}

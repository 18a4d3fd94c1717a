// Fails unless the module imports nothing and exports memory and every named function.
import { readFileSync } from 'node:fs';

const [file, ...names] = process.argv.slice(2);
const module = new WebAssembly.Module(readFileSync(file));
const imports = WebAssembly.Module.imports(module);
if (imports.length > 0) {
  console.error(`audio-native.wasm must not import anything; it imports ${imports.map((i) => `${i.module}.${i.name}`).join(', ')}`);
  process.exit(1);
}
const exported = new Set(WebAssembly.Module.exports(module).map((e) => e.name));
const missing = ['memory', ...names].filter((n) => !exported.has(n));
if (missing.length > 0) {
  console.error(`audio-native.wasm lacks the exports ${missing.join(', ')}`);
  process.exit(1);
}

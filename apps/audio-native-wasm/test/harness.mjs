// Builds the module once per test run and loads the worklet script in a stand-in audio worklet scope.
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import vm from 'node:vm';

const here = dirname(fileURLToPath(import.meta.url));
export const root = join(here, '..', '..', '..');

let compiled = null;
export function compiledModule() {
  if (compiled) return compiled;
  const dir = mkdtempSync(join(tmpdir(), 'audio-native-'));
  try {
    const out = join(dir, 'audio-native.wasm');
    execFileSync(join(here, '..', 'build.sh'), [out], { stdio: 'inherit' });
    compiled = new WebAssembly.Module(readFileSync(out));
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
  return compiled;
}

export function instantiate() {
  return new WebAssembly.Instance(compiledModule(), {}).exports;
}

// Runs the worklet script with `sampleRate` and answers the registered processor class and the
// messages each processor posts.
export function loadWorklet(sampleRate) {
  const registered = {};
  class AudioWorkletProcessor {
    constructor() {
      const posted = [];
      this.posted = posted;
      this.port = { onmessage: null, postMessage: (message) => posted.push(message) };
    }
  }
  const scope = {
    AudioWorkletProcessor,
    registerProcessor: (name, cls) => (registered[name] = cls),
    sampleRate,
    WebAssembly,
    Float32Array,
    Array,
    Error,
    Number,
    String,
    Date,
  };
  vm.createContext(scope);
  vm.runInContext(readFileSync(join(root, 'page', 'public', 'audio-worklet.js'), 'utf8'), scope);
  return registered;
}

export function send(processor, data) {
  processor.port.onmessage({ data });
}

export function block(fill) {
  const b = new Float32Array(128);
  for (let i = 0; i < 128; i++) b[i] = fill(i);
  return b;
}

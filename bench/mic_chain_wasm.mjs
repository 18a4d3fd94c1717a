// The microphone chain's WebAssembly module under Node, with everything on and a far end present,
// against the same chain built natively (bench_mic_chain, same signal and settings) in the same run.
// The goal: under 1 ms of CPU per 10 ms frame.
// Usage: node bench/mic_chain_wasm.mjs [module.wasm] [bench_mic_chain]
import { execFileSync } from 'node:child_process';
import { existsSync, readFileSync } from 'node:fs';
import { figure } from './figure.mjs';

const wasmPath = process.argv[2] ?? 'page/public/wasm/audio-native.wasm';
const nativePath = process.argv[3] ?? 'build/bench_mic_chain';
const RATE = 48000;
const BLOCK = 128;
const BLOCKS = 37500; // 100 s of audio, 10,000 frames
const FRAMES = (BLOCKS * BLOCK) / (RATE / 100);

// The native benchmark's signal: a 180 Hz buzz with harmonics, on and off every half second, over low noise.
function testSignal() {
  const s = new Float32Array(BLOCKS * BLOCK);
  let seed = 1;
  for (let i = 0; i < s.length; i++) {
    seed = (Math.imul(seed, 1664525) + 1013904223) >>> 0;
    const noise = ((seed >>> 8) / 8388608 - 1) * 0.002;
    const on = Math.floor(i / (RATE / 2)) % 2 === 0;
    let voice = 0;
    for (let h = 1; h <= 5; h++) voice += Math.sin((2 * Math.PI * 180 * h * i) / RATE) / h;
    s[i] = noise + (on ? 0.1 * voice : 0);
  }
  return s;
}

const SETTINGS = [
  [4, 1], // noise cancellation
  [17, 1], // built-in processing: echo canceller, noise suppressor, high-pass filter, gain controller
  [33, 1], // gate
  [32, 1], // click look-ahead
];

const { exports } = new WebAssembly.Instance(new WebAssembly.Module(readFileSync(wasmPath)), {});
if (!exports.init(RATE)) throw new Error('init refused 48 kHz');
for (const [id, value] of SETTINGS) exports.apply_setting(id, value);
const signal = testSignal();
let input = new Float32Array(exports.memory.buffer, exports.input_ptr(), BLOCK);
let render = new Float32Array(exports.memory.buffer, exports.render_ptr(), BLOCK);
// CPU time, and the fastest of five 20 s stretches: on a shared machine wall time and the slower
// stretches also measure the neighbours.
const PASS = BLOCKS / 5;
const cpuUs = () => {
  const { user, system } = process.cpuUsage();
  return user + system;
};
let wasmUs = Infinity;
for (let pass = 0; pass < 5; pass++) {
  const start = cpuUs();
  for (let b = pass * PASS; b < (pass + 1) * PASS; b++) {
    if (input.buffer !== exports.memory.buffer) {
      input = new Float32Array(exports.memory.buffer, exports.input_ptr(), BLOCK);
      render = new Float32Array(exports.memory.buffer, exports.render_ptr(), BLOCK);
    }
    const block = signal.subarray(b * BLOCK, (b + 1) * BLOCK);
    input.set(block);
    render.set(block);
    exports.process_block_with_render();
  }
  wasmUs = Math.min(wasmUs, (cpuUs() - start) / (FRAMES / 5));
}
if (exports.stat(16) !== 1 || exports.stat(7) !== 1) throw new Error('the processing module or the noise canceller did not run');

// The native line reads "... everything ... | ours <us> us | ...".
const native = existsSync(nativePath)
  ? execFileSync(nativePath, { encoding: 'utf8' })
      .split('\n')
      .find((l) => l.includes('everything'))
  : undefined;
const nativeUs = Number(/\| ours ([\d.]+) us/.exec(native ?? '')?.[1]);
figure({
  what: `mic chain (WebAssembly under Node, the worklet's calls, everything on, far end present): CPU per 10 ms frame, ${(wasmUs / 100).toFixed(2)}% of real time, goal under 1000 us`,
  ours: [wasmUs],
  baseline: [Number.isFinite(nativeUs) ? nativeUs : NaN],
  baselineWhat: 'the same chain built natively, same signal and settings',
  unit: 'us',
});

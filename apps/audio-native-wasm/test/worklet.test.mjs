import assert from 'node:assert/strict';
import { test } from 'node:test';

import { block, compiledModule, loadWorklet, send } from './harness.mjs';

function processor(rate, withModule = true) {
  const { 'noise-suppressor': NoiseSuppressor } = loadWorklet(rate);
  assert.ok(NoiseSuppressor, 'registered as noise-suppressor');
  return new NoiseSuppressor({ processorOptions: withModule ? { wasmModule: compiledModule() } : {} });
}

function quantum(p, input, reference = []) {
  const out = new Float32Array(128);
  assert.equal(p.process([[input], reference], [[out]]), true);
  return out;
}

test('a 44.1 kHz context runs and posts a status of 31 stats every 24 blocks', () => {
  const p = processor(44100);
  send(p, { type: 'setting', key: 7, value: 0 });
  for (let i = 0; i < 48; i++) quantum(p, block((j) => Math.sin((i * 128 + j) / 7) * 0.3));
  const statuses = p.posted.filter((m) => m.type === 'status');
  assert.equal(statuses.length, 2);
  assert.equal(statuses[0].stats.length, 31);
  assert.ok(statuses[1].stats[0] > 0, 'frames processed');
  assert.ok(statuses[0].events.length <= 16);
});

test('a 22.05 kHz context posts the refusal and passes audio through', () => {
  const p = processor(22050);
  assert.deepEqual(JSON.parse(JSON.stringify(p.posted)), [{ type: 'error', message: 'unsupported sample rate' }]);
  const input = block((j) => j / 256);
  assert.deepEqual(quantum(p, input), input);
});

test('without a module the microphone reaches the output unchanged', () => {
  const p = processor(48000, false);
  const input = block((j) => -j / 512);
  assert.deepEqual(quantum(p, input), input);
  const out = new Float32Array(128);
  p.process([[]], [[out]]);
  assert.ok(out.every((v) => v === 0));
});

test('settings sent before the module is ready are applied in order', () => {
  const { 'noise-suppressor': NoiseSuppressor } = loadWorklet(48000);
  // A processor whose construction is delayed until its port has received messages.
  const p = new NoiseSuppressor({ processorOptions: {} });
  send(p, { type: 'setting', key: 7, value: 5 });
  send(p, { type: 'setting', key: 7, value: 2 });
  send(p, { type: 'setEnabled', value: true });
  send(p, { type: 'unknown' });
  send(p, null);
  p.start(compiledModule());
  // Push-to-talk (the last input mode sent) with nothing pressed sends silence.
  for (let i = 0; i < 24; i++) quantum(p, block(() => 0.5));
  const status = p.posted.find((m) => m.type === 'status');
  assert.equal(status.stats[22], 1, 'noise cancellation on');
  assert.equal(status.stats[6], 0);
  assert.ok(!status.events.some((e) => Math.floor(e / 2 ** 32) === 9), 'mode 5 was never used by a frame');
});

test('a two-channel echo reference is averaged and a short one is ignored', () => {
  const p = processor(48000);
  send(p, { type: 'setting', key: 17, value: true });
  const mic = block((j) => Math.sin(j / 3) * 0.1);
  quantum(p, mic, [block(() => 0.2), block(() => 0.4)]);
  assert.deepEqual([...p.renderBlock.slice(0, 3)].map((v) => v.toFixed(3)), ['0.300', '0.300', '0.300']);
  quantum(p, mic, [new Float32Array(64)]);
  assert.equal(p.renderBlock[0].toFixed(3), '0.300');
  for (let i = 0; i < 200; i++) quantum(p, mic, [block(() => 0.1)]);
  assert.equal(p.wasm.stat(16), 1, 'processing module active');
});

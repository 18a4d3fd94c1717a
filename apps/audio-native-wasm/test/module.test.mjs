import assert from 'node:assert/strict';
import { test } from 'node:test';

import { instantiate } from './harness.mjs';

const BLOCK = 128;

function runBlocks(m, count, fill, withRender = null) {
  const input = new Float32Array(m.memory.buffer, m.input_ptr(), BLOCK);
  const out = [];
  for (let b = 0; b < count; b++) {
    const inView = input.buffer === m.memory.buffer ? input : new Float32Array(m.memory.buffer, m.input_ptr(), BLOCK);
    for (let i = 0; i < BLOCK; i++) inView[i] = fill(b * BLOCK + i);
    if (withRender) {
      const render = new Float32Array(m.memory.buffer, m.render_ptr(), BLOCK);
      for (let i = 0; i < BLOCK; i++) render[i] = withRender(b * BLOCK + i);
      m.process_block_with_render();
    } else {
      m.process_block();
    }
    out.push(...new Float32Array(m.memory.buffer, m.output_ptr(), BLOCK));
  }
  return out;
}

test('without a state the blocks pass unchanged and every answer is empty', () => {
  const m = instantiate();
  const out = runBlocks(m, 3, (i) => (i % 7) / 10);
  out.forEach((v, i) => assert.equal(v, Math.fround((i % 7) / 10)));
  assert.equal(m.apply_setting(4, 1), 0);
  assert.equal(m.stat(0), 0);
  assert.equal(m.poll_event(), 0);
});

test('init accepts whole hundreds from 8,000 to 192,000 Hz only', () => {
  const m = instantiate();
  for (const [rate, ok] of [[8000, 1], [44100, 1], [48000, 1], [192000, 1], [22050, 0], [7900, 0], [192100, 0], [-48000, 0]]) {
    assert.equal(m.init(rate), ok, `rate ${rate}`);
  }
  // A refused rate leaves no state.
  assert.equal(m.apply_setting(7, 1), 0);
});

test('at 48 kHz the output is the input one frame later, with the first frame in the fourth block', () => {
  const m = instantiate();
  assert.equal(m.init(48000), 1);
  assert.equal(m.apply_setting(7, 0), 1); // unknown input mode: nothing is gated
  assert.equal(m.apply_setting(31, 0), 1); // no click suppression
  const signal = (i) => Math.fround(Math.sin(i / 10) * 0.5);
  runBlocks(m, 3, signal);
  assert.equal(m.stat(0), 0);
  const m2 = instantiate();
  m2.init(48000);
  m2.apply_setting(7, 0);
  m2.apply_setting(31, 0);
  const out = runBlocks(m2, 100, signal);
  assert.equal(m2.stat(0), Math.floor((100 * BLOCK) / 480));
  for (let i = 0; i < 480; i++) assert.equal(out[i], 0);
  for (let i = 480; i < out.length; i++) assert.equal(out[i], signal(i - 480));
});

test('settings convert by type and the stats and events follow', () => {
  const m = instantiate();
  m.init(16000);
  assert.equal(m.apply_setting(12, 1), 0);
  assert.equal(m.apply_setting(24, 0), 1); // maxGainDb 0 is corrected to 1
  runBlocks(m, 20, () => 0);
  const events = [];
  for (let e = m.poll_event(); e !== 0; e = m.poll_event()) events.push(e);
  assert.ok(events.includes(6 * 2 ** 32), `agcConfigInvalid in ${events}`);
  assert.equal(m.stat(12), -100);
  assert.equal(m.stat(25), 0);
  assert.equal(m.stat(31), 0);
  assert.ok(Number.isNaN(m.stat(17)));
});

test('block times add to the chain time; negative and non-finite ones are ignored', () => {
  const m = instantiate();
  m.init(48000);
  for (const t of [12.9, 3, -1, Infinity, NaN]) m.report_block_time_us(t);
  assert.equal(m.stat(5), 15);
});

test('noise cancellation creates a session and reports it', () => {
  const m = instantiate();
  m.init(48000);
  m.apply_setting(4, 1);
  runBlocks(m, 40, (i) => Math.sin(i / 5) * 0.2);
  const events = [];
  for (let e = m.poll_event(); e !== 0; e = m.poll_event()) events.push(e);
  assert.ok(events.includes(3 * 2 ** 32 + 48000), `sessionCreated in ${events}`);
  assert.equal(m.stat(7), 1);
  assert.equal(m.stat(22), 1);
  assert.ok(m.stat(2) > 0);
});

test('far-end blocks feed the processing module', () => {
  const m = instantiate();
  m.init(48000);
  m.apply_setting(17, 1);
  const out = runBlocks(m, 400, (i) => Math.sin(i / 9) * 0.1, (i) => Math.sin(i / 9) * 0.3);
  assert.equal(m.stat(16), 1);
  assert.ok(m.stat(13) > 0);
  assert.equal(m.stat(15), 0);
  assert.ok(out.every(Number.isFinite));
});

// The microphone chain's audio worklet: moves 128-sample blocks between the Web Audio graph and the
// WebAssembly module, and posts the module's statistics and events to the page every 24 blocks.
// All buffering into 10 ms frames happens inside the module.

const SETTING_NOISE_CANCELLATION = 4;
const STATUS_EVERY_BLOCKS = 24;
const STAT_COUNT = 31;
const MAX_EVENTS_PER_STATUS = 16;
const BLOCK = 128;

const now = () =>
  typeof performance !== 'undefined' && typeof performance.now === 'function' ? performance.now() : Date.now();

class NoiseSuppressor extends AudioWorkletProcessor {
  constructor(options) {
    super();
    this.wasm = null;
    this.inputBlock = null;
    this.outputBlock = null;
    this.renderBlock = null;
    this.blocks = 0;
    this.pending = [];
    this.port.onmessage = (event) => this.onMessage(event.data);
    const module = options && options.processorOptions ? options.processorOptions.wasmModule : undefined;
    if (module) this.start(module);
  }

  start(module) {
    try {
      const instance = new WebAssembly.Instance(module, {});
      const exports = instance.exports;
      if (!exports.init(sampleRate)) throw new Error('unsupported sample rate');
      this.wasm = exports;
      this.bindViews();
      const queued = this.pending;
      this.pending = [];
      for (const [key, value] of queued) exports.apply_setting(key, value);
    } catch (error) {
      this.wasm = null;
      this.pending = [];
      const message = error && error.message ? error.message : String(error);
      this.port.postMessage({ type: 'error', message });
    }
  }

  bindViews() {
    const buffer = this.wasm.memory.buffer;
    this.inputBlock = new Float32Array(buffer, this.wasm.input_ptr(), BLOCK);
    this.outputBlock = new Float32Array(buffer, this.wasm.output_ptr(), BLOCK);
    this.renderBlock = new Float32Array(buffer, this.wasm.render_ptr(), BLOCK);
  }

  onMessage(data) {
    if (!data || typeof data !== 'object') return;
    if (data.type === 'setting') this.applySetting(data.key, data.value);
    else if (data.type === 'setEnabled') this.applySetting(SETTING_NOISE_CANCELLATION, data.value ? 1 : 0);
  }

  applySetting(key, value) {
    const number = value === true ? 1 : value === false ? 0 : Number(value);
    if (this.wasm) this.wasm.apply_setting(key, number);
    else this.pending.push([key, number]);
  }

  process(inputs, outputs) {
    const output = outputs[0] && outputs[0][0];
    if (!output) return true;
    const input = inputs[0] && inputs[0][0];
    if (!this.wasm || !input) {
      if (input) output.set(input);
      return true;
    }
    if (this.inputBlock.buffer !== this.wasm.memory.buffer) this.bindViews();

    const started = now();
    this.inputBlock.set(input);
    const reference = inputs[1];
    if (reference && reference.length > 0 && reference[0].length === BLOCK) {
      if (reference.length === 1) {
        this.renderBlock.set(reference[0]);
      } else {
        for (let i = 0; i < BLOCK; i++) {
          let sum = 0;
          for (let c = 0; c < reference.length; c++) sum += reference[c][i];
          this.renderBlock[i] = sum / reference.length;
        }
      }
      this.wasm.process_block_with_render();
    } else {
      this.wasm.process_block();
    }
    if (this.outputBlock.buffer !== this.wasm.memory.buffer) this.bindViews();
    output.set(this.outputBlock);
    this.wasm.report_block_time_us((now() - started) * 1000);

    this.blocks++;
    if (this.blocks % STATUS_EVERY_BLOCKS === 0) this.postStatus();
    return true;
  }

  postStatus() {
    const stats = new Array(STAT_COUNT);
    for (let i = 0; i < STAT_COUNT; i++) stats[i] = this.wasm.stat(i);
    const events = [];
    while (events.length < MAX_EVENTS_PER_STATUS) {
      const event = this.wasm.poll_event();
      if (event === 0) break;
      events.push(event);
    }
    this.port.postMessage({ type: 'status', stats, events });
  }
}

registerProcessor('noise-suppressor', NoiseSuppressor);

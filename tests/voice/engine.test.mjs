// The host's call engine against the test forwarding unit: two engines (driven through
// voice_probe, with test tones instead of a sound server) join one room, each hears the other's
// tone (at the volume given to its sender, silent while deafened), speaking and mute reach the
// other side, a moderator mute reaches its publisher, a dropped
// signalling socket resumes, and leaving clears the other side's view.
import { test, after, before } from "node:test";
import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import { createHmac, randomBytes } from "node:crypto";
import { mkdtempSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { createInterface } from "node:readline";
import { startForwardingUnit } from "../../testing/forwarding-unit/unit.mjs";

const build = process.env.LUMETTA_BUILD ?? "build";
const probePath = join(build, "voice_probe");
const apiKey = "engine-test";
const apiSecret = randomBytes(24).toString("hex");
const room = "voice-room-1";
let unit;
let dir;

const b64url = (value) => Buffer.from(typeof value === "string" ? value : JSON.stringify(value)).toString("base64url");
function token(identity) {
  const header = b64url({ alg: "HS256", typ: "JWT" });
  const now = Math.floor(Date.now() / 1000);
  const claims = b64url({ iss: apiKey, sub: identity, name: identity, nbf: now - 10, exp: now + 600, video: { roomJoin: true, room, canPublish: true, canSubscribe: true } });
  const signature = createHmac("sha256", apiSecret).update(`${header}.${claims}`).digest("base64url");
  return `${header}.${claims}.${signature}`;
}

// One engine: commands in, answers and events out.
function startEngine(name, hz) {
  const wav = join(dir, `${name}.wav`);
  const child = spawn(probePath, [], {
    env: { ...process.env, LUMETTA_AUTOMATION: "1", LUMETTA_VOICE_TEST_SOURCE: `tone:${hz}`, LUMETTA_VOICE_TEST_SINK: wav, GST_DEBUG: "0" },
    stdio: ["pipe", "pipe", "pipe"],
  });
  const events = [];
  const answers = [];
  const waiters = [];
  let stderr = "";
  child.stderr.on("data", (d) => (stderr += d));
  createInterface({ input: child.stdout }).on("line", (line) => {
    let message;
    try {
      message = JSON.parse(line);
    } catch {
      return;
    }
    if (message.event === "voice://event") events.push(message.payload);
    if (message.answer) answers.push(message);
    for (const w of [...waiters]) w();
  });
  const until = (predicate, what, ms = 15_000) =>
    new Promise((resolve, reject) => {
      const check = () => {
        const found = predicate();
        if (found) {
          waiters.splice(waiters.indexOf(check), 1);
          clearTimeout(timer);
          resolve(found);
        }
      };
      const timer = setTimeout(() => {
        waiters.splice(waiters.indexOf(check), 1);
        reject(new Error(`${name}: timed out waiting for ${what}\nevents: ${JSON.stringify(events.slice(-15))}\nstderr: ${stderr.slice(-2000)}`));
      }, ms);
      waiters.push(check);
      check();
    });
  const call = async (line) => {
    const before = answers.length;
    child.stdin.write(`${line}\n`);
    const command = line.split(" ")[0];
    const reply = await until(() => answers.slice(before).find((a) => a.answer === command), `the answer to ${command}`, 40_000);
    if (reply.error) throw new Error(`${name}: ${command} failed: ${reply.error}`);
    return reply.value;
  };
  const exited = new Promise((resolve) => child.once("exit", resolve));
  return {
    name,
    wav,
    events,
    call,
    until,
    event: (predicate, what, ms) => until(() => events.find(predicate), what, ms),
    async quit() {
      child.stdin.end("quit\n");
      const timer = setTimeout(() => child.kill("SIGKILL"), 10_000);
      await exited;
      clearTimeout(timer);
    },
  };
}

// The strongest frequency of a 16-bit mono WAV (its last `seconds` at most), between 100 Hz and 2 kHz.
function dominantHz(path, seconds = 10) {
  const data = readFileSync(path);
  const at = data.indexOf("data");
  assert.ok(at > 0, `${path} has no data chunk`);
  const samples = new Int16Array(data.buffer.slice(data.byteOffset + at + 8, data.byteOffset + data.length - ((data.length - at - 8) % 2)));
  const rate = 48000;
  const n = Math.min(samples.length, Math.floor(rate * seconds));
  const tail = samples.subarray(samples.length - n);
  let rms = 0;
  for (const s of tail) rms += (s / 32768) ** 2;
  rms = Math.sqrt(rms / Math.max(n, 1));
  let best = { hz: 0, power: 0 };
  for (let hz = 100; hz <= 2000; hz += 10) {
    // Goertzel at each candidate frequency.
    const k = (2 * Math.PI * hz) / rate;
    const coeff = 2 * Math.cos(k);
    let s1 = 0;
    let s2 = 0;
    for (let i = 0; i < n; i++) {
      const s0 = tail[i] / 32768 + coeff * s1 - s2;
      s2 = s1;
      s1 = s0;
    }
    const power = s1 * s1 + s2 * s2 - coeff * s1 * s2;
    if (power > best.power) best = { hz, power };
  }
  return { hz: best.hz, rms };
}

// Polls what a file shows until `check` holds.
async function poll(check, what, ms = 15_000) {
  const deadline = Date.now() + ms;
  while (!check()) {
    if (Date.now() > deadline) throw new Error(`timed out waiting for ${what}`);
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
}

before(async () => {
  dir = mkdtempSync(join(tmpdir(), "lumetta-voice-engine-"));
  unit = await startForwardingUnit({ apiKey, apiSecret, departureMs: 8_000 });
});

after(async () => {
  await unit?.close();
  if (dir) rmSync(dir, { recursive: true, force: true });
});

test("two host engines talk through the forwarding unit", { timeout: 150_000 }, async () => {
  const ann = startEngine("ann", 440);
  const ben = startEngine("ben", 880);
  try {
    const annJoin = await ann.call(`connect ${unit.url} ${token("ann")}`);
    assert.equal(annJoin.identity, "ann");
    assert.deepEqual(annJoin.participants, []);
    const annMic = await ann.call("publish");
    assert.match(annMic.sid, /^TR_/);

    const benJoin = await ben.call(`connect ${unit.url} ${token("ben")}`);
    assert.equal(benJoin.identity, "ben");
    assert.deepEqual(benJoin.participants.map((p) => [p.identity, p.tracks.map((t) => t.source)]), [["ann", ["microphone"]]]);
    await ben.call("publish");
    await ann.event((e) => e.type === "participant_joined" && e.identity === "ben", "ben joining");
    await ann.event((e) => e.type === "track_published" && e.identity === "ben" && e.source === "microphone", "ben's microphone");

    // Both tones flow through the unit, and each side's speaking reaches the other.
    await ann.event((e) => e.type === "speaking" && e.speakers.some((s) => s.identity === "ben"), "ben speaking at ann");
    await ben.event((e) => e.type === "speaking" && e.speakers.some((s) => s.identity === "ann"), "ann speaking at ben");
    await ann.event((e) => e.type === "speaking" && e.speakers.some((s) => s.identity === "ann"), "ann's own speaking");
    // What ben plays of ann follows the volume he gives her, and deafen silences everyone.
    // The level of the last 0.3 s written, or NaN before the file has any sound (never "silent").
    const benPlays = () => {
      try {
        return dominantHz(ben.wav, 0.3).rms;
      } catch {
        return NaN;
      }
    };
    await poll(() => benPlays() > 0.01, "ann heard at ben");
    const atOne = benPlays();
    await ben.call("volume ann 3");
    await poll(() => benPlays() > atOne * 1.5, `ann louder at ben than ${atOne}`);
    await ben.call("volume ann 0");
    await poll(() => benPlays() < 0.001, "ann silent at ben at volume 0");
    await ben.call("volume ann 1");
    await poll(() => benPlays() > 0.01, "ann heard at ben again");
    await ben.call("deafen 1");
    await poll(() => benPlays() < 0.001, "nothing played while deafened");
    await ben.call("deafen 0");
    await poll(() => benPlays() > 0.01, "ann heard after undeafening");
    const stats = await ben.call("stats");
    assert.ok(stats.packetsReceived > 0, JSON.stringify(stats));
    assert.ok(stats.bytesSent > 0, JSON.stringify(stats));
    assert.equal(typeof stats.chain.levelAvgDb, "number");
    assert.equal(typeof stats.chain.sending, "boolean");

    // A mute reaches the unit and the other side.
    await ann.call("mute 1");
    await ben.event((e) => e.type === "mute" && e.identity === "ann" && e.muted === true, "ann muted at ben");
    await ann.call("mute 0");
    await ben.event((e) => e.type === "mute" && e.identity === "ann" && e.muted === false, "ann unmuted at ben");

    // A moderator's mute, sent by the unit, reaches the publisher's own view.
    assert.ok(unit.muteTrack("ben", "MICROPHONE", true));
    await ben.event((e) => e.type === "mute" && e.identity === "ben" && e.muted === true, "the moderator mute at ben");
    await ann.event((e) => e.type === "mute" && e.identity === "ben" && e.muted === true, "ben muted at ann");
    await ben.call("mute 0");
    await ann.event((e) => e.type === "mute" && e.identity === "ben" && e.muted === false && ann.events.filter((x) => x.type === "mute" && x.identity === "ben").length >= 2, "ben unmuted again");

    // A dropped signalling socket, turned away once, resumes on the second attempt a second later.
    const before = unit.attempts().length;
    assert.ok(unit.dropSignal("ann", { refuse: 1 }));
    await ann.event((e) => e.type === "state" && e.state === "reconnecting", "ann reconnecting");
    await ann.until(() => ann.events.filter((e) => e.type === "state" && e.state === "connected").length >= 2, "ann connected again");
    const attempts = unit.attempts().slice(before).filter((a) => a.identity === "ann");
    assert.deepEqual(attempts.map((a) => [a.reconnect, a.refused]), [[true, true], [true, false]]);
    // The journal lines follow the state event on the engine's output and may arrive later.
    const journal = () => ann.events.filter((e) => e.type === "journal").map((e) => e.event);
    await ann.until(() => journal().includes("room.reconnected"), "the reconnection in ann's journal");
    assert.ok(journal().includes("room.signal_reconnecting"), journal().join());

    // Leaving ends ann's call and clears ben's view of her.
    await ann.call("leave");
    await ann.event((e) => e.type === "state" && e.state === "disconnected", "ann disconnected");
    await ben.event((e) => e.type === "participant_left" && e.identity === "ann", "ann leaving at ben");
    assert.deepEqual(unit.participants(room).map((p) => p.identity), ["ben"]);
    await ben.call("leave");
  } finally {
    await ann.quit();
    await ben.quit();
  }
  // Each heard the other's tone, not its own.
  const annHeard = dominantHz(ann.wav);
  const benHeard = dominantHz(ben.wav);
  assert.ok(Math.abs(annHeard.hz - 880) <= 20 && annHeard.rms > 0.01, `ann heard ${JSON.stringify(annHeard)}`);
  assert.ok(Math.abs(benHeard.hz - 440) <= 20 && benHeard.rms > 0.01, `ben heard ${JSON.stringify(benHeard)}`);
});

test("a refused token and an unreachable unit answer with their reasons", { timeout: 60_000 }, async () => {
  const eve = startEngine("eve", 500);
  try {
    const refused = await eve.call(`connect ${unit.url} not.a.token`).then(() => null, (e) => e.message);
    assert.match(refused, /refused the room token/);
    const unreachable = await eve.call(`connect ws://127.0.0.1:9 ${token("eve")}`).then(() => null, (e) => e.message);
    assert.match(unreachable, /could not establish signal connection/);
    const notAddress = await eve.call(`connect mailto:eve ${token("eve")}`).then(() => null, (e) => e.message);
    assert.match(notAddress, /not a ws:\/\/ or wss:\/\/ address/);
  } finally {
    await eve.quit();
  }
});

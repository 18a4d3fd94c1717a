// A two-person call with the desktop window's own call engine, against the same call between two
// headless Chromiums, in rounds that take turns: the mouth-to-ear latency of a click from the host
// through the forwarding unit to a Chromium and back the other way, and the processor share of the
// host (its process and every helper below it, from /proc) against that of the Chromium in its
// place. The host's microphone and speaker are a private sound server's null sinks, whose
// monitors give the host's mouth and ear times.
//   node bench/host_call.mjs build/lumetta (under a display and a D-Bus session: bench/run gives both)
import { spawn, spawnSync } from "node:child_process";
import { copyFileSync, existsSync } from "node:fs";
import { join } from "node:path";
import { CLICK_EVERY_S, clickSignal, latencies, median, SETTINGS, sleep, startCallBench, writeWav } from "./call_pieces.mjs";
import { hostEngine } from "./engines.mjs";
import { processWith, treeCpuMs } from "./processes.mjs";

const ROUNDS = 3;
const SETTLE_MS = 3_000;
const LISTEN_MS = 8_000;
// The ids of the chain's settings (as the page sends them) for SETTINGS.
const SETTING_IDS = { vadThreshold: 8, vadAutoThreshold: 9, vadUseDetector: 10 };
// The page under the host's engine reads the chain's statistics this often (hostMicrophone.ts).
const STATUS_POLL_MS = 200;
const RATE = 48_000;

const binary = process.argv[2];
if (!binary || !existsSync(binary)) {
  console.log("host call: give the host binary (node bench/host_call.mjs build/lumetta)");
  process.exit(0);
}
for (const tool of ["pulseaudio", "pactl", "parec", "paplay"]) {
  if (spawnSync("sh", ["-c", `command -v ${tool}`]).status !== 0) {
    console.log(`host call: ${tool} is missing (scripts/setup installs it)`);
    process.exit(0);
  }
}

/** Wall-clock times (ms) at which a sound server's source starts sounding after a quiet gap, as the call page measures its own. */
function recordOnsets(env, source) {
  const child = spawn("parec", ["-d", source, "--raw", "--format=s16le", `--rate=${RATE}`, "--channels=1", "--latency-msec=5"], {
    env,
    stdio: ["ignore", "pipe", "ignore"],
  });
  const onsets = [];
  let quiet = Infinity;
  let odd = null;
  child.stdout.on("data", (chunk) => {
    const now = performance.timeOrigin + performance.now();
    if (odd) chunk = Buffer.concat([odd, chunk]);
    odd = chunk.length % 2 ? chunk.subarray(chunk.length - 1) : null;
    const n = Math.floor(chunk.length / 2);
    for (let i = 0; i < n; i++) {
      if (Math.abs(chunk.readInt16LE(i * 2) / 32768) > 0.02) {
        if (quiet > RATE * 0.15) onsets.push(now - ((n - i) / RATE) * 1000);
        quiet = 0;
      } else quiet += 1;
    }
  });
  return { onsets, stop: () => child.kill() };
}

function startSoundServer(dir) {
  const socket = join(dir, "pulse-native");
  const server = spawn(
    "pulseaudio",
    [
      "-n",
      "--daemonize=no",
      "--exit-idle-time=-1",
      "--use-pid-file=no",
      "--log-target=stderr",
      "-L",
      `module-native-protocol-unix auth-anonymous=1 socket=${socket}`,
      "-L",
      `module-null-sink sink_name=host_mouth rate=${RATE}`,
      "-L",
      `module-null-sink sink_name=host_ear rate=${RATE}`,
    ],
    { stdio: "ignore", env: { ...process.env, HOME: dir, XDG_RUNTIME_DIR: dir } },
  );
  const env = { ...process.env, PULSE_SERVER: `unix:${socket}`, HOME: process.env.HOME ?? dir };
  return {
    env,
    async ready() {
      for (let i = 0; i < 100; i++) {
        if (spawnSync("pactl", ["info"], { env }).status === 0) break;
        await sleep(100);
      }
      for (const args of [["set-default-sink", "host_ear"], ["set-default-source", "host_mouth.monitor"]])
        if (spawnSync("pactl", args, { env }).status !== 0) throw new Error(`pactl ${args.join(" ")} failed`);
    },
    play: (wav) => spawn("paplay", ["-d", "host_mouth", wav], { env, stdio: "ignore" }),
    close() {
      server.kill();
    },
  };
}

const bench = await startCallBench();
const sound = startSoundServer(bench.scratch);
let host = null;
try {
  await sound.ready();
  // The two Chromiums by their microphone files: the peer stays in the room, the twin takes the host's place.
  const peerWav = join(bench.scratch, "peer-clicks.wav");
  const twinWav = join(bench.scratch, "twin-clicks.wav");
  copyFileSync(bench.clicks, peerWav);
  copyFileSync(bench.clicks, twinWav);
  const hostClicks = join(bench.scratch, "host-clicks.wav");
  writeWav(hostClicks, Math.ceil((SETTLE_MS + LISTEN_MS) / 1000) + 4, clickSignal);
  // Muted output: what a Chromium plays must not reach the host's speaker.
  const peer = await bench.openSide(peerWav, ["--mute-audio"]);
  const twin = await bench.openSide(twinWav, ["--mute-audio"]);
  const twinPid = processWith(twinWav);
  for (const side of [peer, twin]) await side.evaluate(() => window.callHarness.meterCapture());
  await peer.evaluate(([url, t, s]) => window.callHarness.join(url, t, s), [bench.unit.url, bench.token("peer"), SETTINGS]);

  process.env.PULSE_SERVER = sound.env.PULSE_SERVER;
  host = await hostEngine(binary);
  const available = await host.invoke("plugin:voice|engine_available", {});
  if (!available?.available) throw new Error(`the host's call engine is unavailable: ${available?.reason}`);
  for (const [key, id] of Object.entries(SETTING_IDS)) await host.invoke("plugin:voice|set_mic_setting", { id, value: Number(SETTINGS[key]) });

  const within = (times, from, to) => times.filter((t) => t >= from && t <= to);
  const figures = { hostOut: [], hostIn: [], twinOut: [], twinIn: [], hostCpu: [], twinCpu: [] };
  for (let round = 0; round < ROUNDS; round++) {
    // The host in the call, its page reading the chain's statistics as it does in a call.
    await host.invoke("plugin:voice|connect", { url: bench.unit.url, token: bench.token(`host-${round}`) });
    await host.invoke("plugin:voice|publish_microphone", {});
    await host.run(
      `window.__benchPoll = setInterval(() => window.__LUMETTA_HOST__.invoke("plugin:voice|stats", {}).catch(() => undefined), ${STATUS_POLL_MS});`,
    );
    const player = sound.play(hostClicks);
    const mouth = recordOnsets(sound.env, "host_mouth.monitor");
    const ear = recordOnsets(sound.env, "host_ear.monitor");
    await sleep(SETTLE_MS);
    let from = Date.now();
    let cpu = treeCpuMs(host.pid);
    await sleep(LISTEN_MS);
    figures.hostCpu.push((treeCpuMs(host.pid) - cpu) / (Date.now() - from));
    let to = Date.now();
    figures.hostOut.push(...latencies(within(mouth.onsets, from - 1000, to), within(await peer.evaluate(() => window.callHarness.remoteOnsets()), from, to)));
    figures.hostIn.push(...latencies(within(await peer.evaluate(() => window.callHarness.captureOnsets()), from - 1000, to), within(ear.onsets, from, to)));
    mouth.stop();
    ear.stop();
    player.kill();
    await host.run("clearInterval(window.__benchPoll);");
    await host.invoke("plugin:voice|leave", {});

    // The twin Chromium in the same place.
    await twin.evaluate(([url, t, s]) => window.callHarness.join(url, t, s), [bench.unit.url, bench.token(`twin-${round}`), SETTINGS]);
    await sleep(SETTLE_MS);
    from = Date.now();
    cpu = treeCpuMs(twinPid);
    await sleep(LISTEN_MS);
    figures.twinCpu.push((treeCpuMs(twinPid) - cpu) / (Date.now() - from));
    to = Date.now();
    const peerCapture = within(await peer.evaluate(() => window.callHarness.captureOnsets()), from - 1000, to);
    const twinCapture = within(await twin.evaluate(() => window.callHarness.captureOnsets()), from - 1000, to);
    figures.twinOut.push(...latencies(twinCapture, within(await peer.evaluate(() => window.callHarness.remoteOnsets()), from, to)));
    figures.twinIn.push(...latencies(peerCapture, within(await twin.evaluate(() => window.callHarness.remoteOnsets()), from, to)));
    await twin.evaluate(() => window.callHarness.leave());
  }

  const expected = ROUNDS * (LISTEN_MS / 1000 / CLICK_EVERY_S);
  const line = (name, ours, baseline, unit, digits, count) =>
    console.log(`${name}: host ${ours.toFixed(digits)} ${unit}, Chromium ${baseline.toFixed(digits)} ${unit}, ratio ${(ours / baseline).toFixed(2)} (${count})`);
  line("host call click mouth-to-ear, host → unit → Chromium, median", median(figures.hostOut), median(figures.twinOut), "ms", 0,
    `${figures.hostOut.length} and ${figures.twinOut.length} clicks matched, ${expected} sent each`);
  line("host call click mouth-to-ear, Chromium → unit → host, median", median(figures.hostIn), median(figures.twinIn), "ms", 0,
    `${figures.hostIn.length} and ${figures.twinIn.length} clicks matched, ${expected} sent each`);
  const spread = (xs) => `${(Math.min(...xs) * 100).toFixed(1)}–${(Math.max(...xs) * 100).toFixed(1)} %`;
  line("host call processor share of one core, in the call, median of rounds", median(figures.hostCpu) * 100, median(figures.twinCpu) * 100, "%", 1,
    `${ROUNDS} rounds each, host ${spread(figures.hostCpu)}, Chromium ${spread(figures.twinCpu)}`);
} finally {
  await host?.close();
  sound.close();
  await bench.close();
}

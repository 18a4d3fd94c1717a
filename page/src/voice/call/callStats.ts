// The "voice.stats" record: rates between two statistics samples of both peer connections.
export type StatEntry = Record<string, unknown> & { type: string; id?: string };

export interface StatsSample {
  at: number;
  subscriber: StatEntry[];
  publisher: StatEntry[];
}

const num = (entry: StatEntry | undefined, key: string): number => {
  const value = entry?.[key];
  return typeof value === "number" && Number.isFinite(value) ? value : 0;
};
const one = (value: number) => Math.round(value * 10) / 10;
const pct = (part: number, whole: number) => (whole > 0 ? one((part / whole) * 100) : 0);

function last(entries: StatEntry[], type: string, kind?: string, extra?: (e: StatEntry) => boolean): StatEntry | undefined {
  let found: StatEntry | undefined;
  for (const e of entries) if (e.type === type && (kind === undefined || e.kind === kind) && (!extra || extra(e))) found = e;
  return found;
}

function selectedPair(entries: StatEntry[]): StatEntry | undefined {
  const transport = last(entries, "transport");
  const id = transport?.selectedCandidatePairId;
  return entries.find((e) => e.type === "candidate-pair" && (e.id === id || (id === undefined && e.nominated === true)));
}

export function statsRecord(previous: StatsSample, current: StatsSample, participants: number, callS: number, heapMb: number | null) {
  const seconds = Math.max(1, (current.at - previous.at) / 1000);
  const kbps = (now: StatEntry | undefined, before: StatEntry | undefined, key: string) =>
    Math.round((Math.max(0, num(now, key) - num(before, key)) * 8) / 1000 / seconds);

  const pairSub = selectedPair(current.subscriber);
  const pairPub = selectedPair(current.publisher);
  const aIn = last(current.subscriber, "inbound-rtp", "audio");
  const aInBefore = last(previous.subscriber, "inbound-rtp", "audio");
  const aOut = last(current.publisher, "outbound-rtp", "audio");
  const aOutBefore = last(previous.publisher, "outbound-rtp", "audio");
  const aOutRemote = last(current.publisher, "remote-inbound-rtp", "audio");
  const lostDiff = num(aIn, "packetsLost") - num(aInBefore, "packetsLost");
  const receivedDiff = num(aIn, "packetsReceived") - num(aInBefore, "packetsReceived");

  const record: Record<string, unknown> = {
    callS,
    participants,
    ice: {
      rttMs: Math.round(num(pairPub ?? pairSub, "currentRoundTripTime") * 1000),
      outKbps: kbps(pairPub, selectedPair(previous.publisher), "bytesSent"),
      inKbps: kbps(pairSub, selectedPair(previous.subscriber), "bytesReceived"),
    },
    aIn: {
      kbps: kbps(aIn, aInBefore, "bytesReceived"),
      lossPct: pct(Math.max(0, lostDiff), Math.max(0, lostDiff) + Math.max(0, receivedDiff)),
      jitterMs: one(num(aIn, "jitter") * 1000),
      concealPct: pct(
        num(aIn, "concealedSamples") - num(aInBefore, "concealedSamples"),
        num(aIn, "totalSamplesReceived") - num(aInBefore, "totalSamplesReceived"),
      ),
    },
    aOut: {
      kbps: kbps(aOut, aOutBefore, "bytesSent"),
      rttMs: Math.round(num(aOutRemote, "roundTripTime") * 1000),
      lossPct: one(num(aOutRemote, "fractionLost") * 100),
    },
  };

  const vIn = last(current.subscriber, "inbound-rtp", "video", (e) => num(e, "bytesReceived") > 0);
  if (vIn) {
    const before = previous.subscriber.find((e) => e.type === "inbound-rtp" && e.id === vIn.id);
    const vLost = num(vIn, "packetsLost") - num(before, "packetsLost");
    const vReceived = num(vIn, "packetsReceived") - num(before, "packetsReceived");
    record.vIn = {
      kbps: kbps(vIn, before, "bytesReceived"),
      fps: num(vIn, "framesPerSecond"),
      res: `${num(vIn, "frameWidth")}x${num(vIn, "frameHeight")}`,
      lossPct: pct(Math.max(0, vLost), Math.max(0, vLost) + Math.max(0, vReceived)),
      dropped: num(vIn, "framesDropped"),
      freezes: num(vIn, "freezeCount"),
    };
  }

  for (const [name, screen] of [["cam", false], ["screen", true]] as const) {
    const out = last(current.publisher, "outbound-rtp", "video", (e) => (e.contentType === "screenshare") === screen && num(e, "bytesSent") > 0);
    if (!out) continue;
    const before = previous.publisher.find((e) => e.type === "outbound-rtp" && e.id === out.id);
    const frames = num(out, "framesEncoded") - num(before, "framesEncoded");
    const durations = (out.qualityLimitationDurations ?? {}) as Record<string, number>;
    record[name] = {
      kbps: kbps(out, before, "bytesSent"),
      fps: num(out, "framesPerSecond"),
      res: `${num(out, "frameWidth")}x${num(out, "frameHeight")}`,
      limitCpuS: one(durations.cpu ?? 0),
      limitBwS: one(durations.bandwidth ?? 0),
      encodeMs: frames > 0 ? one(((num(out, "totalEncodeTime") - num(before, "totalEncodeTime")) * 1000) / frames) : 0,
      nack: num(out, "nackCount"),
      pli: num(out, "pliCount"),
    };
  }
  const vRemote = last(current.publisher, "remote-inbound-rtp", "video");
  record.videoOutRttMs = Math.round(num(vRemote, "roundTripTime") * 1000);
  record.videoOutLossPct = one(num(vRemote, "fractionLost") * 100);
  record.jsHeapMb = heapMb;
  return record;
}

/**
 * A sample of a room's peer connections. With two connections what arrives is on the
 * subscriber's; with the single one the client library now defaults to, both ways are on the
 * publisher's.
 */
export function sampleOf(reports: { pc: "subscriber" | "publisher"; report: RTCStatsReport }[], at: number): StatsSample {
  const publisher = toEntries(reports.find((r) => r.pc === "publisher")?.report);
  const subscriber = reports.find((r) => r.pc === "subscriber")?.report;
  return { at, subscriber: subscriber ? toEntries(subscriber) : publisher, publisher };
}

export function toEntries(report: RTCStatsReport | undefined): StatEntry[] {
  const entries: StatEntry[] = [];
  report?.forEach((value: StatEntry) => entries.push(value));
  return entries;
}

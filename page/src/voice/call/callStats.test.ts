import { describe, expect, it } from "vitest";
import { sampleOf, statsRecord, type StatEntry, type StatsSample } from "./callStats";

const sample = (at: number, inBytes: number, lost: number, received: number, outBytes: number, extra: StatsSample["subscriber"] = []): StatsSample => ({
  at,
  subscriber: [
    { type: "transport", selectedCandidatePairId: "p1" },
    { type: "candidate-pair", id: "p1", bytesReceived: inBytes, currentRoundTripTime: 0.05 },
    { type: "inbound-rtp", id: "a1", kind: "audio", bytesReceived: inBytes, packetsLost: lost, packetsReceived: received, jitter: 0.0123, concealedSamples: 480 * (lost / 10), totalSamplesReceived: 48_000 * (at / 1000) },
    ...extra,
  ],
  publisher: [
    { type: "transport", selectedCandidatePairId: "p2" },
    { type: "candidate-pair", id: "p2", bytesSent: outBytes, currentRoundTripTime: 0.04 },
    { type: "outbound-rtp", id: "o1", kind: "audio", bytesSent: outBytes },
    { type: "remote-inbound-rtp", kind: "audio", roundTripTime: 0.042, fractionLost: 0.015 },
  ],
});

describe("voice.stats", () => {
  it("turns two samples 10 s apart into rates and percentages", () => {
    const record = statsRecord(sample(0, 0, 0, 0, 0), sample(10_000, 80_000, 10, 490, 40_000), 3, 20, 12.5);
    expect(record).toMatchObject({
      callS: 20,
      participants: 3,
      ice: { rttMs: 40, outKbps: 32, inKbps: 64 },
      aIn: { kbps: 64, lossPct: 2, jitterMs: 12.3, concealPct: 0.1 },
      aOut: { kbps: 32, rttMs: 42, lossPct: 1.5 },
      jsHeapMb: 12.5,
    });
    expect(record).not.toHaveProperty("vIn");
    expect(record).not.toHaveProperty("cam");
  });

  it("divides by at least one second and adds received video", () => {
    const video = { type: "inbound-rtp", id: "v1", kind: "video", bytesReceived: 5_000, framesPerSecond: 30, frameWidth: 640, frameHeight: 360, framesDropped: 2, freezeCount: 1 };
    const record = statsRecord(sample(0, 0, 0, 0, 0), sample(200, 1_000, 0, 10, 0, [video]), 2, 1, null);
    expect(record.aIn).toMatchObject({ kbps: 8 });
    expect(record.vIn).toEqual({ kbps: 40, fps: 30, res: "640x360", lossPct: 0, dropped: 2, freezes: 1 });
  });

  it.each([
    ["two connections", ["subscriber", "publisher"]],
    ["the single connection", ["publisher"]],
  ] as const)("reads what arrives with %s", (_layout, pcs) => {
    const asReport = (entries: StatEntry[]) => new Map(entries.map((e, i) => [e.id ?? `x${i}`, e])) as unknown as RTCStatsReport;
    const reportsAt = (s: StatsSample) =>
      pcs.map((pc) => ({ pc, report: asReport(pc === "subscriber" || pcs.length === 1 ? [...s.subscriber, ...(pcs.length === 1 ? s.publisher : [])] : s.publisher) }));
    const record = statsRecord(sampleOf(reportsAt(sample(0, 0, 0, 0, 0)), 0), sampleOf(reportsAt(sample(10_000, 80_000, 10, 490, 40_000)), 10_000), 2, 10, null);
    expect(record.aIn).toMatchObject({ kbps: 64, lossPct: 2 });
    expect(record.aOut).toMatchObject({ kbps: 32 });
  });
});

// The call panel's live numbers: microphone level, connection quality and the audio statistics
// of both peer connections, refreshed every second.
import { useEffect, useState } from "react";
import type { ConnectionQuality } from "../call/roomPort";
import { voiceCall } from "../call/callSession";
import "./voice.css";

const QUALITY: Record<ConnectionQuality, [string, string]> = {
  excellent: ["Excellent", "#22c55e"],
  good: ["Good", "#a3e635"],
  poor: ["Poor", "#f59e0b"],
  lost: ["Lost", "#ef4444"],
  unknown: ["Unknown", "#9ca3af"],
};

export interface AudioStatsView {
  micLevel: number;
  quality: ConnectionQuality | null;
  jitterMs: number | null;
  packetsLost: number;
  remoteAudioPct: number | null;
  receivedKb: number | null;
  sentKb: number | null;
  sentPackets: number | null;
}

type Stat = Record<string, unknown> & { type: string; kind?: string };

/** The last inbound and outbound audio statistics of the reports. */
export function readAudioStats(reports: RTCStatsReport[]): Omit<AudioStatsView, "micLevel" | "quality"> {
  let inbound: Stat | null = null;
  let outbound: Stat | null = null;
  for (const report of reports) {
    report.forEach((value: Stat) => {
      if (value.kind !== "audio") return;
      if (value.type === "inbound-rtp") inbound = value;
      if (value.type === "outbound-rtp") outbound = value;
    });
  }
  const num = (s: Stat | null, key: string) => (s && typeof s[key] === "number" ? (s[key] as number) : null);
  const jitter = num(inbound, "jitter");
  const level = num(inbound, "audioLevel");
  const received = num(inbound, "bytesReceived");
  const sent = num(outbound, "bytesSent");
  return {
    jitterMs: jitter === null ? null : jitter * 1000,
    packetsLost: num(inbound, "packetsLost") ?? 0,
    remoteAudioPct: level === null ? null : Math.round(level * 100),
    receivedKb: received === null ? null : Math.round(received / 1024),
    sentKb: sent === null ? null : Math.round(sent / 1024),
    sentPackets: num(outbound, "packetsSent"),
  };
}

export const levelColor = (pct: number) => (pct > 80 ? "#ef4444" : pct > 40 ? "#22c55e" : "#3b82f6");

export function CallStats() {
  const [stats, setStats] = useState<AudioStatsView | null>(null);
  useEffect(() => {
    let busy = false;
    const timer = setInterval(() => {
      const room = voiceCall().currentRoom();
      if (busy || !room) return;
      busy = true;
      void room
        .peerStats()
        .then((list) => {
          const micLevel = voiceCall().state().micOn ? (voiceCall().currentPipeline()?.getMicLevel() ?? 0) : 0;
          setStats({ micLevel, quality: room.localQuality(), ...readAudioStats(list.map((p) => p.report)) });
        })
        .catch(() => undefined)
        .finally(() => (busy = false));
    }, 1_000);
    return () => clearInterval(timer);
  }, []);
  if (!stats) return <div data-testid="call-stats">Waiting for stats…</div>;
  const pct = Math.min(100, 400 * stats.micLevel);
  const quality = stats.quality ? QUALITY[stats.quality] : null;
  return (
    <dl data-testid="call-stats" className="call-stats">
      <dt>Mic level</dt>
      <dd className="call-stats-value">
        <div className="call-stats-bar">
          <div className="call-stats-bar-fill" style={{ width: `${pct}%`, background: levelColor(pct) }} />
        </div>
      </dd>
      <dt>Connection</dt>
      <dd className="call-stats-value" style={{ color: quality?.[1] }}>{quality ? quality[0] : "Measuring…"}</dd>
      <dt>Inbound jitter</dt>
      <dd className="call-stats-value">{stats.jitterMs === null ? "—" : `${stats.jitterMs.toFixed(1)} ms`}</dd>
      <dt>Packet loss</dt>
      <dd className="call-stats-value">{stats.packetsLost > 0 ? `${stats.packetsLost} pkts` : "0"}</dd>
      <dt>Remote audio</dt>
      <dd className="call-stats-value">{stats.remoteAudioPct === null ? "—" : `${stats.remoteAudioPct}%`}</dd>
      <dt>Inbound</dt>
      <dd className="call-stats-value">{stats.receivedKb === null ? "—" : `${stats.receivedKb} KB received`}</dd>
      <dt>Outbound</dt>
      <dd className="call-stats-value">{stats.sentKb === null ? "—" : `${stats.sentKb} KB (${stats.sentPackets ?? 0} pkts) sent`}</dd>
    </dl>
  );
}

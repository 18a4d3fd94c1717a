// The header's connection quality: a smoothed round-trip time to the server and its grade.
export type Quality = "excellent" | "good" | "fair" | "poor" | "offline";

export const UNLIT_BAR_COLOR = "#72767d";

export const QUALITY_LOOK: Record<Quality, { label: string; bars: number; color: string }> = {
  excellent: { label: "Excellent", bars: 4, color: "#3ba55d" },
  good: { label: "Good", bars: 3, color: "#7ec729" },
  fair: { label: "Fair", bars: 2, color: "#faa61a" },
  poor: { label: "Poor", bars: 1, color: "#ed4245" },
  offline: { label: "Offline", bars: 0, color: UNLIT_BAR_COLOR },
};

export function smoothedLatency(kept: number | null, measured: number): number {
  return kept === null ? Math.round(measured) : Math.round(0.3 * measured + 0.7 * kept);
}

export function qualityOf(latencyMs: number | null): Quality {
  if (latencyMs === null) return "offline";
  if (latencyMs < 80) return "excellent";
  if (latencyMs < 180) return "good";
  if (latencyMs < 350) return "fair";
  return "poor";
}

export function qualityText(latencyMs: number | null): string {
  if (latencyMs === null) return "Server unreachable";
  return `${QUALITY_LOOK[qualityOf(latencyMs)].label} · ${latencyMs}ms`;
}

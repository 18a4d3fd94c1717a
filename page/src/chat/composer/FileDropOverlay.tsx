// Shown over the message view while files are dragged over it.
import { MAX_UPLOAD_MB } from "./attachments";

export function FileDropOverlay({ channelName }: { channelName?: string | null }) {
  return (
    <div
      data-testid="file-drop-overlay"
      style={{
        position: "absolute",
        inset: 0,
        zIndex: 5,
        display: "flex",
        flexDirection: "column",
        alignItems: "center",
        justifyContent: "center",
        gap: 6,
        pointerEvents: "none",
        background: "color-mix(in srgb, var(--color1, #1e1f22) 85%, transparent)",
        border: "2px dashed var(--accent, #5865f2)",
        borderRadius: 8,
      }}
    >
      <div style={{ fontSize: 18, fontWeight: 600 }}>{channelName ? `Drop to attach to #${channelName}` : "Drop to attach"}</div>
      <div style={{ fontSize: 13, opacity: 0.8 }}>{`Pictures and MP4/WebM videos, up to ${MAX_UPLOAD_MB} MB each`}</div>
    </div>
  );
}

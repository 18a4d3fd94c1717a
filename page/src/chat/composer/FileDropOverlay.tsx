// Shown over the message view while files are dragged over it.
import { MAX_UPLOAD_MB } from "./attachments";
import "./composer.css";

export function FileDropOverlay({ channelName }: { channelName?: string | null }) {
  return (
    <div data-testid="file-drop-overlay" className="file-drop-overlay">
      <div className="file-drop-title">{channelName ? `Drop to attach to #${channelName}` : "Drop to attach"}</div>
      <div className="file-drop-detail">{`Pictures and MP4/WebM videos, up to ${MAX_UPLOAD_MB} MB each`}</div>
    </div>
  );
}

// The files waiting in the composer: 80 by 80 previews, each with a remove button.
import { X } from "lucide-react";
import { attachmentKind, type PendingAttachment } from "./attachments";

export function AttachmentPreviews({ attachments, onRemove }: { attachments: readonly PendingAttachment[]; onRemove(id: string): void }) {
  if (attachments.length === 0) return null;
  return (
    <div data-testid="attachment-previews" style={{ display: "flex", flexWrap: "wrap", gap: 8, padding: "8px 8px 0" }}>
      {attachments.map((a) => (
        <div key={a.id} style={{ position: "relative", width: 80, height: 80, borderRadius: 6, overflow: "hidden", background: "var(--color3, #404249)" }}>
          {attachmentKind(a.file.type) === "image" ? (
            <img src={a.uri} alt={a.file.name} style={{ width: 80, height: 80, objectFit: "cover" }} />
          ) : (
            <div style={{ padding: 6, fontSize: 11, wordBreak: "break-all" }}>{a.file.name}</div>
          )}
          <button
            type="button"
            aria-label={`Remove ${a.file.name}`}
            onClick={() => onRemove(a.id)}
            style={{ position: "absolute", top: 2, right: 2, width: 20, height: 20, padding: 0, borderRadius: 10, border: "none", cursor: "pointer" }}
          >
            <X size={12} />
          </button>
        </div>
      ))}
    </div>
  );
}

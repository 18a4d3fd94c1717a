// The files waiting in the composer: 80 by 80 previews, each with a remove button.
import { X } from "lucide-react";
import { attachmentKind, type PendingAttachment } from "./attachments";
import "./composer.css";

export function AttachmentPreviews({ attachments, onRemove }: { attachments: readonly PendingAttachment[]; onRemove(id: string): void }) {
  if (attachments.length === 0) return null;
  return (
    <div data-testid="attachment-previews" className="attachment-previews">
      {attachments.map((a) => (
        <div key={a.id} className="attachment-preview">
          {attachmentKind(a.file.type) === "image" ? (
            <img src={a.uri} alt={a.file.name} className="attachment-preview-image" />
          ) : (
            <div className="attachment-preview-name">{a.file.name}</div>
          )}
          <button
            type="button"
            aria-label={`Remove ${a.file.name}`}
            onClick={() => onRemove(a.id)}
            className="attachment-remove"
          >
            <X size={12} />
          </button>
        </div>
      ))}
    </div>
  );
}

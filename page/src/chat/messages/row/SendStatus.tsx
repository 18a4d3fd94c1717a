// The state of one of the user's unsent messages, and its local attachments.
import { useEffect, useState } from "react";
import type { LocalAttachment } from "../../../core/store/appStore";
import { retryMessage, useQueued, useRetryAvailable } from "../../send";

export const SENDING_LABEL_DELAY_MS = 300;

// A touch screen taps; a mouse or touchpad clicks.
const pressWord = () => (typeof matchMedia === "function" && matchMedia("(pointer: coarse)").matches ? "Tap" : "Click");

export const failedText = () => `Failed to send. ${pressWord()} to retry`;
export const queuedText = () => `Queued: it goes out once the server is back. ${pressWord()} to retry now`;

export function LocalAttachments({ attachments }: { attachments: readonly LocalAttachment[] }) {
  return (
    <div className="local-attachments" style={{ display: "flex", gap: 6, flexWrap: "wrap", marginTop: 4 }}>
      {attachments.map((attachment, index) =>
        attachment.kind === "image" ? (
          <img key={index} src={attachment.uri} alt="" width={120} height={120} style={{ objectFit: "cover", borderRadius: 6, opacity: 0.7 }} />
        ) : (
          <div key={index} style={{ width: 120, height: 120, borderRadius: 6, display: "flex", alignItems: "center", justifyContent: "center", background: "var(--color4, #242424)" }}>
            Video
          </div>
        ),
      )}
    </div>
  );
}

export function SendStatus({ id, status }: { id: number; status: "pending" | "failed" }) {
  const [late, setLate] = useState(false);
  const retryable = useRetryAvailable(id);
  const queued = useQueued(id);
  useEffect(() => {
    if (status !== "pending") return;
    setLate(false);
    const timer = setTimeout(() => setLate(true), SENDING_LABEL_DELAY_MS);
    return () => clearTimeout(timer);
  }, [status]);
  if (status === "pending") return late ? <div className="send-status" style={{ fontSize: 11, opacity: 0.6 }}>Sending...</div> : null;
  if (!retryable) {
    if (queued) return <div className="send-status queued" style={{ fontSize: 11, opacity: 0.7 }}>Queued: it goes out once the server is back</div>;
    return <div className="send-status failed" style={{ fontSize: 11, color: "#ed4245" }}>Failed to send</div>;
  }
  return (
    <button
      type="button"
      className={queued ? "send-status queued" : "send-status failed"}
      onClick={() => void retryMessage(id)}
      style={{ all: "unset", cursor: "pointer", fontSize: 11, ...(queued ? { opacity: 0.7 } : { color: "#ed4245" }) }}
    >
      {queued ? queuedText() : failedText()}
    </button>
  );
}

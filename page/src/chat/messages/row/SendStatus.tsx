// The state of one of the user's unsent messages, and its local attachments.
import { useEffect, useState } from "react";
import type { LocalAttachment } from "../../../core/store/appStore";
import { retryMessage, useQueued, useRetryAvailable } from "../../send";
import "./row.css";

export const SENDING_LABEL_DELAY_MS = 300;

// A touch screen taps; a mouse or touchpad clicks.
const pressWord = () => (typeof matchMedia === "function" && matchMedia("(pointer: coarse)").matches ? "Tap" : "Click");

export const failedText = () => `Failed to send. ${pressWord()} to retry`;
export const queuedText = () => `Queued: it goes out once the server is back. ${pressWord()} to retry now`;

export function LocalAttachments({ attachments }: { attachments: readonly LocalAttachment[] }) {
  return (
    <div className="local-attachments">
      {attachments.map((attachment, index) =>
        attachment.kind === "image" ? (
          <img key={index} src={attachment.uri} alt="" width={120} height={120} className="local-picture" />
        ) : (
          <div key={index} className="local-video">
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
  if (status === "pending") return late ? <div className="send-status sending">Sending...</div> : null;
  if (!retryable) {
    if (queued) return <div className="send-status queued">Queued: it goes out once the server is back</div>;
    return <div className="send-status failed">Failed to send</div>;
  }
  return (
    <button
      type="button"
      className={queued ? "send-status send-retry queued" : "send-status send-retry failed"}
      onClick={() => void retryMessage(id)}
    >
      {queued ? queuedText() : failedText()}
    </button>
  );
}

// The server's custom emoji: the list with delete buttons, and adding one from a cropped picture.
import { useEffect, useRef, useState, type DragEvent } from "react";
import { Trash2, X } from "lucide-react";
import { useAppStore, type CustomEmoji } from "../../core/store/appStore";
import { Button, ErrorLine, TextField } from "../../core/widgets";
import { DialogLayer, panelProps } from "../../core/widgets/DialogLayer";
import { EmojiCropper } from "./EmojiCropper";
import { deleteEmoji, refreshEmojis, sanitizeEmojiName, uploadEmoji } from "./emojisApi";
import "./customEmoji.css";

const NO_EMOJI: CustomEmoji[] = [];

export function EmojiManager(props: { serverUrl: string; onClose: () => void }) {
  const { serverUrl, onClose } = props;
  const emojis = useAppStore((s) => s.customEmojis[serverUrl]?.list ?? NO_EMOJI);
  const [deleting, setDeleting] = useState<ReadonlySet<string>>(new Set());
  const [name, setName] = useState("");
  const [picture, setPicture] = useState<Blob | null>(null);
  const [cropped, setCropped] = useState<{ blob: Blob; url: string } | null>(null);
  const [uploading, setUploading] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const chooser = useRef<HTMLInputElement>(null);

  useEffect(() => {
    void refreshEmojis(serverUrl);
  }, [serverUrl]);

  async function remove(id: string) {
    setDeleting((s) => new Set(s).add(id));
    await deleteEmoji(serverUrl, id);
    await refreshEmojis(serverUrl);
    setDeleting((s) => {
      const next = new Set(s);
      next.delete(id);
      return next;
    });
  }

  const startOver = () => {
    setPicture(null);
    setCropped(null);
  };

  async function upload() {
    const trimmed = name.trim();
    if (!trimmed || !cropped || uploading) return;
    setUploading(true);
    setError(null);
    const outcome = await uploadEmoji(serverUrl, trimmed, cropped.blob);
    setUploading(false);
    if (outcome.kind === "refused") return setError(outcome.error);
    if (outcome.kind === "failed") return;
    setName("");
    startOver();
    await refreshEmojis(serverUrl);
  }

  const onDrop = (event: DragEvent) => {
    event.preventDefault();
    const file = event.dataTransfer.files[0];
    if (file && file.type.startsWith("image/")) setPicture(file);
  };

  return (
    <DialogLayer
      onDismiss={onClose}
      escapeCloses
      zIndex={105002}
      className="modal-layer"
      testId="emoji-manager"
      backdropClassName="emoji-backdrop"
      backdropTestId="emoji-manager-backdrop"
    >
      <div {...panelProps} role="dialog" aria-modal="true" aria-label="Server Emojis" className="emoji-panel">
        <div className="emoji-header">
          <h2 className="emoji-title">Server Emojis</h2>
          <Button aria-label="Close" onClick={onClose}>
            <X size={14} aria-hidden="true" />
          </Button>
        </div>

        <div className="section-title">{`Existing emojis (${emojis.length})`}</div>
        {emojis.length === 0 ? (
          <div className="muted-text">No custom emojis yet.</div>
        ) : (
          <table className="emoji-table">
            <thead>
              <tr className="emoji-table-head">
                <th>Image</th>
                <th>Name</th>
                <th />
              </tr>
            </thead>
            <tbody>
              {emojis.map((emoji) => (
                <tr key={emoji.id}>
                  <td>
                    <img src={serverUrl.replace(/\/+$/, "") + emoji.url} alt="" width={32} height={32} />
                  </td>
                  <td>{`:${emoji.name}:`}</td>
                  <td>
                    <Button aria-label="Delete emoji" tone="danger" disabled={deleting.has(emoji.id)} onClick={() => void remove(emoji.id)}>
                      <span title="Delete emoji" className="emoji-delete-icon">
                        <Trash2 size={14} aria-hidden="true" />
                      </span>
                    </Button>
                  </td>
                </tr>
              ))}
            </tbody>
          </table>
        )}

        <div className="section-title">Add new emoji</div>
        <label className="emoji-name-field">
          Name (letters, numbers, underscores)
          <TextField compact value={name} maxLength={32} placeholder="e.g. pogchamp" onChange={(e) => setName(sanitizeEmojiName(e.target.value))} />
        </label>
        {!picture ? (
          <div
            role="button"
            tabIndex={0}
            data-testid="emoji-drop"
            onClick={() => chooser.current?.click()}
            onKeyDown={(e) => (e.key === "Enter" || e.key === " ") && chooser.current?.click()}
            onDragOver={(e) => e.preventDefault()}
            onDrop={onDrop}
            className="emoji-drop"
          >
            <div>Drop an image here, or click to browse</div>
            <div className="muted-text">PNG · JPG · GIF · WebP · up to 8 MB</div>
            <input
              ref={chooser}
              type="file"
              accept="image/*"
              hidden
              onChange={(e) => {
                const file = e.target.files?.[0];
                if (file) setPicture(file);
                e.target.value = "";
              }}
            />
          </div>
        ) : !cropped ? (
          <EmojiCropper picture={picture} onCancel={startOver} onConfirm={(blob, url) => setCropped({ blob, url })} />
        ) : (
          <div className="emoji-ready">
            <img src={cropped.url} alt="" width={64} height={64} />
            <span className="emoji-ready-text">{`Ready to upload as :${name.trim() || "…"}:`}</span>
            <Button onClick={startOver}>Redo</Button>
            <Button tone="primary" disabled={!name.trim() || uploading} onClick={() => void upload()}>
              {uploading ? "Uploading…" : "Upload"}
            </Button>
          </div>
        )}
        <ErrorLine text={error} />
      </div>
    </DialogLayer>
  );
}

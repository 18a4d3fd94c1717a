// The server's custom emoji: the list with delete buttons, and adding one from a cropped picture.
import { layerProps } from "../../core/widgets/layers";
import { useEffect, useRef, useState, type DragEvent } from "react";
import { createPortal } from "react-dom";
import { Trash2, X } from "lucide-react";
import { useAppStore, type CustomEmoji } from "../../core/store/appStore";
import { ActionButton, ErrorLine, inputStyle, mutedTextStyle, sectionTitleStyle } from "../../core/widgets/formParts";
import { EmojiCropper } from "./EmojiCropper";
import { deleteEmoji, refreshEmojis, sanitizeEmojiName, uploadEmoji } from "./emojisApi";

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

  useEffect(() => {
    const onKey = (event: KeyboardEvent) => event.key === "Escape" && onClose();
    document.addEventListener("keydown", onKey);
    return () => document.removeEventListener("keydown", onKey);
  }, [onClose]);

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

  return createPortal(
    <div {...layerProps} data-testid="emoji-manager" style={{ position: "fixed", inset: 0, zIndex: 105002, display: "flex", alignItems: "center", justifyContent: "center" }}>
      <div data-testid="emoji-manager-backdrop" onClick={onClose} style={{ position: "absolute", inset: 0, background: "rgba(0,0,0,0.6)" }} />
      <div
        role="dialog"
        aria-label="Server Emojis"
        style={{
          position: "relative",
          width: 640,
          maxWidth: "94vw",
          maxHeight: "90vh",
          overflowY: "auto",
          background: "var(--background, #1a1a1a)",
          border: "1px solid var(--borderColor, #333)",
          borderRadius: 12,
          padding: 20,
          display: "flex",
          flexDirection: "column",
          gap: 10,
        }}
      >
        <div style={{ display: "flex", justifyContent: "space-between", alignItems: "center" }}>
          <h2 style={{ margin: 0, fontSize: 18 }}>Server Emojis</h2>
          <ActionButton label="Close" onPress={onClose}>
            <X size={14} aria-hidden="true" />
          </ActionButton>
        </div>

        <div style={sectionTitleStyle}>{`Existing emojis (${emojis.length})`}</div>
        {emojis.length === 0 ? (
          <div style={mutedTextStyle}>No custom emojis yet.</div>
        ) : (
          <table style={{ borderCollapse: "collapse", fontSize: 13 }}>
            <thead>
              <tr style={{ textAlign: "left" }}>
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
                    <ActionButton label="Delete emoji" tone="danger" disabled={deleting.has(emoji.id)} onPress={() => void remove(emoji.id)}>
                      <span title="Delete emoji" style={{ display: "flex" }}>
                        <Trash2 size={14} aria-hidden="true" />
                      </span>
                    </ActionButton>
                  </td>
                </tr>
              ))}
            </tbody>
          </table>
        )}

        <div style={sectionTitleStyle}>Add new emoji</div>
        <label style={{ display: "flex", flexDirection: "column", gap: 4, fontSize: 13 }}>
          Name (letters, numbers, underscores)
          <input value={name} maxLength={32} placeholder="e.g. pogchamp" onChange={(e) => setName(sanitizeEmojiName(e.target.value))} style={inputStyle} />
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
            style={{ border: "2px dashed var(--borderColor, #444)", borderRadius: 8, padding: 24, textAlign: "center", cursor: "pointer" }}
          >
            <div>Drop an image here, or click to browse</div>
            <div style={mutedTextStyle}>PNG · JPG · GIF · WebP · up to 8 MB</div>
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
          <div style={{ display: "flex", alignItems: "center", gap: 12 }}>
            <img src={cropped.url} alt="" width={64} height={64} />
            <span style={{ flex: 1 }}>{`Ready to upload as :${name.trim() || "…"}:`}</span>
            <ActionButton onPress={startOver}>Redo</ActionButton>
            <ActionButton tone="primary" disabled={!name.trim() || uploading} onPress={() => void upload()}>
              {uploading ? "Uploading…" : "Upload"}
            </ActionButton>
          </div>
        )}
        <ErrorLine text={error} />
      </div>
    </div>,
    document.body,
  );
}

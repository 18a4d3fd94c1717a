// "(edited)" after an edited message, and the dialog of its earlier versions.
import { Info } from "lucide-react";
import { useEffect, useState } from "react";
import { ModalDialog } from "../../../core/widgets";
import { fetchEditHistory, type EarlierVersion } from "../messageActions";
import { timeLabel } from "../timeLabel";
import "./row.css";

export interface EditedMarkProps {
  serverUrl: string;
  messageId: number;
  editedAt: string;
  localEditHistory?: EarlierVersion[];
  precise: boolean;
}

export function EditedMark({ serverUrl, messageId, editedAt, localEditHistory, precise }: EditedMarkProps) {
  const [open, setOpen] = useState(false);
  const [versions, setVersions] = useState<EarlierVersion[] | null>(null);
  useEffect(() => {
    if (!open) return;
    let live = true;
    setVersions(null);
    const load = localEditHistory ? Promise.resolve(localEditHistory) : fetchEditHistory(serverUrl, messageId);
    load.then((list) => live && setVersions(list));
    return () => {
      live = false;
    };
  }, [open, serverUrl, messageId, localEditHistory]);

  return (
    <>
      <button
        type="button"
        className="edited-mark"
        title={`Edited ${timeLabel(editedAt, Date.now(), precise)}`}
        onClick={() => setOpen(true)}
      >
        (edited) <Info size={10} />
      </button>
      <ModalDialog open={open} onClose={() => setOpen(false)} title="Edit History">
        {versions === null ? (
          <div>Loading…</div>
        ) : versions.length === 0 ? (
          <div>No previous versions found.</div>
        ) : (
          <div className="edit-history">
            {versions.map((version, index) => (
              <div key={index}>
                <div className="edit-history-time">{timeLabel(version.editedAt, Date.now(), precise)}</div>
                <div className="edit-history-text">{version.content}</div>
              </div>
            ))}
          </div>
        )}
      </ModalDialog>
    </>
  );
}

// Who can access an existing channel: loads its access, edits a copy, and warns before a
// save takes access away from anyone or opens the channel to everyone.
import { useEffect, useState } from "react";
import { Button, ErrorLine, ModalDialog } from "../../core/widgets";
import type { Channel } from "../../core/store/appStore";
import { adminRead, adminWrite } from "../adminRequest";
import { accessChangeWarning, toChannelAccess, type ChannelAccess, type ChannelAccessDraft } from "./accessRules";
import { ChannelAccessEditor } from "./ChannelAccessEditor";
import "../../core/widgets/looks.css";
import "./channelAccess.css";

export const ACCESS_SAVE_FAILED = "Could not save that.";

const draftOf = (access: ChannelAccess): ChannelAccessDraft => ({
  visibility: access.visibility,
  defaultAccess: access.defaultAccess,
  entries: access.entries,
});

export function ChannelAccessDialog(props: { channel: Pick<Channel, "id" | "name" | "type">; serverUrl: string; viewerKey: string; onClose: () => void }) {
  const { channel, serverUrl } = props;
  const [loaded, setLoaded] = useState<ChannelAccess | null>(null);
  const [draft, setDraft] = useState<ChannelAccessDraft | null>(null);
  const [failed, setFailed] = useState(false);
  const [warning, setWarning] = useState<string | null>(null);
  const [saving, setSaving] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const path = `/channels/${encodeURIComponent(String(channel.id))}/access`;

  useEffect(() => {
    let live = true;
    void adminRead(serverUrl, path).then((outcome) => {
      if (!live) return;
      const access = outcome.ok ? toChannelAccess(outcome.body) : null;
      if (!access) return setFailed(true);
      setLoaded(access);
      setDraft(draftOf(access));
    });
    return () => {
      live = false;
    };
  }, [serverUrl, path]);

  const edit = (next: ChannelAccessDraft) => {
    setDraft(next);
    setWarning(null);
  };

  async function save() {
    if (!loaded || !draft) return;
    if (warning === null) {
      const owed = accessChangeWarning(draftOf(loaded), draft, channel.name);
      if (owed !== null) return setWarning(owed);
    }
    setSaving(true);
    setError(null);
    const outcome = await adminWrite(serverUrl, "PUT", path, draft);
    setSaving(false);
    if (outcome.ok) return props.onClose();
    setError(outcome.error ?? ACCESS_SAVE_FAILED);
    setWarning(null);
  }

  let body;
  if (failed) body = <div className="muted-text">You can't change who has access to this channel.</div>;
  else if (!draft || !loaded) body = <div className="muted-text">Loading…</div>;
  else
    body = (
      <ChannelAccessEditor
        serverUrl={serverUrl}
        channelType={channel.type}
        value={draft}
        onChange={edit}
        allowedVisibilities={["public", "private"]}
        creatorKey={loaded.createdBy}
        viewerKey={props.viewerKey}
      />
    );

  return (
    <ModalDialog open onClose={props.onClose} title={`Who can access #${channel.name}`} width={480}>
      <div className="access-dialog-body">{body}</div>
      {warning && (
        <div role="alert" className="warning-line">
          {warning}
        </div>
      )}
      <ErrorLine text={error} />
      <div className="button-row">
        <Button onClick={props.onClose} disabled={saving}>
          Cancel
        </Button>
        {draft && !failed && (
          <Button tone={warning ? "danger" : "primary"} onClick={() => void save()} disabled={saving}>
            {warning ? "Confirm and save" : "Save"}
          </Button>
        )}
      </div>
    </ModalDialog>
  );
}

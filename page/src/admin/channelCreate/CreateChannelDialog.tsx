// The dialog that creates a channel of any kind, opened from the channel list through the
// dialog store with a kind and an optional group.
import { useEffect, useMemo, useState } from "react";
import { ChannelAccessEditor } from "../channelAccess/ChannelAccessEditor";
import { useMyPermissions } from "../../core/permissions";
import { useAppStore, type Channel } from "../../core/store/appStore";
import { Button, ErrorLine, ModalDialog, TextField } from "../../core/widgets";
import { useIdentity } from "../../identity";
import { useUiStore } from "../../chat";
import { EMBED_PLACEHOLDER } from "../../core/channelRules";
import { postChannel } from "./createChannel";
import {
  allowedVisibilities,
  createBody,
  dialogTitle,
  duplicateWarning,
  EMBED_NOTE,
  initialDraft,
  NAME_PLACEHOLDER,
  noPermissionText,
} from "./createChannelRules";
import type { ChannelAccessDraft } from "../channelAccess/accessRules";
import "./createChannel.css";

const NO_CHANNELS: Channel[] = [];

// The dialog store keeps the draft as a loose record; the access editor's draft is its shape.
const asStored = (draft: ChannelAccessDraft | null) => draft as unknown as Record<string, unknown> | null;

export function CreateChannelDialog() {
  const ui = useUiStore();
  const serverUrl = useAppStore((s) => s.activeServerUrl);
  const channels = useAppStore((s) => (serverUrl ? s.cache[serverUrl]?.channels : undefined) ?? NO_CHANNELS);
  const permissions = useMyPermissions(serverUrl);
  const viewerKey = useIdentity().identity.publicKey;
  const [error, setError] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);
  const kind = ui.createChannelType;
  const allowed = useMemo(() => allowedVisibilities(kind, permissions), [kind, permissions]);
  const open = ui.showCreateChannel;

  useEffect(() => {
    if (!open) return;
    setError(null);
    const store = useUiStore.getState();
    if (store.newChannelAccess === null && allowed.length > 0) store.setNewChannelAccess(asStored(initialDraft(allowed)));
  }, [open, allowed]);

  const draft = ui.newChannelAccess as ChannelAccessDraft | null;
  const warning = duplicateWarning(ui.newChannelName, channels);
  const disabled = allowed.length === 0 || ui.newChannelName.trim() === "" || busy;

  const create = async () => {
    if (disabled || !serverUrl) return;
    const prepared = createBody({ kind, name: ui.newChannelName, embedUrl: ui.newEmbedUrl, groupId: ui.createChannelGroupId, draft });
    if ("refusal" in prepared) {
      setError(prepared.refusal);
      return;
    }
    setBusy(true);
    setError(null);
    const failure = await postChannel(serverUrl, prepared.body);
    setBusy(false);
    if (failure) return setError(failure);
    ui.setNewChannelName("");
    ui.setNewEmbedUrl("");
    ui.setShowCreateChannel(false);
  };
  const onEnter = (event: React.KeyboardEvent) => {
    if (event.key === "Enter") {
      event.preventDefault();
      void create();
    }
  };

  return (
    <ModalDialog open={open} onClose={() => ui.setShowCreateChannel(false)} title={dialogTitle(kind)} width={460}>
      <div data-testid="create-channel-dialog" className="create-channel">
        <TextField compact
          aria-label="Channel name"
          placeholder={NAME_PLACEHOLDER}
          value={ui.newChannelName}
          autoFocus
          onChange={(event) => ui.setNewChannelName(event.target.value)}
          onKeyDown={onEnter}
          
        />
        {kind === "embed" && (
          <>
            <TextField compact
              aria-label="Page address"
              placeholder={EMBED_PLACEHOLDER}
              value={ui.newEmbedUrl}
              onChange={(event) => ui.setNewEmbedUrl(event.target.value)}
              onKeyDown={onEnter}
              
            />
            <div className="muted-text">{EMBED_NOTE}</div>
          </>
        )}
        {allowed.length === 0 ? (
          <div className="muted-text">{noPermissionText(kind)}</div>
        ) : (
          draft &&
          serverUrl && (
            <ChannelAccessEditor
              serverUrl={serverUrl}
              channelType={kind}
              value={draft}
              onChange={(next) => ui.setNewChannelAccess(asStored(next))}
              allowedVisibilities={allowed}
              creatorKey={viewerKey}
              viewerKey={viewerKey}
            />
          )
        )}
        {warning && <div className="muted-text create-channel-warning">{warning}</div>}
        <ErrorLine text={error} />
        <Button tone="primary" onClick={() => void create()} disabled={disabled}>
          {warning ? "Create Anyway" : "Create Channel"}
        </Button>
      </div>
    </ModalDialog>
  );
}

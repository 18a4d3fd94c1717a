// A web page channel: one outside page in a restricted frame, asked for once per site.
import { useCallback, useEffect, useState } from "react";
import { Globe } from "lucide-react";
import { Button, ErrorLine, openExternalAddress, TextField } from "../../core/widgets";
import { useServerSocket, useSocketReconnect, type SocketMessage } from "../../core/realtime";
import { allowOrigin, forgetOrigin, useOriginAllowed } from "./allowedOrigins";
import { ConsentPanel, PrimaryButton, StatusPanel } from "./ConsentPanel";
import { checkEmbedAddress, isAccepted } from "./embedAddress";
import { embedApi, outcomeText, SET_URL_FAILED } from "./embedApi";
import { EMBED_PLACEHOLDER } from "../../core/channelRules";
import "../../core/widgets/looks.css";
import "./embed.css";

export const FRAME_SANDBOX = "allow-scripts allow-same-origin allow-popups allow-popups-to-escape-sandbox allow-forms allow-presentation allow-pointer-lock";
const BLANK_HINT = "Blank? Some sites do not allow being shown inside other apps. Use “Open in browser”.";
const CONSENT_TEXT =
  "This channel shows a page from another website. Loading it connects your device to that site, which can see your address (IP) and that you opened it. Lumetta shows it in a restricted frame that cannot reach your account or the rest of the app.";
const PRIVATE_TEXT = "This address is on this computer or a private network. Only continue if you expect that.";

type Loaded = { status: "loading" } | { status: "error" } | { status: "ready"; url: string; canEdit: boolean };

export function EmbedView({ serverUrl, channelId, channelName }: { serverUrl: string; channelId: string; channelName: string }) {
  const [loaded, setLoaded] = useState<Loaded>({ status: "loading" });
  const [editing, setEditing] = useState(false);
  const [draft, setDraft] = useState("");
  const [editError, setEditError] = useState<string | null>(null);
  const [frameKey, setFrameKey] = useState(0);

  const load = useCallback(
    async (silent: boolean) => {
      if (!silent) setLoaded({ status: "loading" });
      const outcome = await embedApi.load(serverUrl, channelId);
      if (outcome.ok) setLoaded({ status: "ready", ...outcome.value });
      else if (!silent) setLoaded({ status: "error" });
    },
    [serverUrl, channelId],
  );
  useEffect(() => {
    setEditing(false);
    void load(false);
  }, [load]);
  useSocketReconnect(serverUrl, () => void load(true));
  useServerSocket(serverUrl, (message: SocketMessage) => {
    if (message.type !== "EMBED_UPDATED" || String(message.channelId) !== channelId) return;
    const url = typeof message.url === "string" ? message.url : "";
    setLoaded((old) => (old.status === "ready" ? { ...old, url } : old));
  });

  const url = loaded.status === "ready" ? loaded.url : "";
  const verdict = checkEmbedAddress(url, window.location.origin);
  const accepted = isAccepted(verdict) ? verdict : null;
  const allowed = useOriginAllowed(accepted?.origin ?? null);
  const canEdit = loaded.status === "ready" && loaded.canEdit;

  const save = async () => {
    setEditError(null);
    const outcome = await embedApi.setUrl(serverUrl, channelId, draft.trim());
    if (!outcome.ok) return setEditError(outcomeText(outcome, SET_URL_FAILED));
    setEditing(false);
    setLoaded((old) => (old.status === "ready" ? { ...old, url: outcome.value.url } : old));
  };
  const startEditing = () => {
    setDraft(url);
    setEditError(null);
    setEditing(true);
  };

  let body;
  if (loaded.status === "loading") body = <StatusPanel text="Loading…" />;
  else if (loaded.status === "error") body = <StatusPanel text="The channel could not be loaded." onRetry={() => void load(false)} />;
  else if (!url.trim()) {
    body = canEdit ? (
      <div className="centre-column embed-centre">
        <span>No page has been set for this channel yet.</span>
        <PrimaryButton onClick={startEditing}>
          Set the page
        </PrimaryButton>
      </div>
    ) : (
      <StatusPanel text="No page has been set for this channel." />
    );
  } else if (!accepted) body = <StatusPanel text={(verdict as { refusal: string }).refusal} />;
  else if (!allowed) {
    body = (
      <ConsentPanel title={`Load a page from ${accepted.host}?`} buttonLabel="Load the page" onAccept={() => allowOrigin(accepted.origin)}>
        <p className="embed-flush">{CONSENT_TEXT}</p>
        {accepted.privateNetwork && <p className="embed-warning">{PRIVATE_TEXT}</p>}
      </ConsentPanel>
    );
  } else {
    body = (
      <div className="view-column">
        <iframe
          key={frameKey}
          title={channelName}
          src={accepted.url}
          sandbox={FRAME_SANDBOX}
          referrerPolicy="no-referrer"
          allow="fullscreen; clipboard-write"
          className="embed-frame"
        />
        <div className="caption embed-foot">{BLANK_HINT}</div>
      </div>
    );
  }

  return (
    <div data-testid="embed-view" className="view-column">
      <div className="toolbar">
        <Globe size={16} aria-hidden="true" />
        <span className="toolbar-title">{channelName}</span>
        {accepted && <span className="caption">{accepted.host}</span>}
        <div className="embed-actions">
          {accepted && allowed && (
            <>
              <Button size="small" onClick={() => setFrameKey((k) => k + 1)}>
                Reload the page
              </Button>
              <Button size="small" onClick={() => forgetOrigin(accepted.origin)}>
                Stop loading from this site
              </Button>
            </>
          )}
          {accepted && (
            <Button size="small" onClick={() => openExternalAddress(accepted.url)}>
              Open in browser
            </Button>
          )}
          {canEdit && (
            <Button size="small" onClick={startEditing}>
              Change the address
            </Button>
          )}
        </div>
      </div>
      {editing && (
        <div className="embed-editor">
          <div className="embed-editor-row">
            <TextField
              look="inline"
              aria-label="Page address"
              placeholder={EMBED_PLACEHOLDER}
              value={draft}
              autoFocus
              onChange={(event) => setDraft(event.target.value)}
              onEnter={() => void save()}
              className="embed-field"
            />
            <PrimaryButton onClick={() => void save()}>
              Save
            </PrimaryButton>
            <Button size="small" onClick={() => setEditing(false)}>
              Cancel
            </Button>
          </div>
          <ErrorLine text={editError} />
        </div>
      )}
      {body}
    </div>
  );
}

// The "Webhooks" settings tab: create a webhook for a channel, show its secret URL once,
// replace the URL or delete the webhook.
import { useCallback, useEffect, useState } from "react";
import type { Channel } from "../../core/store/appStore";
import { channelGroupsApi, writeFailure } from "../channelAccess/channelGroupsApi";
import { Button, ConfirmDialog, ErrorLine, TextField } from "../../core/widgets";
import { SelectField } from "../events/SelectField";
import { SecretPanel } from "./SecretPanel";
import {
  createWebhook,
  deleteWebhook,
  isPrivateAddress,
  listWebhooks,
  newWebhookUrl,
  webhookUrl,
  type WebhookRecord,
} from "./webhooksApi";
import { WEBHOOK_PROVIDERS, webhookProviderLabel } from "../../core/integrations/integrationRecords";
import "../../core/widgets/looks.css";
import "../admin.css";
import "./webhooks.css";

export const PRIVATE_NETWORK_NOTE =
  "This server's address is on a private network, so a service hosted on the internet (such as GitLab.com) won't be able to reach it.";

const localTime = (time: string) => {
  const date = new Date(time);
  return Number.isNaN(date.getTime()) ? time : date.toLocaleString();
};

export function WebhooksTab({ serverUrl }: { serverUrl: string }) {
  const [hooks, setHooks] = useState<WebhookRecord[] | null>(null);
  const [forbidden, setForbidden] = useState(false);
  const [channels, setChannels] = useState<Channel[]>([]);
  const [name, setName] = useState("");
  const [channelId, setChannelId] = useState("");
  const [provider, setProvider] = useState("generic");
  const [creating, setCreating] = useState(false);
  const [createError, setCreateError] = useState<string | null>(null);
  const [shown, setShown] = useState<{ id: string; displayName: string; url: string } | null>(null);
  const [asking, setAsking] = useState<{ kind: "url" | "delete"; hook: WebhookRecord } | null>(null);
  const [busy, setBusy] = useState<string | null>(null);
  const [rowError, setRowError] = useState<string | null>(null);

  const load = useCallback(async () => {
    const list = await listWebhooks(serverUrl);
    setHooks(list.hooks);
    setForbidden(list.forbidden);
  }, [serverUrl]);

  useEffect(() => {
    void load();
    void channelGroupsApi.channels(serverUrl).then((list) => {
      const text = list.filter((c) => c.type === "text");
      setChannels(text);
      setChannelId((chosen) => chosen || String(text[0]?.id ?? ""));
    });
  }, [serverUrl, load]);

  if (forbidden) return <div className="muted-text">You need the Manage Webhooks permission to see this.</div>;

  async function create() {
    const trimmed = name.trim();
    if (!trimmed || !channelId || creating) return;
    setCreating(true);
    setCreateError(null);
    const outcome = await createWebhook(serverUrl, { name: trimmed, channelId, provider });
    setCreating(false);
    const url = webhookUrl(serverUrl, outcome);
    if (!outcome.ok || url === null) {
      setCreateError(writeFailure(outcome, "You don't have permission to manage webhooks.", "Could not create that webhook.") || "Could not create that webhook.");
      return;
    }
    const body = outcome.body as { id?: unknown; displayName?: unknown };
    setName("");
    setShown({ id: String(body.id ?? ""), displayName: typeof body.displayName === "string" ? body.displayName : `${trimmed} Hook`, url });
    await load();
  }

  async function answer() {
    if (!asking) return;
    const { kind, hook } = asking;
    setBusy(hook.id);
    setRowError(null);
    const outcome = kind === "url" ? await newWebhookUrl(serverUrl, hook.id) : await deleteWebhook(serverUrl, hook.id);
    setBusy(null);
    setAsking(null);
    if (kind === "url") {
      const url = webhookUrl(serverUrl, outcome);
      if (url === null) return setRowError((!outcome.ok && outcome.error) || "Could not generate a new URL.");
      setShown({ id: hook.id, displayName: hook.displayName, url });
      return;
    }
    if (!outcome.ok) return setRowError(outcome.error ?? "Could not delete that webhook.");
    setShown((current) => (current?.id === hook.id ? null : current));
    await load();
  }

  const channelName = (id: string) => channels.find((c) => String(c.id) === id)?.name ?? "unknown channel";
  const serviceLabel = webhookProviderLabel;
  const help = WEBHOOK_PROVIDERS.find((p) => p.id === provider)?.help;

  return (
    <div data-testid="webhooks-tab" className="admin-tab">
      <h2 className="admin-title">Webhooks</h2>
      <div className="muted-text">
        Let an outside service post into a channel — a merge request, a failed build, a deploy. Messages appear from “&lt;name&gt; Hook”. Anyone with a webhook’s URL can post as it, so treat the URL like a password.
      </div>

      {shown && (
        <SecretPanel
          title={`URL for ${shown.displayName}`}
          note="Copy it now — for your security it is not shown again. If you lose it, generate a new one."
          secret={shown.url}
          label="Webhook URL"
          onDone={() => setShown(null)}
        >
          {isPrivateAddress(serverUrl) && <div className="warning-line">{PRIVATE_NETWORK_NOTE}</div>}
        </SecretPanel>
      )}

      <div className="section-title">New webhook</div>
      <div className="webhook-name">
        <TextField compact
          aria-label="Webhook name"
          value={name}
          maxLength={32}
          placeholder="Name, e.g. GitLab"
          onChange={(e) => setName(e.target.value)}
          onKeyDown={(e) => e.key === "Enter" && void create()}
          
        />
        <span>Hook</span>
      </div>
      <label className="webhook-choice">
        Channel
        <SelectField
          label="Channel"
          value={channelId}
          onChange={setChannelId}
          options={channels.length ? channels.map((c) => ({ value: String(c.id), label: `#${c.name}` })) : [{ value: "", label: "No text channels" }]}
        />
      </label>
      <label className="webhook-choice">
        Service
        <SelectField label="Service" value={provider} onChange={setProvider} options={WEBHOOK_PROVIDERS.map((p) => ({ value: p.id, label: p.label }))} />
      </label>
      {help && <div className="muted-text">{help}</div>}
      <div>
        <Button tone="primary" disabled={!name.trim() || !channelId || creating} onClick={() => void create()}>
          {creating ? "Creating…" : "Create Webhook"}
        </Button>
      </div>
      <ErrorLine text={createError} />

      <div className="section-title">Existing webhooks</div>
      <ErrorLine text={rowError} />
      {hooks === null ? (
        <div role="status" aria-label="Loading" className="muted-text">
          Loading…
        </div>
      ) : hooks.length === 0 ? (
        <div className="muted-text">No webhooks yet.</div>
      ) : (
        hooks.map((hook) => (
          <div key={hook.id} data-testid="webhook-row" className="list-row">
            <div className="webhook-row-text">
              <span className="admin-strong">{hook.displayName}</span>
              <span className="muted-text">{`#${channelName(hook.channelId)} · ${serviceLabel(hook.provider)} · created by ${hook.createdByUsername || "someone"}`}</span>
              <span className="muted-text">{hook.lastUsedAt ? `Last used ${localTime(hook.lastUsedAt)}` : "Never used"}</span>
            </div>
            <Button disabled={busy === hook.id} onClick={() => setAsking({ kind: "url", hook })}>
              New URL
            </Button>
            <Button tone="danger" disabled={busy === hook.id} onClick={() => setAsking({ kind: "delete", hook })}>
              Delete
            </Button>
          </div>
        ))
      )}

      <ConfirmDialog
        open={asking !== null}
        title={asking?.kind === "url" ? `Generate a new URL for ${asking.hook.displayName}?` : `Delete ${asking?.hook.displayName ?? ""}?`}
        text={
          asking?.kind === "url"
            ? "The current URL stops working immediately. Whatever posts to it will need the new one."
            : "Its URL stops working immediately. Messages it already posted stay in the channel."
        }
        confirmLabel={asking?.kind === "url" ? "Generate URL" : "Delete Webhook"}
        busy={asking !== null && busy === asking.hook.id}
        onConfirm={() => void answer()}
        onCancel={() => setAsking(null)}
      />
    </div>
  );
}

// What a member may know about a webhook that posted: what it is, what it posts and where.
import { Webhook } from "lucide-react";
import { ModalDialog } from "../../core/widgets";
import { useAppStore, type Channel } from "../../core/store/appStore";
import { useIntegrations, useIntegrationsStore } from "../../core/integrations/integrationsStore";
import "./integrations.css";

const NO_CHANNELS: Channel[] = [];

export function WebhookCard() {
  const card = useIntegrationsStore((s) => s.webhookCard);
  const close = useIntegrationsStore((s) => s.closeWebhookCard);
  const serverUrl = card?.serverUrl ?? "";
  const { webhooks } = useIntegrations(serverUrl);
  const channels = useAppStore((s) => s.cache[serverUrl]?.channels ?? NO_CHANNELS);
  const hook = card ? webhooks.find((w) => w.id === card.webhookId) : undefined;
  const channel = hook ? channels.find((c) => String(c.id) === hook.channelId) : undefined;
  const gitlab = hook?.provider === "gitlab";
  return (
    <ModalDialog open={hook !== undefined} onClose={close} title="Webhook" width={420}>
      {hook && (
        <div data-testid="webhook-card" className="webhook-card">
          <div className="webhook-card-head">
            <Webhook size={28} aria-hidden="true" />
            <span className="webhook-card-name">{`${hook.name} Hook`}</span>
            <span className="webhook-badge">WEBHOOK</span>
            <span className="bot-card-muted">{gitlab ? "GitLab" : "Webhook"}</span>
          </div>
          <div className="webhook-card-heading">What is a webhook?</div>
          <div>
            A webhook lets another service, such as GitLab or a deploy script, post a message into a channel here. It only posts: it cannot read anything said in the server, and it is not a person, so it cannot be messaged or added as a friend.
          </div>
          <div className="webhook-card-heading">What this one posts</div>
          <div>{gitlab ? "Merge request activity, pushes to branches and failed pipelines." : "Whatever the service sends it."}</div>
          <div>Nothing it posts can @mention or notify anyone.</div>
          <div className="webhook-card-heading">Where it posts</div>
          <div>{channel ? `#${channel.name}` : "A channel you cannot see"}</div>
        </div>
      )}
    </ModalDialog>
  );
}

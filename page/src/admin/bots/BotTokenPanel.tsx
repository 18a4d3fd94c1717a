// A new bot token, shown once, with a sample call that posts as the bot.
import { Button } from "../../core/widgets";
import { SecretPanel, useCopied } from "../webhooks/SecretPanel";
import "./bots.css";

export function sampleBotCall(serverUrl: string, token: string, channelId: string | null): string {
  const base = serverUrl.replace(/\/+$/, "");
  return [
    `curl -X POST "${base}/bot/v1/channels/${channelId ?? "<channel id>"}/messages" \\`,
    `  -H "Authorization: Bearer ${token}" \\`,
    `  -H "Content-Type: application/json" \\`,
    `  -d '{"text":"Hello from my bot"}'`,
  ].join("\n");
}

export function BotTokenPanel(props: { serverUrl: string; botName: string; token: string; channelId: string | null; onDone: () => void }) {
  const example = sampleBotCall(props.serverUrl, props.token, props.channelId);
  const { copied, copy } = useCopied();
  return (
    <SecretPanel
      title={`Token for ${props.botName}`}
      note="Copy it now — for your security it is not shown again. If you lose it, generate a new one (the old one stops working at once). It goes in an Authorization: Bearer header, never in a URL."
      secret={props.token}
      label="Bot token"
      onDone={props.onDone}
    >
      <div className="bot-sample-title">Try it</div>
      <pre data-testid="bot-sample" className="bot-sample">
        {example}
      </pre>
      <div>
        <Button onClick={() => void copy(example)}>{copied ? "Copied!" : "Copy example"}</Button>
      </div>
      <div className="muted-text">{`Messages for the bot arrive on ${props.serverUrl.replace(/\/+$/, "")}/bot/v1/events (server-sent events).`}</div>
    </SecretPanel>
  );
}

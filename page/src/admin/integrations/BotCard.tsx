// What a member may know about a bot: who made it, what it does with messages, and where it acts.
import type { ReactNode } from "react";
import { ModalDialog } from "../../core/widgets";
import { useAppStore, type Channel } from "../../core/store/appStore";
import { britishDate, groupBotGrants, type BotInfo, type GrantLine } from "../../core/integrations/integrationRecords";
import { BotBadge, BotPicture } from "./BotMarks";
import { useIntegrationsStore, useServerBots } from "../../core/integrations/integrationsStore";
import "./integrations.css";

const NO_CHANNELS: Channel[] = [];

function Section(props: { title: string; children: ReactNode }) {
  return (
    <div className="bot-card-section">
      <div className="bot-card-section-title">{props.title}</div>
      {props.children}
    </div>
  );
}

function YesNo({ label, yes, warn = false }: { label: string; yes: boolean; warn?: boolean }) {
  return (
    <div className="bot-card-yes-no">
      <span>{label}</span>
      <span className={yes && warn ? "bot-card-answer bot-card-risky" : "bot-card-answer"}>{yes ? "Yes" : "No"}</span>
    </div>
  );
}

function Lines({ heading, lines, warn = false }: { heading: string; lines: GrantLine[]; warn?: boolean }) {
  if (lines.length === 0) return null;
  return (
    <div className="bot-card-text">
      <div className={warn ? "bot-card-answer bot-card-warning" : "bot-card-answer"}>{heading}</div>
      {lines.map((line) => (
        <div key={line.channelId}>
          {`#${line.name}`}
          {line.scope && <span className="bot-card-muted">{` ${line.scope}`}</span>}
        </div>
      ))}
    </div>
  );
}

export function BotCardBody({ bot, channels }: { bot: BotInfo; channels: readonly Channel[] }) {
  const lines = groupBotGrants(bot.grants, (id) => channels.find((c) => String(c.id) === id)?.name);
  const made = britishDate(bot.createdAt);
  const none = !lines.repliesIn.length && !lines.readsIn.length && !lines.readsAndPostsIn.length;
  return (
    <div data-testid="bot-card" className="bot-card">
      <div className="bot-card-head">
        <BotPicture avatar={bot.avatar} />
        <div className="bot-card-who">
          <div className="bot-card-name">
            {bot.name}
            <BotBadge />
            {!bot.enabled && <BotBadge text="DISABLED" />}
          </div>
          {bot.description && <div className="bot-card-text">{bot.description}</div>}
          <div className="bot-card-small bot-card-muted">
            {(bot.createdByName ? `Created by ${bot.createdByName}` : "Created") + (made ? ` · ${made}` : "")}
          </div>
        </div>
      </div>
      <Section title="What it does with messages">
        <div className="bot-card-text">{`“${bot.purpose}”`}</div>
        <YesNo label="Sends chat to an external AI service" yes={bot.sendsToExternalAi} warn />
        <div className="bot-card-small bot-card-muted">Declared by whoever set this bot up. The server can’t check it.</div>
      </Section>
      <Section title="Where it can act">
        {none && <div className="bot-card-text">It has no channel access.</div>}
        <Lines heading="Replies when it is mentioned in" lines={lines.repliesIn} />
        <Lines heading="Reads EVERYTHING in (cannot post)" lines={lines.readsIn} warn />
        <Lines heading="Reads EVERYTHING in, and posts" lines={lines.readsAndPostsIn} warn />
        {(lines.readsIn.length > 0 || lines.readsAndPostsIn.length > 0) && (
          <div className="bot-card-small bot-card-warning">Everything said in those channels is visible to this bot.</div>
        )}
      </Section>
      <Section title="Server-wide">
        <YesNo label="Can use @everyone and @role" yes={bot.canMentionBroadcast} />
        <YesNo label="Can see the member list" yes={bot.canSeeMembers} />
      </Section>
    </div>
  );
}

export function BotCard() {
  const card = useIntegrationsStore((s) => s.card);
  const close = useIntegrationsStore((s) => s.closeBotCard);
  const serverUrl = card?.serverUrl ?? "";
  const bots = useServerBots(serverUrl);
  const channels = useAppStore((s) => s.cache[serverUrl]?.channels ?? NO_CHANNELS);
  const bot = card ? bots.find((b) => b.id === card.botId) : undefined;
  return (
    <ModalDialog open={bot !== undefined} onClose={close} title="Bot" width={420}>
      {bot && <BotCardBody bot={bot} channels={channels} />}
    </ModalDialog>
  );
}

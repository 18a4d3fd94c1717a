// What a member may know about a bot: who made it, what it does with messages, and where it acts.
import type { ReactNode } from "react";
import { ModalDialog } from "../../core/widgets";
import { useAppStore, type Channel } from "../../core/store/appStore";
import { britishDate, groupBotGrants, type BotInfo, type GrantLine } from "../../core/integrations/integrationRecords";
import { BotBadge, BotPicture } from "./BotMarks";
import { useIntegrationsStore, useServerBots } from "../../core/integrations/integrationsStore";

const NO_CHANNELS: Channel[] = [];
const ORANGE = "#f76b15";
const WARNING = "#ffb224";

function Section(props: { title: string; children: ReactNode }) {
  return (
    <div style={{ display: "flex", flexDirection: "column", gap: 4 }}>
      <div style={{ fontSize: 11, fontWeight: 700, letterSpacing: 0.6, textTransform: "uppercase", color: "var(--placeholderColor, #999)" }}>{props.title}</div>
      {props.children}
    </div>
  );
}

function YesNo({ label, yes, warn = false }: { label: string; yes: boolean; warn?: boolean }) {
  return (
    <div style={{ display: "flex", justifyContent: "space-between", fontSize: 13 }}>
      <span>{label}</span>
      <span style={{ color: yes && warn ? ORANGE : undefined, fontWeight: 600 }}>{yes ? "Yes" : "No"}</span>
    </div>
  );
}

function Lines({ heading, lines, warn = false }: { heading: string; lines: GrantLine[]; warn?: boolean }) {
  if (lines.length === 0) return null;
  return (
    <div style={{ fontSize: 13 }}>
      <div style={{ color: warn ? WARNING : undefined, fontWeight: 600 }}>{heading}</div>
      {lines.map((line) => (
        <div key={line.channelId}>
          {`#${line.name}`}
          {line.scope && <span style={{ color: "var(--placeholderColor, #999)" }}>{` ${line.scope}`}</span>}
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
    <div data-testid="bot-card" style={{ display: "flex", flexDirection: "column", gap: 14 }}>
      <div style={{ display: "flex", gap: 12, alignItems: "center" }}>
        <BotPicture avatar={bot.avatar} />
        <div style={{ display: "flex", flexDirection: "column", gap: 2 }}>
          <div style={{ display: "flex", gap: 6, alignItems: "center", fontWeight: 700 }}>
            {bot.name}
            <BotBadge />
            {!bot.enabled && <BotBadge text="DISABLED" />}
          </div>
          {bot.description && <div style={{ fontSize: 13 }}>{bot.description}</div>}
          <div style={{ fontSize: 12, color: "var(--placeholderColor, #999)" }}>
            {(bot.createdByName ? `Created by ${bot.createdByName}` : "Created") + (made ? ` · ${made}` : "")}
          </div>
        </div>
      </div>
      <Section title="What it does with messages">
        <div style={{ fontSize: 13 }}>{`“${bot.purpose}”`}</div>
        <YesNo label="Sends chat to an external AI service" yes={bot.sendsToExternalAi} warn />
        <div style={{ fontSize: 12, color: "var(--placeholderColor, #999)" }}>Declared by whoever set this bot up. The server can’t check it.</div>
      </Section>
      <Section title="Where it can act">
        {none && <div style={{ fontSize: 13 }}>It has no channel access.</div>}
        <Lines heading="Replies when it is mentioned in" lines={lines.repliesIn} />
        <Lines heading="Reads EVERYTHING in (cannot post)" lines={lines.readsIn} warn />
        <Lines heading="Reads EVERYTHING in, and posts" lines={lines.readsAndPostsIn} warn />
        {(lines.readsIn.length > 0 || lines.readsAndPostsIn.length > 0) && (
          <div style={{ fontSize: 12, color: WARNING }}>Everything said in those channels is visible to this bot.</div>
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

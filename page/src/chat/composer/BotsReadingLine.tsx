// Under the message list while nobody types: the bots that read this channel.
import { Fragment } from "react";
import type { ComposerBot } from "./mentions";
import "./composer.css";

export const botsReadingChannel = (bots: readonly ComposerBot[], channelId: string) =>
  bots
    .filter((bot) => bot.enabled && bot.grants.some((g) => String(g.channelId) === channelId && g.level !== "addressed"))
    .sort((a, b) => a.name.localeCompare(b.name));

export function BotsReadingLine({
  bots,
  channelId,
  onOpenBot,
}: {
  bots: readonly ComposerBot[];
  channelId: string;
  onOpenBot?: (bot: ComposerBot) => void;
}) {
  const reading = botsReadingChannel(bots, channelId);
  if (reading.length === 0) return null;
  return (
    <span data-testid="bots-reading">
      {reading.map((bot, i) => (
        <Fragment key={bot.id}>
          {i > 0 ? ", " : null}
          <button
            type="button"
            onClick={() => onOpenBot?.(bot)}
            className="bot-name-button"
          >
            {bot.name}
          </button>
        </Fragment>
      ))}
      {" can read this channel"}
    </span>
  );
}

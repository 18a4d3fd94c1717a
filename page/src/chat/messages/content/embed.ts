// Bot and webhook embeds arrive as whatever the sender posted: only the known fields, trimmed
// and cut to their limits, reach the screen.
export type EmbedStatus = "info" | "success" | "warning" | "danger" | "neutral";

export interface EmbedField {
  name: string;
  value: string;
}

export interface MessageEmbed {
  title?: string;
  description?: string;
  kicker?: string;
  footer?: string;
  url?: string;
  status: EmbedStatus;
  fields: EmbedField[];
}

export const EMBED_STATUS_COLORS: Record<EmbedStatus, string> = {
  info: "#3b82f6",
  success: "#22a45d",
  warning: "#e0a210",
  danger: "#e5484d",
  neutral: "#7c8594",
};

const STATUSES = Object.keys(EMBED_STATUS_COLORS) as EmbedStatus[];

function text(value: unknown, max: number): string | undefined {
  if (typeof value !== "string") return undefined;
  const trimmed = value.trim();
  if (trimmed === "") return undefined;
  return Array.from(trimmed).slice(0, max).join("");
}

function httpUrl(value: unknown): string | undefined {
  if (typeof value !== "string" || value.length > 500) return undefined;
  try {
    const url = new URL(value);
    return url.protocol === "http:" || url.protocol === "https:" ? value : undefined;
  } catch {
    return undefined;
  }
}

/** The embed to show, or null when there is nothing to show. */
export function normalizeEmbed(raw: unknown): MessageEmbed | null {
  if (!raw || typeof raw !== "object" || Array.isArray(raw)) return null;
  const source = raw as Record<string, unknown>;
  const fields: EmbedField[] = [];
  if (Array.isArray(source.fields)) {
    for (const field of source.fields) {
      if (fields.length === 6) break;
      if (!field || typeof field !== "object") continue;
      const name = text((field as Record<string, unknown>).name, 40);
      const value = text((field as Record<string, unknown>).value, 200);
      if (name && value) fields.push({ name, value });
    }
  }
  const embed: MessageEmbed = {
    title: text(source.title, 200),
    description: text(source.description, 400),
    kicker: text(source.kicker, 80),
    footer: text(source.footer, 100),
    url: httpUrl(source.url),
    status: STATUSES.includes(source.status as EmbedStatus) ? (source.status as EmbedStatus) : "neutral",
    fields,
  };
  if (!embed.title && !embed.description && fields.length === 0) return null;
  return embed;
}

const DISCORD_PATH = /^\/attachments\/\d{5,25}\/\d{5,25}\/[^/]{1,200}\.(?:png|jpe?g|gif|webp)$/i;

/** A picture address on the attachment CDN of the hosts given, else null. */
export function discordPicture(word: string, hosts: readonly string[]): string | null {
  if (word.length > 600) return null;
  let url: URL;
  try {
    url = new URL(word);
  } catch {
    return null;
  }
  if (url.protocol !== "https:" || url.username || url.password || url.port) return null;
  if (!hosts.includes(url.hostname.toLowerCase())) return null;
  return DISCORD_PATH.test(url.pathname) ? word : null;
}

/** The description's words with up to 4 distinct CDN pictures taken out. */
export function splitDescription(description: string, hosts: readonly string[]): { text: string; pictures: string[] } {
  const pictures: string[] = [];
  const kept = description.split(/(\s+)/).filter((word) => {
    const picture = discordPicture(word, hosts);
    if (!picture) return true;
    if (!pictures.includes(picture) && pictures.length < 4) pictures.push(picture);
    return !pictures.includes(picture);
  });
  return { text: kept.join("").replace(/[ \t]{2,}/g, " ").trim(), pictures };
}

// What a server says about its bots and webhooks, read defensively: anything unexpected is
// dropped or falls back, so a card never shows a half-read record.

export type BotGrantLevel = "addressed" | "read" | "write";

export interface BotGrant {
  channelId: string;
  level: BotGrantLevel;
  includesEarlierHistory: boolean;
  grantedAt: string | null;
}

export interface BotInfo {
  id: string;
  name: string;
  description: string;
  purpose: string;
  sendsToExternalAi: boolean;
  avatar: string | null;
  createdBy: string;
  createdByName: string | null;
  createdAt: string | null;
  enabled: boolean;
  canSeeMembers: boolean;
  canMentionBroadcast: boolean;
  grants: BotGrant[];
}

/** The services a webhook speaks for. */
export const WEBHOOK_PROVIDERS = [
  { id: "generic", label: "Generic (JSON)", help: 'Anything that can send a POST with a JSON body like {"content": "Deploy finished"}.' },
  {
    id: "gitlab",
    label: "GitLab",
    help: "In your GitLab project open Settings → Webhooks, paste the URL, and tick Merge request events, Push events and Pipeline events. Opened, merged, closed and approved merge requests, pushes and failed pipelines are announced.",
  },
] as const;

export const webhookProviderLabel = (id: string): string => WEBHOOK_PROVIDERS.find((p) => p.id === id)?.label ?? id;

export interface IntegrationWebhook {
  id: string;
  name: string;
  provider: string;
  channelId: string;
}

export interface IntegrationsInfo {
  botsEnabled: boolean;
  bots: BotInfo[];
  webhooks: IntegrationWebhook[];
}

export const EMPTY_INTEGRATIONS: IntegrationsInfo = Object.freeze({ botsEnabled: false, bots: [], webhooks: [] }) as IntegrationsInfo;

const isObject = (value: unknown): value is Record<string, unknown> => typeof value === "object" && value !== null && !Array.isArray(value);
const text = (value: unknown, fallback = "") => (typeof value === "string" ? value : fallback);
const textOrNull = (value: unknown) => (typeof value === "string" ? value : null);

export function toBotGrant(value: unknown): BotGrant | null {
  if (!isObject(value) || typeof value.channelId !== "string") return null;
  return {
    channelId: value.channelId,
    level: value.level === "read" || value.level === "write" ? value.level : "addressed",
    includesEarlierHistory: value.includesEarlierHistory === true,
    grantedAt: textOrNull(value.grantedAt),
  };
}

export function toBotInfo(value: unknown): BotInfo | null {
  if (!isObject(value) || typeof value.id !== "string" || typeof value.name !== "string" || value.name === "") return null;
  return {
    id: value.id,
    name: value.name,
    description: text(value.description),
    purpose: text(value.purpose),
    sendsToExternalAi: value.sendsToExternalAi === true,
    avatar: typeof value.avatar === "string" && value.avatar !== "" ? value.avatar : null,
    createdBy: text(value.createdBy),
    createdByName: textOrNull(value.createdByName),
    createdAt: textOrNull(value.createdAt),
    enabled: value.enabled !== false,
    canSeeMembers: value.canSeeMembers === true,
    canMentionBroadcast: value.canMentionBroadcast === true,
    grants: Array.isArray(value.grants) ? value.grants.map(toBotGrant).filter((g): g is BotGrant => g !== null) : [],
  };
}

export const toBotList = (value: unknown): BotInfo[] =>
  Array.isArray(value) ? value.map(toBotInfo).filter((bot): bot is BotInfo => bot !== null) : [];

function toWebhook(value: unknown): IntegrationWebhook | null {
  if (!isObject(value) || typeof value.id !== "string") return null;
  return { id: value.id, name: text(value.name), provider: text(value.provider) || "generic", channelId: text(value.channelId) };
}

export function toIntegrationsInfo(value: unknown): IntegrationsInfo {
  if (!isObject(value)) return EMPTY_INTEGRATIONS;
  return {
    botsEnabled: value.botsEnabled === true,
    bots: toBotList(value.bots),
    webhooks: Array.isArray(value.webhooks) ? value.webhooks.map(toWebhook).filter((w): w is IntegrationWebhook => w !== null) : [],
  };
}

const MONTHS = ["Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"];

/** Day, short month and year in British order (3 Mar 2026), or null for a time that is not valid. */
export function britishDate(time: string | null): string | null {
  if (!time) return null;
  const date = new Date(time);
  if (Number.isNaN(date.getTime())) return null;
  return `${date.getDate()} ${MONTHS[date.getMonth()]} ${date.getFullYear()}`;
}

export interface GrantLine {
  channelId: string;
  name: string;
  scope: string;
}

export function groupBotGrants(grants: readonly BotGrant[], channelName: (channelId: string) => string | null | undefined) {
  const repliesIn: GrantLine[] = [];
  const readsIn: GrantLine[] = [];
  const readsAndPostsIn: GrantLine[] = [];
  for (const grant of grants) {
    const name = channelName(grant.channelId);
    if (!name) continue;
    const from = britishDate(grant.grantedAt);
    const scope =
      grant.level === "addressed" ? "" : grant.includesEarlierHistory ? "including earlier history" : from ? `from ${from} onward` : "from when it was added";
    const line = { channelId: grant.channelId, name, scope };
    (grant.level === "addressed" ? repliesIn : grant.level === "read" ? readsIn : readsAndPostsIn).push(line);
  }
  const byName = (a: GrantLine, b: GrantLine) => a.name.localeCompare(b.name);
  return { repliesIn: repliesIn.sort(byName), readsIn: readsIn.sort(byName), readsAndPostsIn: readsAndPostsIn.sort(byName) };
}

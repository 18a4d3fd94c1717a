// Who may do what in a channel: the access record, its wording per channel type, and the
// warning a save owes the people who would lose something.

export type AccessLevel = "full" | "react" | "view";
export type Visibility = "public" | "private";
export type SubjectType = "member" | "role";

export interface AccessEntry {
  subjectType: SubjectType;
  subjectId: string;
  level: AccessLevel;
}

export interface ChannelAccessDraft {
  visibility: Visibility;
  defaultAccess: AccessLevel;
  entries: AccessEntry[];
}

export interface ChannelAccess extends ChannelAccessDraft {
  createdBy: string | null;
}

const LEVELS: readonly AccessLevel[] = ["full", "react", "view"];

export function accessLevelLabel(type: string, level: AccessLevel): string {
  switch (type) {
    case "voice":
      return level === "full" ? "Can join" : "Can see who is in the call";
    case "canvas":
      return level === "full" ? "Can edit" : "Can look";
    case "watch":
      return level === "full" ? "Can control" : "Can watch";
    case "embed":
      return "Can see it";
    default:
      return level === "full" ? "Can post" : level === "react" ? "Can read and react" : "Can read";
  }
}

const VERBS: Record<string, string> = { canvas: "edit", watch: "control it", embed: "see it", voice: "join" };

export const channelVerb = (type: string) => VERBS[type] ?? "post";

export const defaultAccessChoices = (type: string): AccessLevel[] => (type === "text" ? ["full", "react", "view"] : ["full", "view"]);

const DEFAULT_TEXTS: Record<string, Partial<Record<AccessLevel, string>>> = {
  voice: { full: "Everyone can join", view: "Everyone can see who is in the call; only chosen people can join" },
  canvas: { full: "Everyone can edit", view: "Everyone can look; only chosen people can edit" },
  watch: { full: "Everyone can control what is playing", view: "Everyone can watch; only chosen people can control it" },
  embed: { full: "Everyone who can see the channel sees the page", view: "Everyone who can see the channel sees the page" },
  text: {
    full: "Everyone can post",
    react: "Everyone can read and react; only chosen people can post",
    view: "Everyone can read; only chosen people can post",
  },
};

export const defaultAccessText = (type: string, level: AccessLevel) => (DEFAULT_TEXTS[type] ?? DEFAULT_TEXTS.text)[level] ?? level;

/** The level a press on an entry's button steps to. */
export function nextLevel(type: string, level: AccessLevel): AccessLevel {
  if (type === "text") return level === "view" ? "react" : level === "react" ? "full" : "view";
  return level === "view" ? "full" : "view";
}

export function upsertAccessEntry(entries: readonly AccessEntry[], subjectType: SubjectType, subjectId: string, level: AccessLevel): AccessEntry[] {
  return [...entries.filter((e) => !(e.subjectType === subjectType && e.subjectId === subjectId)), { subjectType, subjectId, level }];
}

/** Switching visibility resets the default: private channels start at "view", public ones at "full". */
export const withVisibility = (draft: ChannelAccessDraft, visibility: Visibility): ChannelAccessDraft => ({
  ...draft,
  visibility,
  defaultAccess: visibility === "private" ? "view" : "full",
});

export const showsGrantList = (draft: ChannelAccessDraft) => draft.visibility === "private" || draft.defaultAccess !== "full";

export function accessChangeWarning(loaded: ChannelAccessDraft, edited: ChannelAccessDraft, channelName: string): string | null {
  const lose = `will lose access to #${channelName} immediately, and its history disappears from their devices. What they already read stays with them.`;
  if (loaded.visibility === "public" && edited.visibility === "private") return `Everyone who is not listed (or in a listed role) ${lose}`;
  if (loaded.visibility === "private" && edited.visibility === "public") {
    return `Everyone on this server will be able to read #${channelName}, including everything already said in it.`;
  }
  const kept = new Set(edited.entries.map((e) => `${e.subjectType}:${e.subjectId}`));
  const dropped = loaded.entries.filter((e) => !kept.has(`${e.subjectType}:${e.subjectId}`)).length;
  if (dropped === 0) return null;
  const subjects = dropped === 1 ? "1 person or role" : `${dropped} people or roles`;
  return edited.visibility === "private" ? `${subjects} ${lose}` : `${subjects} will no longer be able to post in #${channelName}.`;
}

function levelOf(value: unknown, fallback: AccessLevel): AccessLevel {
  return LEVELS.includes(value as AccessLevel) ? (value as AccessLevel) : fallback;
}

/** The server's access answer, read defensively; null when it is not an access record. */
export function toChannelAccess(value: unknown): ChannelAccess | null {
  if (typeof value !== "object" || value === null) return null;
  const raw = value as Record<string, unknown>;
  const visibility: Visibility = raw.visibility === "private" ? "private" : "public";
  const entries: AccessEntry[] = [];
  for (const item of Array.isArray(raw.entries) ? raw.entries : []) {
    const entry = (item ?? {}) as Record<string, unknown>;
    if ((entry.subjectType !== "member" && entry.subjectType !== "role") || typeof entry.subjectId !== "string") continue;
    entries.push({ subjectType: entry.subjectType, subjectId: entry.subjectId, level: levelOf(entry.level, "full") });
  }
  return {
    visibility,
    defaultAccess: levelOf(raw.defaultAccess, visibility === "private" ? "view" : "full"),
    createdBy: typeof raw.createdBy === "string" && raw.createdBy ? raw.createdBy : null,
    entries,
  };
}

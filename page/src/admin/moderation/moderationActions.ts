// The moderation actions: their paths, texts, duration rules and what each changes in the
// store's copy of the member once the server has accepted it.
import type { MemberModeration } from "../../core/store/appStore";

export const DURATION_UNITS = { hours: 3_600_000, days: 86_400_000, weeks: 604_800_000 } as const;
export type DurationUnit = keyof typeof DURATION_UNITS;
export type BanType = "permanent" | "duration" | "date";

export interface ModerationAction {
  key: "voiceBan" | "chatBan" | "timeout";
  path: string;
  title: string;
  description: string;
  confirm: string;
  busy: string;
  permanentAllowed: boolean;
  longestMs: number | null;
  patch: Partial<MemberModeration>;
}

export const MODERATION_ACTIONS: Record<ModerationAction["key"], ModerationAction> = {
  voiceBan: {
    key: "voiceBan",
    path: "/moderation/voice-ban",
    title: "Ban",
    description: "Prevents them from joining any voice channel. They can still use text chat.",
    confirm: "Ban from Voice",
    busy: "Banning…",
    permanentAllowed: true,
    longestMs: null,
    patch: { voiceBanned: true },
  },
  chatBan: {
    key: "chatBan",
    path: "/moderation/chat-ban",
    title: "Chat Ban",
    description: "Prevents them from sending messages. They can still use voice channels.",
    confirm: "Chat Ban",
    busy: "Banning…",
    permanentAllowed: true,
    longestMs: null,
    patch: { chatBanned: true },
  },
  timeout: {
    key: "timeout",
    path: "/moderation/timeout",
    title: "Timeout",
    description: "Blocks both chat and voice for a limited time — up to 28 days.",
    confirm: "Timeout",
    busy: "Applying…",
    permanentAllowed: false,
    longestMs: 2_419_200_000,
    patch: { timedOut: true },
  },
};

// Actions without a dialog; the store changes only when the server answers ok.
export const DIRECT_ACTIONS = {
  voiceUnban: { path: "/moderation/voice-unban", patch: { voiceBanned: false } },
  chatUnban: { path: "/moderation/chat-unban", patch: { chatBanned: false } },
  timeoutRemove: { path: "/moderation/timeout-remove", patch: { timedOut: false, timeoutUntil: null } },
  serverMute: { path: "/moderation/server-mute", patch: { serverMuted: true } },
  serverUnmute: { path: "/moderation/server-unmute", patch: { serverMuted: false } },
  serverDeafen: { path: "/moderation/server-deafen", patch: { serverMuted: true, serverDeafened: true } },
  serverUndeafen: { path: "/moderation/server-undeafen", patch: { serverMuted: false, serverDeafened: false } },
} as const satisfies Record<string, { path: string; patch: Partial<MemberModeration> }>;

export type DirectActionKey = keyof typeof DIRECT_ACTIONS;

export const REASON_MAX = 200;

export interface DurationForm {
  banType: BanType;
  amount: string;
  unit: DurationUnit;
  /** The local date-and-time field's value ("YYYY-MM-DDTHH:MM"). */
  until: string;
}

// The latest moment a date can name (ECMAScript's limit).
const LATEST_DATE_MS = 8.64e15;
export const DURATION_TOO_LONG = "That duration is too long — choose a shorter one or a permanent ban";

/** The check before sending: null when the form may go. */
export function durationProblem(form: DurationForm, now: number = Date.now(), longestMs: number | null = null): string | null {
  if (form.banType === "date" && !form.until) return "Please select a date";
  if (form.banType === "duration") {
    const amount = Number(form.amount);
    if (form.amount.trim() === "" || !(amount > 0)) return "Please enter a valid duration";
    // An end past the last date there is cannot be sent; a capped action never gets there.
    if (longestMs === null && !(now + amount * DURATION_UNITS[form.unit] <= LATEST_DATE_MS)) return DURATION_TOO_LONG;
  }
  return null;
}

/** `banUntil` as an ISO time, or undefined when it is left out. */
export function banUntil(form: DurationForm, now: number, longestMs: number | null = null): string | undefined {
  if (form.banType === "permanent") return undefined;
  if (form.banType === "date") {
    const at = new Date(form.until);
    return Number.isNaN(at.getTime()) ? undefined : at.toISOString();
  }
  const span = Number(form.amount) * DURATION_UNITS[form.unit];
  if (!Number.isFinite(span) || span === 0) return undefined;
  return new Date(now + (longestMs === null ? span : Math.min(span, longestMs))).toISOString();
}

/** A local date-and-time field's value for a moment. */
export function localDateTimeValue(ms: number): string {
  const d = new Date(ms);
  const pad = (n: number) => String(n).padStart(2, "0");
  return `${d.getFullYear()}-${pad(d.getMonth() + 1)}-${pad(d.getDate())}T${pad(d.getHours())}:${pad(d.getMinutes())}`;
}

/** The trimmed reason, or nothing when it is empty. */
export function reasonField(reason: string): { reason?: string } {
  const trimmed = reason.trim();
  return trimmed ? { reason: trimmed } : {};
}

export function displayName(member: { nickname?: string | null; username?: string } | null | undefined, publicKey: string): string {
  return member?.nickname || member?.username || `${publicKey.slice(0, 8)}…`;
}

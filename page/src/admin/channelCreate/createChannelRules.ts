// What the channel creation dialog allows and says: visibilities by permission, the first
// access draft, the look-alike name warning, and the checks and texts of a create.
import type { ChannelAccessDraft, Visibility } from "../channelAccess/accessRules";
import { CHANNEL_KIND_LABELS, type ChannelKind } from "../../core/channelRules";

export const NAME_PLACEHOLDER = "channel-name";
export const EMBED_NOTE =
  "The page this channel shows, for example a game server’s live map. Everyone who opens the channel is asked before it loads, and it can only be an https:// address.";
export const EMBED_ADDRESS_MISSING = "Enter the address of the page this channel shows.";
export const CREATE_FORBIDDEN = "You don't have permission to create that kind of channel.";
export const CREATE_FAILED = "Could not create that channel.";

export const dialogTitle = (kind: ChannelKind) => `New ${CHANNEL_KIND_LABELS[kind]} Channel`;
export const noPermissionText = (kind: ChannelKind) => `You don't have permission to create ${CHANNEL_KIND_LABELS[kind].toLowerCase()} channels.`;

export function allowedVisibilities(kind: ChannelKind, permissions: ReadonlySet<string>): Visibility[] {
  const allowed: Visibility[] = [];
  if (permissions.has("create_channel")) allowed.push("public");
  if (permissions.has(kind === "voice" ? "create_private_voice_channel" : "create_private_text_channel")) allowed.push("private");
  return allowed;
}

export function initialDraft(allowed: readonly Visibility[]): ChannelAccessDraft | null {
  const visibility = allowed[0];
  if (!visibility) return null;
  return { visibility, defaultAccess: visibility === "private" ? "view" : "full", entries: [] };
}

export function duplicateWarning(name: string, existing: readonly { name: string }[]): string | null {
  const wanted = name.trim().toLowerCase();
  if (!wanted) return null;
  const twin = existing.find((channel) => channel.name.trim().toLowerCase() === wanted);
  return twin
    ? `A channel called “${name.trim()}” already exists. You can still create this one — they’ll just look alike in the sidebar.`
    : null;
}

export interface CreateInput {
  kind: ChannelKind;
  name: string;
  embedUrl: string;
  groupId: string;
  draft: ChannelAccessDraft | null;
}

/** The body of POST /channels, or the reason not to send it (null: nothing to say). */
export function createBody(input: CreateInput): { body: Record<string, unknown> } | { refusal: string | null } {
  const name = input.name.trim();
  if (!name) return { refusal: null };
  const embedUrl = input.embedUrl.trim();
  if (input.kind === "embed" && !embedUrl) return { refusal: EMBED_ADDRESS_MISSING };
  const body: Record<string, unknown> = { name, type: input.kind };
  if (input.kind === "embed") body.embedUrl = embedUrl;
  if (input.groupId) body.groupId = input.groupId;
  const draft = input.draft;
  body.visibility = draft?.visibility ?? "public";
  body.defaultAccess = draft?.defaultAccess ?? "full";
  if (draft) body.entries = draft.entries;
  return { body };
}

/** The text of a refused create. */
export const refusalText = (status: number, error: string | null) => (status === 403 ? CREATE_FORBIDDEN : (error ?? CREATE_FAILED));

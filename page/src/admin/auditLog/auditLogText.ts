// One sentence per audit log entry; the log browser shows the same sentences.

export interface AuditPerson {
  username?: string;
  publicKey: string;
}

export interface AuditEntry {
  id: string;
  timestamp: string;
  activityName: string;
  actor: AuditPerson;
  target?: AuditPerson;
  reason?: string;
  metadata?: Record<string, unknown>;
}

export function formatActor(person: AuditPerson | undefined): string {
  if (!person) return "?";
  return person.username || `${(person.publicKey ?? "").slice(0, 8)}…`;
}

const text = (value: unknown, missing: string): string =>
  value === undefined || value === null ? missing : typeof value === "object" ? JSON.stringify(value) : String(value);

/** "<key>: <from> → <to>" for each {from, to} pair, joined by ", ". */
export function formatChanges(changes: unknown): string {
  if (typeof changes !== "object" || changes === null || Array.isArray(changes)) return "";
  return Object.entries(changes as Record<string, unknown>)
    .map(([key, pair]) => {
      const { from, to } = (typeof pair === "object" && pair !== null ? pair : {}) as { from?: unknown; to?: unknown };
      return `${key}: ${text(from, "—")} → ${text(to, "—")}`;
    })
    .join(", ");
}

const list = (value: unknown): string[] => (Array.isArray(value) ? value.map((item) => text(item, "?")) : []);

export function auditLogText(entry: AuditEntry): string {
  const a = formatActor(entry.actor);
  const t = formatActor(entry.target);
  const r = entry.reason ? ` (${entry.reason})` : "";
  const m = entry.metadata ?? {};
  const field = (key: string) => text(m[key], "?");
  const quoted = (key: string) => `"${field(key)}"`;
  const fromTo = () => `(${field("from")} → ${field("to")})`;

  switch (entry.activityName) {
    case "kick":
      return `${a} kicked ${t}${r}`;
    case "ban":
      return `${a} banned ${t}${r}`;
    case "unban":
      return `${a} unbanned ${t}`;
    case "leave":
      return `${a} left the server`;
    case "join":
      if (m.claimedOwnership === true) return `${a} joined and claimed ownership`;
      if (m.rejoin === true) return `${a} requested to rejoin`;
      return `${a} requested to join`;
    case "approve":
      return `${a} approved ${t}`;
    case "deny":
      return `${a} denied ${t}`;
    case "voice_kick":
      return `${a} disconnected ${t} from voice${r}`;
    case "voice_ban":
      return `${a} voice-banned ${t}${r}`;
    case "voice_unban":
      return `${a} lifted ${t}'s voice ban`;
    case "chat_ban":
      return `${a} chat-banned ${t}${r}`;
    case "chat_unban":
      return `${a} lifted ${t}'s chat ban`;
    case "timeout":
      return `${a} timed out ${t}${r}`;
    case "timeout_remove":
      return `${a} removed ${t}'s timeout`;
    case "server_mute":
      return `${a} server-muted ${t}`;
    case "server_unmute":
      return `${a} server-unmuted ${t}`;
    case "server_deafen":
      return `${a} server-deafened ${t}`;
    case "server_undeafen":
      return `${a} server-undeafened ${t}`;
    case "unfriend":
      return `${a} unfriended ${t}`;
    case "block":
      return `${a} blocked ${t}`;
    case "unblock":
      return `${a} unblocked ${t}`;
    case "delete_chat":
      return `${a} deleted a message`;
    case "edit_chat":
      return `${a} edited a message`;
    case "emoji_add":
      return `${a} added emoji :${field("name")}:`;
    case "emoji_remove":
      return `${a} removed emoji :${field("name")}:`;
    case "webhook_create":
      return `${a} created webhook ${quoted("name")} (${text(m.provider, "generic")})`;
    case "webhook_delete":
      return `${a} deleted webhook ${quoted("name")}`;
    case "webhook_regenerate":
      return `${a} regenerated the URL of webhook ${quoted("name")}`;
    case "server_update_triggered":
      return `${a} triggered a server update (from v${field("fromVersion")})`;
    case "server_setting_changed":
      if (m.key === "default_join_role_ids") {
        return `${a} changed the roles new members get automatically (${text(m.from, "none")} → ${text(m.to, "none")})`;
      }
      return `${a} changed a server setting (${field("key")}: ${text(m.from, "—")} → ${text(m.to, "—")})`;
    case "channel_create":
      return `${a} created channel ${quoted("name")}`;
    case "channel_rename":
      return `${a} renamed a channel ${fromTo()}`;
    case "channel_delete":
      return `${a} deleted channel ${quoted("name")}`;
    case "channel_restore":
      return `${a} restored channel ${quoted("name")}`;
    case "channel_purge":
      return `${a} permanently purged channel ${quoted("name")}`;
    case "channel_move":
      return `${a} moved a channel`;
    case "channel_arrangement_update":
      return `${a} rearranged channels`;
    case "channel_group_create":
      return `${a} created channel group ${quoted("name")}`;
    case "channel_group_rename":
      return `${a} renamed a channel group ${fromTo()}`;
    case "channel_group_delete":
      return `${a} deleted channel group ${quoted("name")}`;
    case "channel_group_restore":
      return `${a} restored channel group ${quoted("name")}`;
    case "channel_group_purge":
      return `${a} permanently purged channel group ${quoted("name")}`;
    case "role_create":
      return `${a} created role ${quoted("name")}`;
    case "role_delete":
      return `${a} deleted role ${quoted("name")}`;
    case "role_update":
      return `${a} edited role ${quoted("name")} (${formatChanges(m.changes)})`;
    case "banner_remove":
      return `${a} removed ${t}'s profile banner`;
    case "role_permissions_changed": {
      const added = list(m.added);
      const removed = list(m.removed);
      const parts = [...(added.length ? [`+${added.join(", ")}`] : []), ...(removed.length ? [`-${removed.join(", ")}`] : [])];
      return `${a} changed permissions on ${quoted("roleName")}: ${parts.join(" ")}`;
    }
    case "role_assign":
      if (m.viaDefault === true) return `${a} approved ${t}, who automatically received the default role ${quoted("roleName")}`;
      return `${a} assigned ${quoted("roleName")} to ${t}`;
    case "role_unassign":
      return `${a} removed ${quoted("roleName")} from ${t}`;
    case "profile_update":
      return `${a} updated their profile (${formatChanges(m.changes)})`;
    case "nickname_change":
      return `${a} changed their nickname ${fromTo()}`;
    default:
      return `${a} — ${entry.activityName}${entry.target ? ` → ${t}` : ""}${r}`;
  }
}

export function toAuditEntry(value: unknown): AuditEntry | null {
  if (typeof value !== "object" || value === null) return null;
  const raw = value as Record<string, unknown>;
  const person = (p: unknown): AuditPerson | undefined => {
    if (typeof p !== "object" || p === null) return undefined;
    const q = p as Record<string, unknown>;
    return {
      ...(typeof q.username === "string" ? { username: q.username } : {}),
      publicKey: typeof q.publicKey === "string" ? q.publicKey : "",
    };
  };
  if (typeof raw.activityName !== "string") return null;
  return {
    id: String(raw.id ?? ""),
    timestamp: typeof raw.timestamp === "string" ? raw.timestamp : String(raw.timestamp ?? ""),
    activityName: raw.activityName,
    actor: person(raw.actor) ?? { publicKey: "" },
    ...(person(raw.target) ? { target: person(raw.target) } : {}),
    ...(typeof raw.reason === "string" && raw.reason ? { reason: raw.reason } : {}),
    ...(typeof raw.metadata === "object" && raw.metadata !== null && !Array.isArray(raw.metadata)
      ? { metadata: raw.metadata as Record<string, unknown> }
      : {}),
  };
}

// A controlled editor of one channel's access: visibility, the level everyone has, and the
// people and roles granted more. Every change hands a new draft to `onChange`.
import { useState } from "react";
import { Lock, X } from "lucide-react";
import { useAppStore, type Member } from "../../core/store/appStore";
import { useRoles } from "../roles/useRoles";
import {
  accessLevelLabel,
  channelVerb,
  defaultAccessChoices,
  defaultAccessText,
  nextLevel,
  showsGrantList,
  upsertAccessEntry,
  withVisibility,
  type AccessEntry,
  type ChannelAccessDraft,
  type Visibility,
} from "./accessRules";
import { Button, TextField } from "../../core/widgets";

export interface ChannelAccessEditorProps {
  serverUrl: string;
  channelType: string;
  value: ChannelAccessDraft;
  onChange: (draft: ChannelAccessDraft) => void;
  allowedVisibilities: readonly Visibility[];
  creatorKey: string | null;
  viewerKey: string;
}

const NO_MEMBERS: Member[] = [];
const MAX_SUGGESTIONS = 6;

const memberName = (member: Member | undefined) => member?.nickname || member?.username || "Unknown member";

function choiceStyle(selected: boolean) {
  return {
    border: selected ? "1px solid var(--accentBackground, #5865f2)" : "1px solid var(--borderColor, #333)",
    background: selected ? "rgba(59,130,246,0.15)" : "transparent",
    textAlign: "left",
  } as const;
}

export function ChannelAccessEditor(props: ChannelAccessEditorProps) {
  const { value, onChange, channelType: type } = props;
  const members = useAppStore((s) => s.members[props.serverUrl] ?? NO_MEMBERS);
  const roles = useRoles(props.serverUrl);
  const [query, setQuery] = useState("");

  const nameOf = (entry: AccessEntry) =>
    entry.subjectType === "role"
      ? `${roles.find((role) => role.id === entry.subjectId)?.name ?? "Unknown role"}  (role)`
      : memberName(members.find((m) => m.publicKey === entry.subjectId));

  const listed = (subjectType: string, id: string) => value.entries.some((e) => e.subjectType === subjectType && e.subjectId === id);
  const needle = query.trim().toLowerCase();
  const suggestions = needle
    ? [
        ...members
          .filter((m) => m.publicKey !== props.creatorKey && !listed("member", m.publicKey))
          .filter((m) => `${m.nickname ?? ""} ${m.username}`.toLowerCase().includes(needle))
          .map((m) => ({ subjectType: "member" as const, id: m.publicKey, label: memberName(m) })),
        ...roles
          .filter((r) => !(r.name === "Member" || r.name === "Owner") || !r.isBuiltIn)
          .filter((r) => !listed("role", r.id) && r.name.toLowerCase().includes(needle))
          .map((r) => ({ subjectType: "role" as const, id: r.id, label: `${r.name}  (role)` })),
      ].slice(0, MAX_SUGGESTIONS)
    : [];

  const entries = value.entries.filter((e) => !(e.subjectType === "member" && e.subjectId === props.creatorKey));
  const verb = channelVerb(type);
  const fullLabel = accessLevelLabel(type, "full");

  return (
    <div data-testid="channel-access-editor" style={{ display: "flex", flexDirection: "column", gap: 10 }}>
      {props.allowedVisibilities.length > 1 ? (
        <div style={{ display: "flex", gap: 8 }}>
          <Button onClick={() => onChange(withVisibility(value, "public"))} style={choiceStyle(value.visibility === "public")}>
            Public
          </Button>
          <Button onClick={() => onChange(withVisibility(value, "private"))} style={choiceStyle(value.visibility === "private")}>
            <Lock size={12} aria-hidden="true" style={{ marginRight: 4 }} />
            Private
          </Button>
        </div>
      ) : (
        <div className="muted-text">{value.visibility === "private" ? "This channel is private." : "This channel is public."}</div>
      )}

      {value.visibility === "private" ? (
        <div className="muted-text">Only the people and roles you list can see it. The owner can always see every channel.</div>
      ) : (
        <div style={{ display: "flex", flexDirection: "column", gap: 6 }}>
          <div style={{ fontWeight: 600 }}>{`Who can ${verb}?`}</div>
          {defaultAccessChoices(type).map((level) => (
            <Button key={level} onClick={() => onChange({ ...value, defaultAccess: level })} style={choiceStyle(value.defaultAccess === level)}>
              {defaultAccessText(type, level)}
            </Button>
          ))}
        </div>
      )}

      {showsGrantList(value) && (
        <div data-testid="access-grants" style={{ display: "flex", flexDirection: "column", gap: 4 }}>
          <div style={{ fontWeight: 600 }}>{value.visibility === "private" ? "Who has access" : `Who can ${verb}`}</div>
          {props.creatorKey && (
            <div className="list-row">
              <span style={{ flex: 1 }}>{props.creatorKey === props.viewerKey ? "You" : "The creator"}</span>
              <span className="muted-text">{`${fullLabel} (always)`}</span>
            </div>
          )}
          {entries.map((entry) => {
            const name = nameOf(entry);
            return (
              <div key={`${entry.subjectType}:${entry.subjectId}`} className="list-row">
                <span style={{ flex: 1, whiteSpace: "pre" }}>{name}</span>
                <Button onClick={() => onChange({ ...value, entries: value.entries.map((e) => (e === entry ? { ...e, level: nextLevel(type, e.level) } : e)) })}>
                  {accessLevelLabel(type, entry.level)}
                </Button>
                <Button
                  aria-label={`Remove ${name}`}
                  onClick={() => onChange({ ...value, entries: value.entries.filter((e) => e !== entry) })}
                >
                  <X size={12} aria-hidden="true" />
                </Button>
              </div>
            );
          })}
          {entries.length === 0 && !props.creatorKey && (
            <div className="muted-text">{value.visibility === "private" ? "Nobody yet: only you and the owner." : "Nobody chosen yet."}</div>
          )}
          <TextField compact aria-label="Add a person or a role" placeholder="Add a person or a role" value={query} onChange={(e) => setQuery(e.target.value)} />
          {suggestions.map((s) => (
            <Button
              key={`${s.subjectType}:${s.id}`}
              onClick={() => {
                onChange({ ...value, entries: upsertAccessEntry(value.entries, s.subjectType, s.id, "full") });
                setQuery("");
              }}
              style={{ textAlign: "left", whiteSpace: "pre" }}
            >
              {s.label}
            </Button>
          ))}
        </div>
      )}
    </div>
  );
}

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
import "../admin.css";
import "./channelAccess.css";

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

const choiceClass = (selected: boolean) => (selected ? "access-choice access-choice-selected" : "access-choice");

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
    <div data-testid="channel-access-editor" className="access-editor">
      {props.allowedVisibilities.length > 1 ? (
        <div className="access-visibility">
          <Button onClick={() => onChange(withVisibility(value, "public"))} className={choiceClass(value.visibility === "public")}>
            Public
          </Button>
          <Button onClick={() => onChange(withVisibility(value, "private"))} className={choiceClass(value.visibility === "private")}>
            <Lock size={12} aria-hidden="true" className="access-lock" />
            Private
          </Button>
        </div>
      ) : (
        <div className="muted-text">{value.visibility === "private" ? "This channel is private." : "This channel is public."}</div>
      )}

      {value.visibility === "private" ? (
        <div className="muted-text">Only the people and roles you list can see it. The owner can always see every channel.</div>
      ) : (
        <div className="access-defaults">
          <div className="admin-strong">{`Who can ${verb}?`}</div>
          {defaultAccessChoices(type).map((level) => (
            <Button key={level} onClick={() => onChange({ ...value, defaultAccess: level })} className={choiceClass(value.defaultAccess === level)}>
              {defaultAccessText(type, level)}
            </Button>
          ))}
        </div>
      )}

      {showsGrantList(value) && (
        <div data-testid="access-grants" className="access-grants">
          <div className="admin-strong">{value.visibility === "private" ? "Who has access" : `Who can ${verb}`}</div>
          {props.creatorKey && (
            <div className="list-row">
              <span className="access-grow">{props.creatorKey === props.viewerKey ? "You" : "The creator"}</span>
              <span className="muted-text">{`${fullLabel} (always)`}</span>
            </div>
          )}
          {entries.map((entry) => {
            const name = nameOf(entry);
            return (
              <div key={`${entry.subjectType}:${entry.subjectId}`} className="list-row">
                <span className="access-grow access-name">{name}</span>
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
              className="access-suggestion"
            >
              {s.label}
            </Button>
          ))}
        </div>
      )}
    </div>
  );
}

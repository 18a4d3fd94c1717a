// The channel, user and filter that narrow every view of one server.
import { scopeIsSet, EMPTY_SCOPE, type LogChannel, type LogScope, type LogUser } from "./logBrowserApi";
import type { LogDirectory } from "./logDirectory";
import { LogPicker, type LogPickerOption } from "./LogPicker";
import "./logBrowser.css";
import { fieldClass, TextField } from "../../core/widgets";

const TYPE_MARKS: Record<string, string> = { voice: "🔊", canvas: "🖼", embed: "🌐", watch: "🎬" };

export const FILTER_PLACEHOLDER = "Filter, e.g. activityName = 'kick' AND timestamp > '2026-01-01'";

export function channelOptionLabel(channel: LogChannel): string {
  const deleted = channel.deletedAt ? " (deleted)" : "";
  return `${TYPE_MARKS[channel.type] ?? "#"} ${channel.name}${deleted} — ${channel.id}`;
}

export function userOptionLabel(user: LogUser): string {
  return `${user.username || user.publicKey.slice(0, 8)} (${user.status}) — ${user.publicKey.slice(0, 12)}…`;
}

export function LogScopeBar(props: { directory: LogDirectory; scope: LogScope; onChange: (scope: LogScope) => void }) {
  const { channels, users } = props.directory;

  const channelOptions: LogPickerOption[] = [
    { value: "", label: "All channels" },
    ...channels.map((channel) => ({ value: String(channel.id), label: channelOptionLabel(channel) })),
  ];
  const userOptions: LogPickerOption[] = [
    { value: "", label: "All users" },
    ...users.map((user) => ({ value: user.publicKey, label: userOptionLabel(user) })),
  ];
  const { scope, onChange } = props;
  return (
    <div data-testid="log-scope-bar" className="log-scope-bar">
      <LogPicker label="Channel" value={scope.channelId} options={channelOptions} placeholder="All channels" onChange={(channelId) => onChange({ ...scope, channelId })} />
      <LogPicker label="User" value={scope.userKey} options={userOptions} placeholder="All users" onChange={(userKey) => onChange({ ...scope, userKey })} />
      <TextField
        compact
        aria-label="Filter"
        value={scope.filter}
        placeholder={FILTER_PLACEHOLDER}
        onChange={(event) => onChange({ ...scope, filter: event.target.value })}
        className="log-filter"
      />
      {scopeIsSet(scope) && (
        <button type="button" onClick={() => onChange(EMPTY_SCOPE)} className={fieldClass("compact", "log-clear")}>
          Clear
        </button>
      )}
    </div>
  );
}

// The log-browser window: pick a server where the viewer may browse its records, narrow
// them by channel, user and filter, and read the timeline, messages and files.
import { useEffect, useMemo, useState } from "react";
import { useIdentity } from "../identity";
import { AllView } from "./logBrowser/AllView";
import { useAccessibleServers } from "./logBrowser/accessibleServers";
import { EMPTY_SCOPE, type LogScope } from "./logBrowser/logBrowserApi";
import { LogBrowserTitleBar } from "./logBrowser/LogBrowserTitleBar";
import { logNames, useLogDirectory, type LogNames } from "./logBrowser/logDirectory";
import { LogScopeBar } from "./logBrowser/LogScopeBar";
import { FilesView, MessagesView, TimelineView } from "./logBrowser/PagedViews";
import { Notice } from "./logBrowser/shared";
import "./logBrowser/logBrowser.css";

export type LogView = "all" | "timeline" | "messages" | "files";

const VIEWS: { id: LogView; label: string }[] = [
  { id: "all", label: "All" },
  { id: "timeline", label: "Timeline" },
  { id: "messages", label: "Messages" },
  { id: "files", label: "Files" },
];

export const NO_ACCESS_TEXT =
  "No servers where you hold Access Log Browser — it's an owner-delegated permission, not granted by default.";

export function LogBrowser() {
  const { servers } = useIdentity();
  const { accessible, checking } = useAccessibleServers(servers);
  const [selectedUrl, setSelectedUrl] = useState<string | null>(null);
  const [view, setView] = useState<LogView>("all");
  const [scope, setScope] = useState<LogScope>(EMPTY_SCOPE);

  const selected = accessible.find((server) => server.url === selectedUrl) ?? null;
  const directory = useLogDirectory(selected?.url ?? null);
  const names = useMemo(() => logNames(directory), [directory]);
  useEffect(() => {
    if (!selected && accessible.length > 0) {
      setSelectedUrl(accessible[0].url);
      setScope(EMPTY_SCOPE);
    }
  }, [selected, accessible]);

  const choose = (url: string) => {
    if (url === selectedUrl) return;
    setSelectedUrl(url);
    setScope(EMPTY_SCOPE);
  };

  let header;
  if (accessible.length === 0) {
    header = checking ? null : <span>{servers.length === 0 ? "No servers added yet." : NO_ACCESS_TEXT}</span>;
  } else {
    header = (
      <>
        {accessible.map((server) => (
          <button key={server.url} type="button" aria-pressed={server.url === selected?.url} onClick={() => choose(server.url)} className="log-pill">
            {server.name}
          </button>
        ))}
        <span className="log-pill-gap" />
        {VIEWS.map((item) => (
          <button key={item.id} type="button" aria-pressed={view === item.id} onClick={() => setView(item.id)} className="log-pill">
            {item.label}
          </button>
        ))}
      </>
    );
  }

  return (
    <div data-testid="log-browser" className="log-browser">
      <LogBrowserTitleBar />
      <div className="log-servers">
        <span className="log-servers-label">Server</span>
        {checking && (
          <span role="status" aria-label="Checking servers">
            ◌
          </span>
        )}
        {header}
      </div>
      {selected && <LogScopeBar directory={directory} scope={scope} onChange={setScope} />}
      <div className="log-view">
        {selected ? (
          <SelectedView serverUrl={selected.url} view={view} scope={scope} names={names} />
        ) : servers.length > 0 || checking ? (
          <Notice>Pick a server.</Notice>
        ) : (
          <Notice>Nothing to browse.</Notice>
        )}
      </div>
    </div>
  );
}

function SelectedView(props: { serverUrl: string; view: LogView; scope: LogScope; names: LogNames }) {
  const key = props.serverUrl;
  switch (props.view) {
    case "timeline":
      return <TimelineView key={key} serverUrl={props.serverUrl} scope={props.scope} names={props.names} />;
    case "messages":
      return <MessagesView key={key} serverUrl={props.serverUrl} scope={props.scope} names={props.names} />;
    case "files":
      return <FilesView key={key} serverUrl={props.serverUrl} scope={props.scope} names={props.names} />;
    default:
      return <AllView key={key} serverUrl={props.serverUrl} scope={props.scope} names={props.names} />;
  }
}


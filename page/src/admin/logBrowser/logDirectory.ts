// The channels and users of the server being browsed: the scope bar's choices, and the names
// that the rows show instead of channel ids and keys.
import { useEffect, useState } from "react";
import { fetchLogList, shortKey, type LogChannel, type LogUser } from "./logBrowserApi";

export interface LogDirectory {
  channels: LogChannel[];
  users: LogUser[];
}

export interface LogNames {
  channel(id: string): string;
  user(key: string): string;
}

const EMPTY: LogDirectory = { channels: [], users: [] };

/** Names from the lists; an id or key that is not listed shows as the id or the key's start. */
export function logNames({ channels, users }: LogDirectory): LogNames {
  const channelNames = new Map(channels.map((c) => [String(c.id), c.name]));
  const userNames = new Map(users.map((u) => [u.publicKey, u.username]));
  return {
    channel: (id) => channelNames.get(String(id)) || id,
    user: (key) => userNames.get(key) || shortKey(key),
  };
}

export const NO_NAMES: LogNames = logNames(EMPTY);

/** Cleared and fetched again on each server change; late answers for a previous server are dropped. */
export function useLogDirectory(serverUrl: string | null): LogDirectory {
  const [directory, setDirectory] = useState<LogDirectory>(EMPTY);
  useEffect(() => {
    let live = true;
    setDirectory(EMPTY);
    if (!serverUrl) return;
    void fetchLogList<LogChannel>(serverUrl, "/log-browser/channels").then((channels) => live && setDirectory((d) => ({ ...d, channels })));
    void fetchLogList<LogUser>(serverUrl, "/log-browser/users").then((users) => live && setDirectory((d) => ({ ...d, users })));
    return () => {
      live = false;
    };
  }, [serverUrl]);
  return directory;
}

// Test support: an identity context whose server list operations really change the list.
import { useState, type ReactNode } from "react";
import { IdentityContext, type IdentityContextValue } from "../../../identity";
import type { Identity, ServerEntry } from "../../../identity";

export interface IdentityProbe {
  servers: () => ServerEntry[];
  calls: string[];
}

export function TestIdentityProvider(props: { identity: Identity; probe?: IdentityProbe; children?: ReactNode }) {
  const [servers, setServers] = useState<ServerEntry[]>(props.identity.servers);
  const identity = { ...props.identity, servers };
  const note = (text: string) => props.probe?.calls.push(text);
  if (props.probe) props.probe.servers = () => servers;
  const value: IdentityContextValue = {
    identity,
    servers,
    logout: async () => {},
    changeUsername: () => {},
    changePfp: () => {},
    changeProfile: () => {},
    changeCaretColor: () => {},
    addFavGif: () => {},
    removeFavGif: () => {},
    addServer: (entry) => {
      note(`add ${entry.url}${entry.pending ? " pending" : ""}`);
      setServers((list) => [...list, entry]);
    },
    updateServer: (id, fields) => {
      note(`update ${id} ${JSON.stringify(fields)}`);
      setServers((list) => list.map((s) => (s.id === id ? { ...s, ...fields } : s)));
    },
    deleteServer: (url) => {
      note(`delete ${url}`);
      setServers((list) => list.filter((s) => s.url !== url));
    },
    reorderServers: (list) => {
      note(`reorder ${list.map((s) => s.name).join(",")}`);
      setServers(list);
    },
  };
  return <IdentityContext.Provider value={value}>{props.children}</IdentityContext.Provider>;
}

export const newProbe = (): IdentityProbe => ({ servers: () => [], calls: [] });

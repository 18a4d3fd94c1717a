// What `useIdentity` gives every screen inside the gate.
import { createContext, useContext } from "react";
import type { Identity, ServerEntry } from "../storage/identityRecord";
import type { GifResult } from "../../core/gif";

export interface IdentityContextValue {
  identity: Identity;
  logout(): Promise<void>;
  changeUsername(name: string): void;
  changePfp(pfp: string): void;
  servers: ServerEntry[];
  addServer(entry: ServerEntry): void;
  updateServer(id: string, fields: Partial<ServerEntry>): void;
  deleteServer(url: string): void;
  reorderServers(servers: ServerEntry[]): void;
  changeProfile(name: string, pfp?: string): void;
  changeCaretColor(color: string): void;
  addFavGif(gif: GifResult): void;
  removeFavGif(id: string): void;
}

export const IdentityContext = createContext<IdentityContextValue | null>(null);

export function useIdentity(): IdentityContextValue {
  const value = useContext(IdentityContext);
  if (!value) throw new Error("useIdentity must be used within IdentityGate");
  return value;
}

// Pure changes of an identity; each answers the identity unchanged when there is nothing to do.
import { upgradeToHttps } from "../../core/api";
import type { Identity, ServerEntry } from "./identityRecord";
import type { GifResult } from "../../core/gif";

export function withServerAdded(identity: Identity, entry: ServerEntry): Identity {
  if (identity.servers.some((server) => server.id === entry.id)) return identity;
  const added: ServerEntry = { ...entry, url: upgradeToHttps(entry.url), pushEnabled: identity.servers.length === 0 };
  return { ...identity, servers: [...identity.servers, added] };
}

export function withServerUpdated(identity: Identity, id: string, fields: Partial<ServerEntry>): Identity {
  if (!identity.servers.some((server) => server.id === id)) return identity;
  return { ...identity, servers: identity.servers.map((server) => (server.id === id ? { ...server, ...fields } : server)) };
}

export function withServerDeleted(identity: Identity, url: string): Identity {
  if (!identity.servers.some((server) => server.url === url)) return identity;
  return { ...identity, servers: identity.servers.filter((server) => server.url !== url) };
}

export const withServersReordered = (identity: Identity, servers: ServerEntry[]): Identity => ({ ...identity, servers });

export function withFavGifAdded(identity: Identity, gif: GifResult): Identity {
  if (identity.favGifs.some((saved) => saved.id === gif.id)) return identity;
  return { ...identity, favGifs: [gif, ...identity.favGifs] };
}

export function withFavGifRemoved(identity: Identity, id: string): Identity {
  if (!identity.favGifs.some((saved) => saved.id === id)) return identity;
  return { ...identity, favGifs: identity.favGifs.filter((saved) => saved.id !== id) };
}

export function withCaretColor(identity: Identity, color: string): Identity {
  if (color) return { ...identity, caretColor: color };
  const { caretColor: _removed, ...rest } = identity;
  return rest;
}

export const withSessionToken = (identity: Identity, url: string, token: string): Identity => ({
  ...identity,
  sessionTokens: { ...identity.sessionTokens, [url]: token },
});

export function withoutSessionToken(identity: Identity, url: string): Identity {
  if (!(url in identity.sessionTokens)) return identity;
  const { [url]: _dropped, ...rest } = identity.sessionTokens;
  return { ...identity, sessionTokens: rest };
}

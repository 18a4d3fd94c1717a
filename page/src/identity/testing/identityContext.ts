// Test support: what the identity context gives a screen, around a chosen identity, with
// actions that do nothing unless a test passes its own.
import type { IdentityContextValue } from "../session/identityContext";
import type { Identity } from "../storage/identityRecord";

export function identityContextValue(identity: Identity, actions: Partial<IdentityContextValue> = {}): IdentityContextValue {
  const none = () => {};
  return {
    identity,
    servers: identity.servers,
    logout: async () => {},
    changeUsername: none,
    changePfp: none,
    addServer: none,
    updateServer: none,
    deleteServer: none,
    reorderServers: none,
    changeProfile: none,
    changeCaretColor: none,
    addFavGif: none,
    removeFavGif: none,
    ...actions,
  };
}

// The page-wide store. Screens read it through selectors and change it only through its
// actions, which replace what they change; the cached preferences are read before the
// first frame.
import { create } from "zustand";
import { identityKey, onCacheIdentity } from "../cache/identityScope";
import { readCacheSync } from "../cache/kvCache";
import { createMessageSlice, type MessageSlice } from "./messageSlice";
import { CACHE_KEYS, readFriends, readPersistedPreferences } from "./persisted";
import { createPrefsSlice, type PrefsSlice } from "./prefsSlice";
import { createPresenceSlice, type PresenceSlice } from "./presenceSlice";
import { createServerSlice, type ServerSlice } from "./serverSlice";
import { createSocialSlice, type SocialSlice } from "./socialSlice";

export type AppState = ServerSlice & MessageSlice & PresenceSlice & SocialSlice & PrefsSlice;

export function createAppStore() {
  const prefs = readPersistedPreferences();
  return create<AppState>()((...a) => ({
    ...createServerSlice({
      activeServerUrl: prefs.activeServerUrl,
      collapsedGroupIds: prefs.collapsedGroupIds,
      customEmojis: prefs.customEmojis,
    })(...a),
    ...createMessageSlice(...a),
    ...createPresenceSlice(...a),
    ...createSocialSlice([])(...a),
    ...createPrefsSlice({
      micEnabled: prefs.micEnabled,
      deafened: prefs.deafened,
      appFont: prefs.appFont,
      sendOnEnter: prefs.sendOnEnter,
      hapticsEnabled: prefs.hapticsEnabled,
      motionPreference: prefs.motionPreference,
      keyBindings: prefs.keyBindings,
    })(...a),
  }));
}

export const useAppStore = createAppStore();

// Friends and conversations belong to one identity: another one starts from its own cache.
onCacheIdentity(() => {
  const key = identityKey(CACHE_KEYS.friends);
  useAppStore.setState({
    friends: key === null ? [] : readFriends(readCacheSync(key)),
    incomingFriendRequests: {},
    outgoingFriendRequests: {},
    dmCache: {},
    dmUnread: {},
    activeDmFriendPublicKey: null,
  });
});

export { channelKey } from "./messageSlice";
export { loadCachedDirectMessages, setDmHistoryCleaner } from "./socialSlice";
export { mobileMapFromList, normalizeRoleDisplay, seedPresences, withMobile, withoutMember } from "./helpers";
export type * from "./types";

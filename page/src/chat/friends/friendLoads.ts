// Loading friends and friend requests from every server the identity is approved on.
import { useAppStore } from "../../core/store/appStore";
import type { ServerEntry } from "../../identity";
import { fetchFriendRequests, fetchFriends } from "./friendsApi";
import { incomingRequestOf, mergeFriendRows, outgoingRequestOf, type ServerFriendRows } from "./friendMerge";

export const approvedServers = (servers: readonly ServerEntry[]) => servers.filter((s) => !s.pending);

export async function loadFriends(serverUrls: readonly string[]): Promise<void> {
  const results: ServerFriendRows[] = await Promise.all(
    serverUrls.map((serverUrl) =>
      fetchFriends(serverUrl).then(
        (rows) => ({ serverUrl, rows }),
        () => ({ serverUrl, rows: null }),
      ),
    ),
  );
  const store = useAppStore.getState();
  for (const friend of mergeFriendRows(results, store.friends)) store.addFriend(friend);
}

export async function loadFriendRequests(serverUrls: readonly string[]): Promise<void> {
  await Promise.all(
    serverUrls.map(async (serverUrl) => {
      try {
        const lists = await fetchFriendRequests(serverUrl);
        const store = useAppStore.getState();
        store.setIncomingFriendRequests(serverUrl, lists.incoming.map((r) => incomingRequestOf(r, serverUrl)));
        store.setOutgoingFriendRequests(serverUrl, lists.outgoing.map((r) => outgoingRequestOf(r, serverUrl)));
      } catch {
        // The lists held stay.
      }
    }),
  );
}

export function loadFriendsAndRequests(servers: readonly ServerEntry[]): Promise<void> {
  const urls = approvedServers(servers).map((s) => s.url);
  return Promise.all([loadFriends(urls), loadFriendRequests(urls)]).then(() => {});
}

// Mounted once by the main screen: loads friends and requests when the server list changes,
// and listens for friend messages on every approved server.
import { useEffect, useState } from "react";
import { ensureSessionToken } from "../../core/api";
import { useServerSocket } from "../../core/realtime";
import type { ServerEntry } from "../../identity";
import { applyFriendEvent } from "./friendEvents";
import { approvedServers, loadFriendsAndRequests } from "./friendLoads";

export function FriendsLoader({ servers }: { servers: readonly ServerEntry[] }) {
  const urls = approvedServers(servers)
    .map((s) => s.url)
    .join(",");
  useEffect(() => {
    void loadFriendsAndRequests(servers);
    // The list is compared by its URLs only.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [urls]);
  return (
    <>
      {approvedServers(servers).map((server) => (
        <FriendRequestListener key={server.url} serverUrl={server.url} />
      ))}
    </>
  );
}

/** Subscribes only once the server's session token settled, so the socket opens signed in. */
export function useSignedInUrl(serverUrl: string): string | null {
  const [ready, setReady] = useState<string | null>(null);
  useEffect(() => {
    let live = true;
    setReady(null);
    const settle = () => {
      if (live) setReady(serverUrl);
    };
    ensureSessionToken(serverUrl).then(settle, settle);
    return () => {
      live = false;
    };
  }, [serverUrl]);
  return ready === serverUrl ? ready : null;
}

export function FriendRequestListener({ serverUrl }: { serverUrl: string }) {
  const ready = useSignedInUrl(serverUrl);
  useServerSocket(ready, (message) => applyFriendEvent(serverUrl, message));
  return null;
}

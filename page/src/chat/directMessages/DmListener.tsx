// Mounted once by the main screen: one listener per distinct relay server among the friends.
import { useEffect } from "react";
import { onSocketReconnect, useServerSocket } from "../../core/realtime";
import { useAppStore } from "../../core/store/appStore";
import type { Identity } from "../../identity";
import { useSignedInUrl } from "../friends/FriendsLoader";
import { receiveDirectMessage, refreshDmReadState } from "./dmReceive";

export function relayServersOf(friends: readonly { relayServerUrl: string }[]): string[] {
  return [...new Set(friends.map((f) => f.relayServerUrl).filter((url) => url !== ""))];
}

export function DmListener({ identity }: { identity: Identity }) {
  const relays = useAppStore((s) => relayServersOf(s.friends).join("\n"));
  return (
    <>
      {relays
        .split("\n")
        .filter(Boolean)
        .map((url) => (
          <DmRelayListener key={url} serverUrl={url} identity={identity} />
        ))}
    </>
  );
}

export function DmRelayListener({ serverUrl, identity }: { serverUrl: string; identity: Identity }) {
  const ready = useSignedInUrl(serverUrl);
  useEffect(() => {
    if (!ready) return;
    void refreshDmReadState(ready);
    return onSocketReconnect(ready, () => void refreshDmReadState(ready));
  }, [ready]);
  useServerSocket(ready, (message) => {
    if (message.type !== "DIRECT_MESSAGE") return;
    void receiveDirectMessage(serverUrl, message, {
      myKey: identity.publicKey,
      encryptionPrivateKeyBytes: identity.encryptionPrivateKeyBytes,
    });
  });
  return null;
}

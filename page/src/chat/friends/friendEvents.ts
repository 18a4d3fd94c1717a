// The friend messages of one server's real-time connection.
import type { SocketMessage } from "../../core/realtime";
import { useAppStore } from "../../core/store/appStore";
import { showDesktopNotification } from "../notifications";
import { incomingRequestOf } from "./friendMerge";

const text = (value: unknown) => (typeof value === "string" ? value : "");

export function applyFriendEvent(serverUrl: string, message: SocketMessage): void {
  const store = useAppStore.getState();
  switch (message.type) {
    case "FRIEND_REQUEST_RECEIVED": {
      if (message.id === undefined || message.id === null || !text(message.requesterId)) return;
      const request = incomingRequestOf({ ...message, requesterEncryptionPublicKey: "" }, serverUrl);
      store.addIncomingFriendRequest(serverUrl, request);
      showDesktopNotification({ title: "New friend request", body: `${request.requesterUsername} wants to be friends`, serverUrl });
      return;
    }
    case "FRIEND_REQUEST_ACCEPTED": {
      const key = text(message.recipientId);
      // Only an answer to a request the user sent to that person through this server: anything
      // else is the server making up a friend, or a box key for one.
      const request = (store.outgoingFriendRequests[serverUrl] ?? []).find((r) => r.recipientId === key);
      if (!key || !request) return;
      store.removeOutgoingFriendRequest(serverUrl, request.id);
      store.addFriend({
        publicKey: key,
        username: text(message.recipientUsername),
        pfp: text(message.recipientPfp),
        encryptionPublicKey: text(message.recipientEncryptionPublicKey),
        relayServerUrl: serverUrl,
        since: text(message.since),
        safetyNumberVerified: false,
        crossServerKeyMismatch: false,
      });
      showDesktopNotification({
        title: "Friend request accepted",
        body: `${text(message.recipientUsername)} accepted your friend request`,
        serverUrl,
      });
      return;
    }
    case "FRIEND_REMOVED":
      if (text(message.publicKey)) store.removeFriend(text(message.publicKey));
      return;
  }
}

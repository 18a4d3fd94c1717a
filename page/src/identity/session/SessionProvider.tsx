// Installs the API client's configuration for the loaded identity: its public key, the
// challenge signer and its per-server session tokens.
import { useEffect, useRef, type ReactNode } from "react";
import { configureApiClient, type ApiClientConfig } from "../../core/api";
import { dropSessionToken, storeSessionToken } from "../identityActions";
import { currentIdentity, useIdentityStore } from "../identityStore";
import { signChallenge } from "../keys/signing";

let notificationAsked = false;

function askNotificationPermissionOnce(): void {
  if (notificationAsked || typeof Notification === "undefined" || Notification.permission !== "default") return;
  notificationAsked = true;
  Promise.resolve(Notification.requestPermission())
    .then((answer) => console.log("Notification permission:", answer))
    .catch(() => {});
}

// Every member reads the newest identity when it is called, not the one of this render.
export function apiConfigFor(publicKey: string): ApiClientConfig {
  return {
    publicKey,
    signChallenge: (challenge) => signChallenge(currentIdentity()?.privateKeyBytes, challenge),
    getSessionToken: (url) => currentIdentity()?.sessionTokens[url] ?? null,
    setSessionToken: (url, token) => storeSessionToken(url, token),
    onSessionExpired: (url) => dropSessionToken(url),
  };
}

export function SessionProvider({ children }: { children?: ReactNode }) {
  const publicKey = useIdentityStore((state) => state.identity?.publicKey ?? null);
  const installedFor = useRef<string | null>(null);
  // Installed while rendering: the children's effects run before this component's own and
  // may already talk to a server.
  if (publicKey !== null && installedFor.current !== publicKey) {
    installedFor.current = publicKey;
    configureApiClient(apiConfigFor(publicKey));
  }
  useEffect(askNotificationPermissionOnce, []);
  return <>{children}</>;
}

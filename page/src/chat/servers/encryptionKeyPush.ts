// Tells a server the identity's box public key once per run of the page, when it opens.
import { apiFetch } from "../../core/api";

const sent = new Map<string, string>();

export function pushEncryptionKey(serverUrl: string, boxPublicKey: string | undefined): void {
  if (!boxPublicKey || sent.get(serverUrl) === boxPublicKey) return;
  apiFetch(serverUrl, "/profile", { method: "PATCH", body: JSON.stringify({ encryptionPublicKey: boxPublicKey }) })
    .then((response) => {
      if (response.ok) sent.set(serverUrl, boxPublicKey);
    })
    .catch(() => {});
}

export function forgetPushedKeys(): void {
  sent.clear();
}

// People waiting for approval: the list, the decision, and the poll that keeps the store's
// count current and tells a hidden window about new requests.
import { apiFetch } from ".";
import { useAppStore } from "../store/appStore";

export interface PendingMember {
  publicKey: string;
  username: string;
  pfp?: string;
  joinedAt: number;
}

/** The pending list, or null when the server refused or could not be asked. */
export async function fetchPending(serverUrl: string): Promise<PendingMember[] | null> {
  try {
    const response = await apiFetch(serverUrl, "/members/pending");
    if (!response.ok) return null;
    const body: unknown = await response.json();
    return Array.isArray(body) ? (body as PendingMember[]) : null;
  } catch {
    return null;
  }
}

/**
 * True when the request is no longer pending: the decision went through, or the server no longer
 * knows it (someone else decided). A refusal keeps the person waiting, so it must not look decided.
 */
export async function decideRequest(serverUrl: string, publicKey: string, decision: "approve" | "deny"): Promise<boolean> {
  try {
    const response = await apiFetch(serverUrl, `/members/${encodeURIComponent(publicKey)}/${decision}`, { method: "POST" });
    return response.ok || response.status === 404;
  } catch {
    return false;
  }
}

function notifyNewRequest(serverUrl: string) {
  if (typeof document !== "undefined" && document.visibilityState === "visible") return;
  if (typeof Notification === "undefined" || Notification.permission !== "granted") return;
  const note = new Notification("New join request", {
    body: "Someone is waiting to join your server",
    icon: "/icon.png",
    tag: `join-request-${serverUrl}`,
  });
  note.onclick = () => {
    window.focus();
    note.close();
  };
}

export async function pollJoinRequests(serverUrl: string, options: { notifyOnIncrease?: boolean } = {}): Promise<void> {
  const list = await fetchPending(serverUrl);
  if (list === null) return;
  const store = useAppStore.getState();
  const previous = store.joinRequestCounts[serverUrl];
  store.setJoinRequestCount(serverUrl, list.length);
  if (options.notifyOnIncrease && previous !== undefined && list.length > previous) notifyNewRequest(serverUrl);
}

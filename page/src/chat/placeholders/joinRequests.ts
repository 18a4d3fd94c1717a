// Stands in for the join-request polling of the administration screens until they land:
// it keeps the store's count current and tells the user about new requests.
import { apiFetch } from "../../core/api";
import { useAppStore } from "../../core/store/appStore";

export async function pollJoinRequests(serverUrl: string, options: { notifyOnIncrease?: boolean } = {}): Promise<void> {
  try {
    const response = await apiFetch(serverUrl, "/members/pending");
    if (!response.ok) return;
    const list: unknown = await response.json();
    if (!Array.isArray(list)) return;
    const store = useAppStore.getState();
    const previous = store.joinRequestCounts[serverUrl];
    store.setJoinRequestCount(serverUrl, list.length);
    if (!options.notifyOnIncrease || previous === undefined || list.length <= previous) return;
    if (document.visibilityState === "visible" || typeof Notification === "undefined") return;
    if (Notification.permission !== "granted") return;
    const note = new Notification("New join request", {
      body: "Someone is waiting to join your server",
      icon: "/icon.png",
      tag: `join-request-${serverUrl}`,
    });
    note.onclick = () => {
      window.focus();
      note.close();
    };
  } catch {
    // Silent: the next poll tries again.
  }
}

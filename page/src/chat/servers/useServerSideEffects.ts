// Smaller duties of the main screen towards the servers: join-request polling while the
// user may see them, and carrying the global banner to the server that opens.
import { useEffect } from "react";
import { useHasPermission } from "../../core/permissions";
import { pollJoinRequests } from "../../core/api/joinRequests";
import { syncGlobalBanner } from "./globalBanner";

export function useJoinRequestPolling(serverUrl: string | null): void {
  const allowed = useHasPermission(serverUrl, "view_join_requests");
  useEffect(() => {
    if (!serverUrl || !allowed) return;
    void pollJoinRequests(serverUrl);
    const onVisibility = () => {
      if (document.visibilityState === "visible") void pollJoinRequests(serverUrl);
    };
    document.addEventListener("visibilitychange", onVisibility);
    return () => document.removeEventListener("visibilitychange", onVisibility);
  }, [serverUrl, allowed]);
}

export function useGlobalBannerSync(activeUrl: string | null, identityKey: string): void {
  useEffect(() => {
    if (activeUrl) void syncGlobalBanner(identityKey, activeUrl);
  }, [activeUrl, identityKey]);
}

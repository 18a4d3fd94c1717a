// Current bans with an unban button each, inside the Moderation tab.
import { useEffect, useState } from "react";
import { MUTED } from "../adminUi";
import { moderationApi, type BanRecord } from "./moderationApi";
import { Button } from "../../core/widgets";

export function BanList(props: { serverUrl: string }) {
  const [bans, setBans] = useState<BanRecord[] | null | undefined>(undefined);
  const [unbanning, setUnbanning] = useState<ReadonlySet<string>>(new Set());
  useEffect(() => {
    let live = true;
    void moderationApi.bans(props.serverUrl).then((list) => {
      if (live) setBans(list);
    });
    return () => {
      live = false;
    };
  }, [props.serverUrl]);

  const unban = async (key: string) => {
    setUnbanning((old) => new Set(old).add(key));
    const outcome = await moderationApi.unban(props.serverUrl, key);
    setUnbanning((old) => {
      const next = new Set(old);
      next.delete(key);
      return next;
    });
    if (outcome.ok) setBans((old) => old?.filter((ban) => ban.publicKey !== key));
  };

  return (
    <div data-testid="ban-list" style={{ marginTop: 24 }}>
      <h3 style={{ fontSize: 16, margin: "0 0 8px" }}>Banned members</h3>
      {bans === undefined ? (
        <div style={{ color: MUTED, fontSize: 13 }}>Loading…</div>
      ) : bans === null ? (
        <div style={{ color: MUTED, fontSize: 13 }}>Requires the Ban Members permission.</div>
      ) : bans.length === 0 ? (
        <div style={{ color: MUTED, fontSize: 13 }}>No one is currently banned.</div>
      ) : (
        bans.map((ban) => (
          <div
            key={ban.publicKey}
            style={{ display: "flex", alignItems: "center", gap: 12, padding: "8px 0", borderBottom: "1px solid var(--borderColor, #2e2e2e)" }}
          >
            <div style={{ flex: 1, minWidth: 0 }}>
              <div style={{ fontWeight: 600 }}>{ban.username}</div>
              {ban.banReason && <div style={{ fontSize: 13, color: MUTED }}>{ban.banReason}</div>}
              <div style={{ fontSize: 12, color: MUTED }}>
                {ban.banExpiresAt ? `Until ${new Date(ban.banExpiresAt).toLocaleString()}` : "Permanent"}
              </div>
            </div>
            <Button size="wide" disabled={unbanning.has(ban.publicKey)} onClick={() => void unban(ban.publicKey)}>
              {unbanning.has(ban.publicKey) ? "Unbanning…" : "Unban"}
            </Button>
          </div>
        ))
      )}
    </div>
  );
}

// Current bans with an unban button each, inside the Moderation tab.
import { useEffect, useState } from "react";
import { moderationApi, type BanRecord } from "./moderationApi";
import { Button } from "../../core/widgets";
import "../admin.css";
import "./moderation.css";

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
    <div data-testid="ban-list" className="admin-section">
      <h3 className="admin-section-title">Banned members</h3>
      {bans === undefined ? (
        <div className="muted-text">Loading…</div>
      ) : bans === null ? (
        <div className="muted-text">Requires the Ban Members permission.</div>
      ) : bans.length === 0 ? (
        <div className="muted-text">No one is currently banned.</div>
      ) : (
        bans.map((ban) => (
          <div
            key={ban.publicKey}
            className="ban-row"
          >
            <div className="ban-who">
              <div className="admin-strong">{ban.username}</div>
              {ban.banReason && <div className="muted-text">{ban.banReason}</div>}
              <div className="ban-until">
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

// The user's own status for the active server: the effective status with its dot, and the
// four choices.
import { useEffect, useRef, useState } from "react";
import { Check } from "lucide-react";
import { useAppStore } from "../../core/store/appStore";
import { useIdentity } from "../../identity";
import { chooseStatus, fetchOwnStatus } from "./ownStatus";
import { PresenceDot } from "./PresenceDot";
import { STATUS_OPTIONS, readMyStatus, statusLabel, writeMyStatus, type PresenceStatus } from "./statuses";

export function StatusPicker({ serverUrl }: { serverUrl: string | null }) {
  const { identity, servers } = useIdentity();
  const myKey = identity.publicKey;
  const [chosen, setChosen] = useState<PresenceStatus>(readMyStatus);
  const [open, setOpen] = useState(false);
  const mine = useAppStore((s) => s.presences[myKey]);

  // A choice sets my presence at once, which asks the server again; that question waits for
  // the choice to reach the servers, and an answer overtaken by a newer choice is dropped.
  const choice = useRef({ seq: 0, sent: Promise.resolve() });
  useEffect(() => {
    if (!serverUrl) return;
    let live = true;
    const seq = choice.current.seq;
    void choice.current.sent
      .then(() => fetchOwnStatus(serverUrl))
      .then((status) => {
        if (!live || status === null || choice.current.seq !== seq) return;
        writeMyStatus(status);
        setChosen(status);
      });
    return () => {
      live = false;
    };
  }, [serverUrl, mine]);

  const effective = mine ?? chosen;
  const idle = chosen === "online" && effective === "away";
  const pick = (status: PresenceStatus) => {
    setChosen(status);
    setOpen(false);
    choice.current = { seq: choice.current.seq + 1, sent: chooseStatus(status, myKey, servers) };
  };

  return (
    <div style={{ position: "relative" }}>
      <button
        type="button"
        data-testid="status-picker"
        aria-expanded={open}
        onClick={() => setOpen(!open)}
        style={{ display: "flex", alignItems: "center", gap: 6, background: "none", border: "none", color: "inherit", cursor: "pointer", padding: 4 }}
      >
        <PresenceDot status={effective} />
        <span>
          {statusLabel(effective)}
          {idle ? " · idle" : ""}
        </span>
      </button>
      {open && (
        <div role="menu" style={{ position: "absolute", bottom: "100%", left: 0, zIndex: 50, minWidth: 240, padding: 6, borderRadius: 8, background: "var(--color3, #1c1c1c)", border: "1px solid var(--borderColor, #333)" }}>
          {STATUS_OPTIONS.map((option) => (
            <button
              key={option.id}
              type="button"
              role="menuitemradio"
              aria-checked={option.id === chosen}
              onClick={() => pick(option.id)}
              style={{ display: "flex", alignItems: "center", gap: 8, width: "100%", padding: "6px 8px", background: "none", border: "none", color: "inherit", cursor: "pointer", textAlign: "left" }}
            >
              <PresenceDot status={option.id} />
              <span style={{ flex: 1 }}>
                <div>{option.label}</div>
                <div style={{ fontSize: 11, opacity: 0.7 }}>{option.hint}</div>
              </span>
              {option.id === chosen && <Check size={14} />}
            </button>
          ))}
        </div>
      )}
    </div>
  );
}

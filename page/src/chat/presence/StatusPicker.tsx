// The user's own status for the active server: the effective status with its dot, and the
// four choices.
import { useEffect, useRef, useState } from "react";
import { Check } from "lucide-react";
import { useAppStore } from "../../core/store/appStore";
import { useIdentity } from "../../identity";
import { chooseStatus, fetchOwnStatus } from "./ownStatus";
import { PresenceDot } from "./PresenceDot";
import { STATUS_OPTIONS, readMyStatus, statusLabel, writeMyStatus, type PresenceStatus } from "./statuses";
import "./presence.css";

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
    <div className="status-picker">
      <button
        type="button"
        data-testid="status-picker"
        aria-expanded={open}
        onClick={() => setOpen(!open)}
        className="status-picker-button"
      >
        <PresenceDot status={effective} />
        <span>
          {statusLabel(effective)}
          {idle ? " · idle" : ""}
        </span>
      </button>
      {open && (
        <div role="menu" className="status-picker-menu">
          {STATUS_OPTIONS.map((option) => (
            <button
              key={option.id}
              type="button"
              role="menuitemradio"
              aria-checked={option.id === chosen}
              onClick={() => pick(option.id)}
              className="status-picker-option"
            >
              <PresenceDot status={option.id} />
              <span className="presence-fill">
                <div>{option.label}</div>
                <div className="status-picker-hint">{option.hint}</div>
              </span>
              {option.id === chosen && <Check size={14} />}
            </button>
          ))}
        </div>
      )}
    </div>
  );
}
